// mci-block: reads a CONFDEF block from a file or standard input, loads it into a
// configuration object of this process and prints the numbers of its elements, its
// capacity units and the block as the object writes it again:
//
//   name: Cfg1
//   sub-channels: 1
//   streams: 1 (SUB 1, FIG 0, FIB 0, PMC 0)
//   components: 1 (A 1, S 0, P 0, F 0, E 0)
//   services: 1 (programme 1, data 0)
//   FIG files: 1
//   UsedCUs: 96
//   block:
//   CONFDEF DEF Cfg1 1 0 1 1 1;
//   ...
//
// The station stores texts with CR LF line ends; they are read as line feeds, since the
// parser would take the carriage return after a ";" for a message of its own.
//
// A block that cannot be read is refused with the object's message and exit status 1;
// a record that the object refused while reading is named on a "refused:" line (the
// last one), since the object leaves such records out.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "common/Cp1252.h"
#include "common/Files.h"
#include "mci/Tavrin.h"
#include "platform/Status.h"

namespace {

using vyd::mci::CTavrin;

int Usage() {
  std::fprintf(stderr, "usage: mci-block [FILE | -]\n");
  return 2;
}

// Texts are Windows-1252; the terminal gets UTF-8.
std::string Out(const std::string& text) { return vyd::Cp1252ToUtf8(text); }

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    }
    if (path) return Usage();
    path = argv[i];
  }

  std::string text;
  if (!path || std::strcmp(path, "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    auto content = vyd::ReadWholeFile(path);
    if (!content) {
      std::fprintf(stderr, "mci-block: cannot read %s\n", path);
      return 1;
    }
    text = std::move(*content);
  }

  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  text.swap(lf);

  std::shared_ptr<CTavrin> cfg;
  const auto box = [](const std::string& message, const std::string&) {
    std::fprintf(stderr, "mci-block: %s\n", message.c_str());
  };
  if (CTavrin::CreateInstance(&cfg, {}, box) != vyd::platform::S_OK) return 1;

  vyd::platform::ClearErrorInfo();
  if (cfg->Set(text) != vyd::platform::S_OK) {
    const auto info = vyd::platform::GetErrorInfo();
    std::cout << "refused: " << Out(info ? info->description : "the block cannot be read")
              << '\n';
    return 1;
  }
  if (const auto info = vyd::platform::GetErrorInfo()) {
    std::cout << "refused: " << Out(info->description) << '\n';
  }

  std::string name, block;
  uint16_t nChan = 0, nStrm = 0, nSub = 0, nFig = 0, nFib = 0, nPmc = 0;
  uint16_t nComp = 0, nA = 0, nS = 0, nP = 0, nF = 0, nE = 0, nFigf = 0, cus = 0;
  uint32_t nServ = 0, nProg = 0, nData = 0;
  cfg->get_Name(&name);
  cfg->get_NChan(&nChan);
  cfg->get_NStrm(&nStrm);
  cfg->get_NSUBStrm(&nSub);
  cfg->get_NFIGStrm(&nFig);
  cfg->get_NFIBStrm(&nFib);
  cfg->get_NPMCStrm(&nPmc);
  cfg->get_NComp(&nComp);
  cfg->get_NAComp(&nA);
  cfg->get_NSComp(&nS);
  cfg->get_NPComp(&nP);
  cfg->get_NFComp(&nF);
  cfg->get_NEComp(&nE);
  cfg->get_NServ(&nServ);
  cfg->get_NPServ(&nProg);
  cfg->get_NDServ(&nData);
  cfg->get_NFigf(&nFigf);
  cfg->get_UsedCUs(&cus);
  if (cfg->Get(&block) != vyd::platform::S_OK) {
    const auto info = vyd::platform::GetErrorInfo();
    std::cout << "refused: " << Out(info ? info->description : "the block cannot be written")
              << '\n';
    return 1;
  }
  std::cout << "name: " << Out(name) << '\n'
            << "sub-channels: " << nChan << '\n'
            << "streams: " << nStrm << " (SUB " << nSub << ", FIG " << nFig << ", FIB " << nFib
            << ", PMC " << nPmc << ")\n"
            << "components: " << nComp << " (A " << nA << ", S " << nS << ", P " << nP
            << ", F " << nF << ", E " << nE << ")\n"
            << "services: " << nServ << " (programme " << nProg << ", data " << nData << ")\n"
            << "FIG files: " << nFigf << '\n'
            << "UsedCUs: " << cus << '\n'
            << "block:\n"
            << Out(block) << '\n';
  return 0;
}
