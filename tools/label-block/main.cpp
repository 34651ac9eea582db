// label-block: reads a label block (the labels of one configuration as the control-file
// core, the main program and the configuration editor pass them) from a file or standard
// input, reads it as the configuration editor does, prints its records and writes the
// block again as the editor writes it:
//
//   service 0000D3E1 P mask F800 hex 524144494F204F4E4520202020202020 label "RADIO ONE       " text "RADIO ONE       "
//   component 0000D3E1/1 P mask F800 hex ... label "..." text "..."
//   extended service 0000D3E1 P UCS-2 2 segments [0052...006E AA80 "Radio On"] [0065 0000 "e"] text "Radio One"
//   block:
//   0000D3E1 524144494F204F4E4520202020202020 F800 S P RADIO ONE
//   ...
//
// With --block only the block is written, byte for byte, so that a block the editor wrote
// comes back unchanged. A block with CR LF line ends is read as with line feeds and written
// back with CR LF.
//
// Extended labels are read into one coding: --utf8 or --ucs2, by default the coding of the
// block's first extended line (so a block comes back in its own coding), else the shared
// setting NELO_ExtendedLabelEncodingFlag as the editor uses it.
//
// The reader's messages go to standard error; a block with a line that could not be read
// gives exit status 1 (the other lines are printed and written all the same).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "common/Cp1252.h"
#include "common/Files.h"
#include "common/Hex.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/VYD_GUIDoc.h"
#include "platform/MessageService.h"
#include "tools/label-block/LabelRecordPrinter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: label-block [--block] [--utf8 | --ucs2] [FILE | -]\n");
  return 2;
}

// The reader's message boxes, as lines on standard error.
class StderrMessages : public vyd::platform::MessageService {
 public:
  int Show(const vyd::platform::MessageBoxRequest& request) override {
    std::fprintf(stderr, "label-block: %s\n", vyd::Cp1252ToUtf8(request.text).c_str());
    return vyd::platform::IDOK;
  }
};

// The coding of the first extended line: bit 3 of its count digit.
std::optional<bool> FirstExtendedCoding(const std::string& block) {
  const std::string marker = std::string(vyd::configeditor::kExtLabelMarker) + "\n";
  size_t pos = block.find(marker);
  if (pos == std::string::npos) return std::nullopt;
  pos += marker.size();
  while (pos < block.size() && (block[pos] == ' ' || block[pos] == '\t' || block[pos] == '\n')) ++pos;
  if (pos + 9 >= block.size()) return std::nullopt;
  const int digit = vyd::HexDigitValue(block[pos + 9]);
  if (digit < 0) return std::nullopt;
  return (digit & 8) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool blockOnly = false;
  std::optional<bool> coding;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    }
    if (std::strcmp(argv[i], "--block") == 0) {
      blockOnly = true;
    } else if (std::strcmp(argv[i], "--utf8") == 0) {
      coding = false;
    } else if (std::strcmp(argv[i], "--ucs2") == 0) {
      coding = true;
    } else if (!path && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      path = argv[i];
    } else {
      return Usage();
    }
  }

  std::string text;
  if (!path || std::strcmp(path, "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    auto content = vyd::ReadWholeFile(path);
    if (!content) {
      std::fprintf(stderr, "label-block: cannot read %s\n", path);
      return 1;
    }
    text = std::move(*content);
  }
  const bool crlf = text.find("\r\n") != std::string::npos;
  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  if (!coding) coding = FirstExtendedCoding(lf);
  const bool ucs2 = coding ? *coding : vyd::configeditor::SettingAsksForUcs2();

  StderrMessages messages;
  vyd::platform::SetMessageService(&messages);
  vyd::configeditor::CVYD_GUIDoc::Services services;
  services.extendedLabelsInUcs2 = [ucs2] { return ucs2; };
  vyd::configeditor::CVYD_GUIDoc doc(services);
  const bool complete = doc.ReadLabelBlock(lf);
  vyd::tools::RestoreOmittedComponents(doc);

  std::string block = doc.GetLabelBlock();
  if (crlf) {
    std::string withCr;
    for (char c : block) {
      if (c == '\n') withCr += '\r';
      withCr += c;
    }
    block.swap(withCr);
  }
  if (!blockOnly) {
    std::cout << vyd::tools::PrintLabelRecords(doc, ucs2) << "block:\n" << vyd::Cp1252ToUtf8(block);
    if (!block.empty() && block.back() != '\n') std::cout << '\n';
  } else {
    std::cout << block;
  }
  std::cout.flush();
  vyd::platform::SetMessageService(nullptr);
  return complete ? 0 : 1;
}
