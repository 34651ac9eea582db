// halvet-check: checks frames of FIGs with the FIG checking component, against a copy of a
// profile of the profile database, and prints the counts and the scanned ids.
//   halvet-check [--profile NAME] [--passed] [--report] [FILE]...
// Each line of the files (standard input when none is given) holds one frame as hex digits.
// --passed prints each frame's FIGs that passed; --report opens the state report at the
// end (the program ends when it is closed).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "figverify/Halvet.h"
#include "platform/Status.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/winmsg/MessageLoop.h"
#include "tools/halvet-check/CheckReport.h"

namespace {

using vyd::figverify::CHalvet;

void Usage() {
  std::cerr << "usage: halvet-check [--profile NAME] [--passed] [--report] [FILE]...\n"
               "  checks frames of FIGs (one frame of hex digits per line) against the named profile\n"
               "  (default CURRENT) and prints the in and out counts and the scanned ids\n";
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

struct Run {
  vyd::figverify::IHalvet& halvet;
  bool passed = false;
  int frames = 0;
  bool ok = true;

  void Read(std::istream& in, const std::string& name) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto frame = vyd::figverify::FrameFromHex(line);
      if (!frame) {
        std::cerr << "halvet-check: " << name << " line " << number << ": not hex text\n";
        ok = false;
        continue;
      }
      std::string result;
      halvet.Check_FIGs(*frame, &result);
      ++frames;
      if (passed) std::cout << "passed " << Hex(result) << "\n";
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string profile = "CURRENT";
  bool report = false, passed = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (arg == "--profile" && i + 1 < argc) {
      profile = argv[++i];
    } else if (arg == "--report") {
      report = true;
    } else if (arg == "--passed") {
      passed = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      Usage();
      return 2;
    } else {
      files.push_back(arg);
    }
  }

  auto app = vyd::platform::StartApplication(argc, argv, {vyd::platform::ApplicationKind::Gui, "halvet-check"});
  vyd::platform::QtMessagePump::Install();
  std::shared_ptr<vyd::figverify::IHalvet> halvet;
  if (vyd::figverify::CreateHalvet(&halvet) != vyd::platform::S_OK) {
    const auto info = vyd::platform::GetErrorInfo();
    std::cerr << "halvet-check: the component cannot be made" << (info ? ": " + info->description : "") << "\n";
    return 1;
  }
  if (halvet->Init(profile) != vyd::platform::S_OK) {
    const auto info = vyd::platform::GetErrorInfo();
    std::cerr << "halvet-check: " << (info ? info->description : "Init failed") << "\n";
    return 1;
  }

  Run run{*halvet, passed};
  if (files.empty()) files.push_back("-");
  for (const auto& f : files) {
    if (f == "-") {
      run.Read(std::cin, "standard input");
      continue;
    }
    std::ifstream in(f);
    if (!in) {
      std::cerr << "halvet-check: cannot read " << f << "\n";
      run.ok = false;
      continue;
    }
    run.Read(in, f);
  }
  std::cout << "frames " << run.frames << " profile " << profile << "\n";
  vyd::figverify::PrintTables(std::cout, dynamic_cast<CHalvet&>(*halvet).Check());
  std::cout.flush();
  if (report) {
    halvet->ViewStateReport();
    vyd::platform::PumpMessages();  // the report runs from the loop until it is closed
  }
  halvet.reset();
  return run.ok ? 0 : 1;
}
