// korva-emulator: KORVA devices on pseudo-terminals for the station's serial links.
//
//   korva-emulator [--devices N] [--first-port N] [--write-ports] [--download]
//                  [--faults PERCENT] [--ready-fd FD]
//
// Prints one line "COMn=<path>" per device (the [Ports] lines of Kelvra.ini; with
// --write-ports it writes them there itself first), then every telegram each device receives,
// as hex with what the device made of it (the text of a service login or a password
// masked) and the local time its last byte came, to the microsecond, and takes commands on standard input (see KorvaEmulator.h, or "help"). The
// devices answer the device link library's requests (devices 1 and 2 are a redundant
// pair), or with --download the download program's (each with its boot loader, S0 unit
// and audio boards). Runs until "quit", or until it is ended by a signal once standard
// input has closed.
//
// --faults PERCENT gives every device's line that fault rate from the start (as the
// command "N faults PERCENT" would, before the first telegram); --ready-fd FD writes the
// port lines also to the open file descriptor FD once the devices are ready (the ports
// open, Kelvra.ini written, the fault rate set) and closes it, so that a script reads
// them from a pipe instead of looking for them in the output.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "common/StringUtil.h"
#include "devicelink/KelvraSettings.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace {

using vyd::korva::HexBytes;
using vyd::korva::KorvaEmulator;
using vyd::korva::Received;

constexpr const char* kHelp =
    "commands (a leading device number picks the device, default 1):\n"
    "  drop N | dropack N | nak N | ack CODE N | corrupt N | faults PERCENT [SEED]\n"
    "  delay MS | hold | release | split N [GAP] | silent on|off\n"
    "  noise HEX | noise random N | send HEX | hangup | status | quit\n"
    "  role active|standby | alarm on|off | missing on|off | echo on|off | settings (not with --download)\n"
    "  alarm N on|off [ADDRESS] | sync ADDRESS on|off | line e1|hsd|lsd ok|fail (not with --download)\n"
    "  hardware N\n"
    "  boot sign A|S|B|none | boot steps N | boot blocks ANSWERS | boot program HEX|default\n"
    "  boards silent OP|off | boards lose N\n";

int Usage() {
  std::fprintf(stderr, "usage: korva-emulator [--devices N] [--first-port N] [--write-ports] [--download] [--faults PERCENT] [--ready-fd FD]\n");
  return 2;
}

// "%H:%M:%S.uuuuuu" in local time.
std::string TimeOfDay(int64_t unixUs) {
  const std::time_t seconds = static_cast<std::time_t>(unixUs / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  char micro[16] = {};
  std::snprintf(micro, sizeof micro, ".%06d", static_cast<int>(unixUs % 1000000));
  return std::string(text) + micro;
}

bool ParseCount(const char* text, int min, int max, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < min || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int devices = 1;
  int firstPort = 1;
  bool writePorts = false;
  int faults = -1;
  int readyFd = -1;
  KorvaEmulator::Kind kind = KorvaEmulator::Kind::Library;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--devices" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 1, 8, &devices)) return Usage();
    } else if (a == "--first-port" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 1, 256, &firstPort)) return Usage();
    } else if (a == "--write-ports") {
      writePorts = true;
    } else if (a == "--download") {
      kind = KorvaEmulator::Kind::Download;
    } else if (a == "--faults" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 0, 100, &faults)) return Usage();
    } else if (a == "--ready-fd" && i + 1 < argc) {
      if (!ParseCount(argv[++i], 0, 1023, &readyFd)) return Usage();
    } else {
      return Usage();
    }
  }

  // Signals are taken by sigwait once standard input has closed.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  KorvaEmulator emulator(firstPort, kind);
  std::string error;
  if (!emulator.Start(devices, &error)) {
    std::fprintf(stderr, "korva-emulator: %s\n", error.c_str());
    return 1;
  }
  std::mutex outLock;
  for (size_t n = 1; n <= emulator.DeviceCount(); ++n) {
    const std::string name = emulator.PortName(n);
    emulator.Device(n).SetObserver([&outLock, name](const Received& r) {
      std::lock_guard<std::mutex> g(outLock);
      // a service login or a password shows as '*' characters
      std::cout << name << " < " << HexBytes(vyd::devicelink::MaskSecrets(r.telegram)) << "  (" << vyd::korva::ActionName(r.action);
      if (r.code) std::cout << ", code " << static_cast<int>(r.code) << (r.ackCorrupted ? " with a wrong CRC" : "");
      if (r.injected) std::cout << ", a fault of the line";
      std::cout << ") at " << TimeOfDay(r.atUs) << std::endl;
    });
  }
  // the settings first: whoever reads the port lines finds them in Kelvra.ini as well
  if (writePorts && !emulator.WritePortSettings()) std::fprintf(stderr, "korva-emulator: Kelvra.ini cannot be written\n");
  // (the commands run without the output lock, as those of standard input do)
  std::ostringstream faultsSaid;
  if (faults >= 0)
    for (size_t n = 1; n <= emulator.DeviceCount(); ++n)
      emulator.Command(std::to_string(n) + " faults " + std::to_string(faults), faultsSaid);
  {
    std::lock_guard<std::mutex> g(outLock);
    for (const std::string& line : emulator.PortLines()) std::cout << line << '\n';
    std::cout << faultsSaid.str();
    std::cout.flush();
  }
  if (readyFd >= 0) {
    std::string lines;
    for (const std::string& line : emulator.PortLines()) lines += line + '\n';
    for (size_t done = 0; done < lines.size();) {
      const ssize_t n = ::write(readyFd, lines.data() + done, lines.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(readyFd);
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string word = vyd::ToLowerAscii(vyd::Trim(line));
    if (word == "quit" || word == "exit") return 0;
    // The command runs without the output lock: a hang-up waits for the device's thread,
    // which may be printing.
    std::ostringstream said;
    if (word == "help")
      said << kHelp;
    else
      emulator.Command(line, said);
    std::lock_guard<std::mutex> g(outLock);
    std::cout << said.str();
    std::cout.flush();
  }
  int sig = 0;
  sigwait(&signals, &sig);
  return 0;
}
