/*
 * Maps each software kind to its texts, browse filter, default file and download type, and decides
 * which kinds a device offers. The default file is found in two steps: DefaultIniPath picks the
 * INI file, then DefaultSoftwareFile reads the entry for the kind and, for QIB, for the device's
 * model. Relative names are resolved against the station folder in both steps. The functions keep
 * no state, so the caller passes in the device and the path each time.
 */
#include "download/DownloadKinds.h"

#include <filesystem>

#include "download/Korva.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace vyd::download {
namespace {

// KindOf searches by the kind field, so the order is free except for the first entry, which also
// serves unknown kinds and has to stay QIB.
constexpr KindInfo kKinds[] = {
    {kKindQib, "QIB Software", "Program :", "Data :", "Eprom :"},
    {kKindS0, "S0 Interface Software", "1TR6 :", "DSS1 :", nullptr},
    {kKindAudioCodec, "Audio Codec Software", "Decoder :", "Encoder :", "Controller :"},
    {kKindAudioEncoder, "Audio Encoder Software", nullptr, "Encoder :", "Controller :"},
    {kKindAudioDecoder, "Audio Decoder Software", "Decoder :", nullptr, "Controller :"},
    {kKindAudioDecoderBoard, "Audio Decoder Board Software", "Decoder :", "Encoder :", "Controller :"},
};

constexpr size_t kIniBuffer = 100;

bool HasFolder(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

}  // namespace

const KindInfo& KindOf(int kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

BrowseFilter BrowseFilterOf(int kind) {
  // A filter is a run of text and pattern pairs split by "|" and closed by "||"; the extension
  // beside it has no dot.
  switch (kind) {
    case kKindS0: return {"S0 Files|*.ch|All Files|*.*||", "ch"};
    case kKindAudioCodec: return {"Codec Files|*.0|All Files|*.*||", "0"};
    case kKindAudioEncoder: return {"Encoder Files|*.0|All Files|*.*||", "0"};
    case kKindAudioDecoder: return {"Decoder Files|*.4|All Files|*.*||", "4"};
    case kKindAudioDecoderBoard: return {"Decoder Board Files|*.4|All Files|*.*||", "4"};
    default: return {"QIB Files|*.pb;*.?pb|All Files (*.*)|*.*||", "pb"};
  }
}

std::vector<int> OfferedKinds(CKorva* device, bool showAll) {
  std::vector<int> kinds = {kKindQib};
  if (!device) return kinds;
  if (showAll) {
    kinds.insert(kinds.end(), {kKindAudioCodec, kKindAudioDecoderBoard, kKindAudioDecoder, kKindAudioEncoder});
  } else if (const std::vector<CAudioCodecBoard> boards = device->BoardsCopy(); !boards.empty()) {
    switch (boards.front().Kind()) {
      case BoardKind::Codec: kinds.push_back(kKindAudioCodec); break;
      case BoardKind::DecoderBoard: kinds.push_back(kKindAudioDecoderBoard); break;
      case BoardKind::Decoder: kinds.push_back(kKindAudioDecoder); break;
      case BoardKind::Encoder: kinds.push_back(kKindAudioEncoder); break;
      case BoardKind::None: break;
    }
  }
  if (showAll || device->DeviceInfo().HasS0Interface()) kinds.push_back(kKindS0);
  return kinds;
}

std::string DefaultIniPath(const std::string& commandLine) {
  std::filesystem::path p = commandLine.empty() ? std::filesystem::path("version.ini") : std::filesystem::path(commandLine);
  // The name "cfg/v.ini" becomes "cfg/v.ini" below the station folder, while an absolute path
  // passes unchanged.
  if (p.is_relative()) p = platform::StationFolder() / p;
  return p.string();
}

std::string DefaultSoftwareFile(const std::string& iniPath, int kind, CKorva* device) {
  const platform::IniFile ini(iniPath);
  std::string value;
  switch (kind) {
    case kKindS0: value = ini.GetString("S0", "FileName", "S0", kIniBuffer); break;
    case kKindAudioCodec: value = ini.GetString("Codec", "FileName", "la_v", kIniBuffer); break;
    case kKindAudioEncoder: value = ini.GetString("Encoder", "FileName", "le_v", kIniBuffer); break;
    case kKindAudioDecoder: value = ini.GetString("Decoder", "FileName", "dc_v", kIniBuffer); break;
    case kKindAudioDecoderBoard: value = ini.GetString("DecoderBoard", "FileName", "l2_v", kIniBuffer); break;
    default: {
      const CDeviceInfo* info = device ? &device->DeviceInfo() : nullptr;
      // The order decides when several type bits are set: 0x18 has bits 3 and 4 and takes the T1
      // entry. With no device, or before its type is known, the predicates do not hold and the
      // general "FileName" entry is used.
      if (info && info->IsT1())
        value = ini.GetString("QIB", "FileNameT1", "qib_m", kIniBuffer);
      else if (info && info->IsT4())
        value = ini.GetString("QIB", "FileNameT4", "qib_m", kIniBuffer);
      else if (info && info->IsT3())
        value = ini.GetString("QIB", "FileNameT3", "qib_t3", kIniBuffer);
      else
        value = ini.GetString("QIB", "FileName", "qib_", kIniBuffer);
      break;
    }
  }
  if (HasFolder(value)) return value;
  return (platform::StationFolder() / value).string();
}

std::string RemoveExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "/sw.v2/qib" stays whole, while
  // "/sw.v2/qib.pb" loses ".pb".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

int AudioDownloadType(int kind) {
  switch (kind) {
    case kKindAudioEncoder: return 2;
    case kKindAudioDecoder: return 1;
    default: return 0;
  }
}

}  // namespace vyd::download
