// korva-download-emulator: one KORVA device on a pseudo-terminal as the download program
// (download/) sees it, with its boot loader, S0 unit and audio boards.
//
//   korva-download-emulator [--port N] [--write-ports]
//
// Prints "COMn=<path>" (the [Ports] line of Kelvra.ini; --write-ports writes it there),
// then every telegram the device receives, and takes commands on standard input:
//   hardware N        the hardware byte of the device information (decimal or 0x..)
//   sign C | none     the boot loader's sign ('B', 'S', 'A' or any other character)
//   steps N           the step bytes of flash programming
//   x N               the boot loader answers send N (from 0) with 'x'
//   status            what the loaders have received
//   quit
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "common/StringUtil.h"
#include "platform/AppProfile.h"
#include "tools/korva-emulator/DownloadLoaders.h"
#include "tools/korva-emulator/KorvaEmulator.h"

using vyd::korva::DownloadDevice;
using vyd::korva::DownloadLoaders;

int main(int argc, char** argv) {
  int port = 1;
  bool writePorts = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
      if (port < 1 || port > 256) port = 1;
    } else if (a == "--write-ports") {
      writePorts = true;
    } else {
      std::fprintf(stderr, "usage: korva-download-emulator [--port N] [--write-ports]\n");
      return 2;
    }
  }
  DownloadDevice device;
  std::string error;
  if (!device.Start(&error)) {
    std::fprintf(stderr, "korva-download-emulator: %s\n", error.c_str());
    return 1;
  }
  DownloadLoaders loaders(device);
  DownloadLoaders::BootSettings boot;
  const std::string name = "COM" + std::to_string(port);
  std::mutex out;
  device.Line().SetObserver([&](const vyd::korva::Received& r) {
    std::lock_guard<std::mutex> g(out);
    std::cout << name << " < " << vyd::korva::HexBytes(r.telegram) << "  (" << vyd::korva::ActionName(r.action) << ")"
              << std::endl;
  });
  std::cout << name << "=" << device.PortPath() << std::endl;
  if (writePorts && !vyd::platform::AppProfile("Kelvra").WriteProfileString("Ports", name, device.PortPath()))
    std::fprintf(stderr, "korva-download-emulator: Kelvra.ini cannot be written\n");

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in{std::string(vyd::Trim(line))};
    std::string word, arg;
    in >> word >> arg;
    word = vyd::ToLowerAscii(word);
    std::ostringstream said;
    if (word == "quit" || word == "exit") break;
    if (word == "hardware" && !arg.empty()) {
      const auto h = static_cast<uint8_t>(std::strtol(arg.c_str(), nullptr, 0));
      device.UpdateUnit(0, [h](vyd::korva::DownloadUnitModel& u) { u.hardwareType = h; });
    } else if (word == "sign" && !arg.empty()) {
      boot.sign = arg == "none" ? 0 : static_cast<uint8_t>(arg[0]);
      loaders.SetBoot(boot);
    } else if (word == "steps" && !arg.empty()) {
      boot.flashSteps = std::atoi(arg.c_str());
      loaders.SetBoot(boot);
    } else if (word == "x" && !arg.empty()) {
      boot.xSends.insert(std::atoi(arg.c_str()));
      loaders.SetBoot(boot);
    } else if (word == "status") {
      said << "boot loader " << (loaders.InBootLoader() ? "running" : "off") << ", resets " << loaders.Resets()
           << ", blocks " << loaders.BootBlocks().size() << " (program " << loaders.BootFile(0).size() << " bytes, data "
           << loaders.BootFile(1).size() << " bytes), flash " << loaders.FlashCommands() << ", restarts "
           << loaders.Restarts() << "; S0 blocks " << loaders.S0Blocks().size() << "; audio telegrams "
           << loaders.AudioTelegrams().size() << "\n";
    } else if (!word.empty()) {
      said << "commands: hardware N | sign C|none | steps N | x N | status | quit\n";
    }
    std::lock_guard<std::mutex> g(out);
    std::cout << said.str();
    std::cout.flush();
  }
  return 0;
}
