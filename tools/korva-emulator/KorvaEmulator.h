#pragma once
// The KORVA emulator: one emulated device per pseudo-terminal pair (KorvaDevice.h) that
// answers the library's requests (KorvaResponder.h), the lines that map the station's COM
// names to them, and the operator's commands that make the line misbehave or change what a
// device reports. Devices 1 and 2 are a redundant pair: device 1 starts active, device 2
// standby, and a take-over ('l' 171) makes the device that gets it active and the other
// standby. The program korva-emulator is this object on standard input and output; tests
// use the object directly.
//
// The devices are those the device link library talks to (KorvaResponder.h), or, as
// Kind::Download, those the download program talks to (DownloadDevice.h with its loaders,
// DownloadLoaders.h). Both kinds have the same boot loader and audio boards; the commands
// role, alarm, missing, echo, sync, line and settings are the library's devices' only.
//
// Commands, one a line; a leading device number picks the device (default 1):
//   drop N          lose the next N telegrams on the way (nothing answered)
//   dropack N       take the next N telegrams, lose their acknowledgements
//   nak N           answer the next N good telegrams with code 2
//   ack CODE N      answer the next N good telegrams with this code
//   corrupt N       send the next N frames (acknowledgements, telegrams) with a wrong CRC
//   delay MS        send acknowledgements MS late (0: at once)
//   hold | release  keep acknowledgements back until release
//   split N [GAP]   send frames in pieces of N bytes, GAP ms apart (0: whole frames)
//   noise HEX       send these bytes as they are
//   noise random N  send N random bytes
//   silent on|off   answer nothing
//   send HEX        frame and send a telegram (bytes 0 .. L-1; the length byte is set)
//   hangup          close the device's side of the line
//   role active|standby   the device's role in the pair
//   alarm on|off    the device is in alarm state (status 2 bit 7, system alarm 1 and the
//                   status byte of its STI settings)
//   alarm N on|off [ADDRESS]   system alarm N (1 to 40), or alarm N (45 to 68) of the
//                   encoder at that hex address
//   sync ADDRESS on|off    the encoder at that hex address runs synchronously or not
//   line e1|hsd|lsd ok|fail    a line input is good or has failed
//   settings        show the settings the device holds (what the host set)
//   missing on|off  the device misses the other's keep-alive (status 2 bit 6)
//   hardware N      the hardware type in the device information (code 28)
//   echo on|off     transport data (code 85) come back as they went
//   boot sign A|S|B|none   the boot sign after "reset" (none: the device does not boot)
//   boot steps N    programming steps (0x60) before the 'w'
//   boot blocks ANSWERS    answers to the next boot blocks: y, x, - (none), one each
//   boot program HEX|default   the answer to the programming telegram
//   boards silent OP|off   the audio boards leave this operation unanswered
//   boards lose N   the audio boards leave the next N download telegrams unanswered
//   status          show the devices
// Hex bytes may be written together ("076C") or apart ("07 6C").
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/korva-emulator/DownloadLoaders.h"
#include "tools/korva-emulator/KorvaDevice.h"
#include "tools/korva-emulator/KorvaResponder.h"

namespace vyd::korva {

// The bytes as hex pairs separated by blanks ("FE 07 00").
std::string HexBytes(const Bytes& bytes);
// Hex pairs written together or apart; nullopt for anything else.
std::optional<Bytes> ParseHexBytes(std::string_view text);

class KorvaEmulator {
 public:
  enum class Kind { Library, Download };
  // Devices 1 .. count, named COM<firstPort> on.
  explicit KorvaEmulator(int firstPort = 1, Kind kind = Kind::Library) : firstPort_(firstPort), kind_(kind) {}
  ~KorvaEmulator() { Stop(); }
  bool Start(int count, std::string* error = nullptr);
  void Stop();

  Kind GetKind() const { return kind_; }
  size_t DeviceCount() const { return lines_.size(); }
  // Device 1 .. count (the line of a download device).
  KorvaDevice& Device(size_t number) { return *lines_.at(number - 1); }
  // What device 1 .. count answers (Kind::Library).
  KorvaResponder& Responder(size_t number) { return *responders_.at(number - 1); }
  // Download device 1 .. count and its loaders (Kind::Download).
  DownloadDevice& Download(size_t number) { return *downloadDevices_.at(number - 1); }
  DownloadLoaders& Loaders(size_t number) { return *loaders_.at(number - 1); }
  // The boot loader and the audio boards of device 1 .. count, of either kind.
  BootLoader& Boot(size_t number);
  AudioBoards& Boards(size_t number);
  std::string PortName(size_t number) const { return "COM" + std::to_string(firstPort_ + static_cast<int>(number) - 1); }
  // "COM1=/dev/pts/4", one for each device.
  std::vector<std::string> PortLines() const;
  // Writes the lines into [Ports] of Kelvra.ini, so the station's COM names reach the
  // devices (the file is kept readable by its owner only: it holds the device secrets).
  bool WritePortSettings() const;

  // Runs one command line; what it has to say goes to out. False for a line it does not
  // understand (out says why).
  bool Command(std::string_view line, std::ostream& out);

 private:
  int firstPort_;
  Kind kind_;
  std::vector<std::unique_ptr<KorvaResponder>> responders_;  // outlive the devices' threads
  std::vector<std::unique_ptr<KorvaDevice>> devices_;
  std::vector<std::unique_ptr<DownloadDevice>> downloadDevices_;
  std::vector<std::unique_ptr<DownloadLoaders>> loaders_;  // stopped before their devices
  std::vector<KorvaDevice*> lines_;
};

}  // namespace vyd::korva
