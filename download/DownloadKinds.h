#pragma once
// The software kinds of the Software Download dialog (the item data of its kind list):
// their list texts, the labels of the three bars, the default software file of each kind
// from the INI file of default files, the browse filters, and which kinds a device
// offers.
#include <string>
#include <vector>

namespace vyd::download {

class CKorva;

enum DownloadKind : int {
  kKindQib = 0,
  kKindS0 = 1,
  kKindAudioCodec = 2,
  kKindAudioEncoder = 3,
  kKindAudioDecoder = 4,
  kKindAudioDecoderBoard = 5,
};

struct KindInfo {
  int kind;
  const char* text;
  // the labels beside bars 1002, 1003 and 1004; nullptr: the bar is hidden
  const char* label1002;
  const char* label1003;
  const char* label1004;
};
// The entry of a kind; unknown kinds are the QIB kind's.
const KindInfo& KindOf(int kind);

struct BrowseFilter {
  const char* filter;
  const char* defaultExt;
};
BrowseFilter BrowseFilterOf(int kind);

// The kinds the list offers, in their order: QIB; without a device nothing more; with the
// show-all flag all four audio kinds, else the kind of the first audio board the device
// knows; with the show-all flag or an S0 interface the S0 kind.
std::vector<int> OfferedKinds(CKorva* device, bool showAll);

// The INI file of default files: the command line when it names one, else "version.ini";
// a relative name lies in the station folder.
std::string DefaultIniPath(const std::string& commandLine);
// The default software file of a kind (the base path without extension). A value without
// a folder lies in the station folder; a value with one is used as it stands.
std::string DefaultSoftwareFile(const std::string& iniPath, int kind, CKorva* device);

// The path without its extension (drive, directory and file name of the path split).
std::string RemoveExtension(const std::string& path);

// The download type of an audio kind: 2 and 5 type 0, 3 type 2, 4 type 1.
int AudioDownloadType(int kind);

}  // namespace vyd::download
