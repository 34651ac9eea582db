// fig-decode: prints the fields of FIGs given as hex text.
//   fig-decode [-e HEX]... [FILE]...
// Each line of the files (standard input when no file and no -e is given) holds one FIG or
// a stream of FIGs as hex digits; empty lines and lines starting with '#' are skipped.
#include <fstream>
#include <iostream>
#include <string>

#include "tools/fig-decode/FigPrinter.h"

namespace {

void Usage() {
  std::cerr << "usage: fig-decode [-e HEX]... [FILE]...\n"
               "  decodes FIGs given as hex text, one FIG or one FIG stream per line;\n"
               "  reads standard input when neither -e nor a file is given (- is standard input)\n";
}

bool PrintStream(vyd::figdecode::FigPrinter& printer, std::istream& in, const std::string& name) {
  bool ok = true;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string where = name + " line " + std::to_string(number);
    if (!printer.PrintLine(line, where)) {
      std::cerr << "fig-decode: " << where << ": not hex text\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  vyd::figdecode::FigPrinter printer(std::cout);
  bool ok = true;
  bool anyInput = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    }
    if (arg == "-e") {
      if (i + 1 >= argc) {
        Usage();
        return 2;
      }
      anyInput = true;
      std::string where = "argument " + std::to_string(i + 1);
      if (!printer.PrintLine(argv[++i], where)) {
        std::cerr << "fig-decode: " << where << ": not hex text\n";
        ok = false;
      }
      continue;
    }
    anyInput = true;
    if (arg == "-") {
      ok = PrintStream(printer, std::cin, "standard input") && ok;
      continue;
    }
    std::ifstream file(arg);
    if (!file) {
      std::cerr << "fig-decode: cannot read " << arg << "\n";
      ok = false;
      continue;
    }
    ok = PrintStream(printer, file, arg) && ok;
  }
  if (!anyInput) ok = PrintStream(printer, std::cin, "standard input") && ok;
  return ok ? 0 : 1;
}
