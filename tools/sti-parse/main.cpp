// sti-parse: reads STI-C text from a file or standard input, parses it with one parser
// object and prints, for each message, the message, every event it raised with its
// arguments and its result, one line each:
//
//   message: "RCONFIG DEF CFG1 12:30:05 03:100"
//   event: Parsed_RCONFIG_DEF PName="CFG1" PUTC=45005 DFCT=850
//   result: FOUND
//
// Messages are handed to the parser one at a time, as the STI controller does; with
// --whole the text goes to the parser in one call, as a client that holds a whole block
// passes it (the parser then stops at the first failing message).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/Cp1252.h"
#include "sti/quenlor/EventRecorder.h"
#include "sti/quenlor/Quenlor.h"

namespace {

using vyd::sti::CQuenlor;
using vyd::sti::EventRecorder;

int Usage() {
  std::fprintf(stderr, "usage: sti-parse [--whole] [FILE | -]\n");
  return 2;
}

// Texts are Windows-1252; the terminal gets UTF-8.
void Print(std::string_view prefix, const std::string& text) {
  std::cout << prefix << vyd::Cp1252ToUtf8(text) << '\n';
}

void PrintEvents(EventRecorder& recorder) {
  for (const auto& line : recorder.Take()) Print("event: ", line);
}

void PrintResult(vyd::sti::_ParseResult r) {
  std::cout << "result: " << vyd::sti::ParseResultName(r) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  bool whole = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--whole") == 0) {
      whole = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    } else if (!path) {
      path = argv[i];
    } else {
      return Usage();
    }
  }

  std::string text;
  if (!path || std::strcmp(path, "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
      std::fprintf(stderr, "sti-parse: cannot open %s: %s\n", path, std::strerror(errno));
      return 1;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
      std::fprintf(stderr, "sti-parse: cannot read %s\n", path);
      return 1;
    }
  }

  CQuenlor parser;
  auto recorder = EventRecorder::Attach(parser);

  if (whole) {
    auto r = vyd::sti::NOT_FOUND;
    bool any = false;
    for (char c : text) {
      if (c != ';' && c != '\n') {
        any = true;
        break;
      }
    }
    parser.Parse(text, &r);
    PrintEvents(*recorder);
    if (any) {
      PrintResult(r);
    } else {
      std::cout << "result: none (no message)\n";
    }
    recorder->Detach();
    return 0;
  }

  // One message per call: the pieces the parser itself would cut.
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find_first_of(";\n", pos), text.size());
    if (end > pos) {
      const std::string piece = text.substr(pos, end - pos);
      Print("message: ", EventRecorder::Quote(piece));
      auto r = vyd::sti::NOT_FOUND;
      parser.Parse(piece, &r);
      PrintEvents(*recorder);
      PrintResult(r);
    }
    pos = end + 1;
  }
  if (!parser.PendingBlock().empty()) {
    std::cout << "note: the text ends inside an open " << parser.PendingBlock() << " block"
              << (parser.BlockAborted() ? " (aborted)" : "") << '\n';
  }
  recorder->Detach();
  return 0;
}
