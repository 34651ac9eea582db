#pragma once
// Serial ports, in place of the Win32 communication functions ("COMn" opened with
// CreateFile, its DCB, WaitCommEvent and overlapped reads and writes).
//
// A port is named as the programs name it: "COMn" (or the device-namespace form
// "\\.\COMn") maps to a device through the setting [Ports] COMn= of the per-user
// settings file Kelvra.ini (~/.config/Vandrel/Kelvra.ini), by default /dev/ttyS<n-1>;
// any other name is a device path and is used as it is given. Tests and the station's
// embedded default map the names to the pseudo-terminals of the KORVA emulator.
//
// The port:
// - opens only a terminal device, never as the controlling terminal of the process,
//   and exclusively: the terminal's exclusive mode and a lock on the device, so that a
//   port that another program (or another object of this one) holds fails to open;
// - is raw from the start (no echo, no line editing, no character translation), and
//   Configure sets the speed and parity with 8 data bits, 1 stop bit, no flow control,
//   RTS off and DTR on, and throws away what waits in either direction;
// - reads and writes without blocking, waiting with poll; a thread that waits for input
//   is woken by Wake from another thread (an event fd), so that a receive thread can be
//   stopped at any moment;
// - reports failures with the errno of the call (the texts "<write CE -%u>" of the
//   device link carry it).
// One thread reads; any thread may write (writes are serialised).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct termios;

namespace vyd::platform {

// The number n of a name "COMn" or "\\.\COMn" (letters in any case, no blanks), or -1
// when the name is not of that form.
int ComPortNumber(std::string_view name);
// The device path of a port name (see above); "" when a COM name has no device (COM0
// without a setting).
std::string SerialDevicePath(std::string_view name);
// Why the port of a name cannot be opened now, for the operator: its device path and the
// system's reason ("/dev/ttyS99: No such file or directory"); "" when it opens (it is
// closed again at once).
std::string SerialPortProblem(std::string_view name);

// The line settings of a terminal, as far as this layer sets them.
struct SerialLineSettings {
  uint32_t baud = 0;           // 0 when the speed is not one of the standard rates
  char parity = 'N';           // N, E, O, M (mark), S (space)
  int dataBits = 8;
  int stopBits = 1;
  bool hardwareFlow = false;   // RTS/CTS
  bool softwareFlow = false;   // XON/XOFF in either direction
  bool raw = false;            // no echo, no line editing, no translation of characters
  bool receiverOn = false;     // CREAD
  bool ignoreModemLines = false;  // CLOCAL
};
// The settings of the terminal open on fd. On the master side of a pseudo-terminal they
// are those of its slave, that is what the program on the other side has set (a
// pseudo-terminal keeps no parity: its driver clears the parity bit and keeps 8 bits).
bool ReadLineSettings(int fd, SerialLineSettings* out);
// The terminal speed constant of a rate in bits per second; 0 when there is none.
uint32_t BaudToSpeed(uint32_t baud);
// Makes terminal settings raw, 8 data bits, 1 stop bit, no flow control, receiver on,
// modem lines ignored, with the speed and parity; false for a rate or parity without a
// setting (the settings are then unchanged).
bool ApplyLineSettings(termios& t, uint32_t baud, char parity);
SerialLineSettings DecodeLineSettings(const termios& t);

class SerialPort {
 public:
  // How a wait for input ended.
  enum class WaitResult {
    Readable,  // bytes are waiting
    Woken,     // Wake was called
    TimedOut,
    HungUp,    // the other side has gone (a pseudo-terminal's master closed, a USB adapter removed)
    Failed,    // poll failed (errno in *error)
  };

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the port of a name (see SerialDevicePath). False, with the errno in *error,
  // when the device does not exist, is not a terminal (ENOTTY), or is held by someone
  // else (EBUSY).
  bool Open(std::string_view name, int* error = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& DevicePath() const { return path_; }
  // Clears DTR, throws away what waits and closes the port. Nothing when it is closed.
  void Close();

  // Speed in bits per second and parity 'N', 'E', 'O', 'M' or 'S' (either case); false
  // (EINVAL) for a rate or parity that the terminal has no setting for.
  bool Configure(uint32_t baud, char parity, int* error = nullptr);
  // Throws away the bytes waiting in both directions.
  void Discard();
  // The modem lines; false where the device has none (a pseudo-terminal).
  bool SetDtr(bool on);
  bool SetRts(bool on);

  // Writes the bytes, waiting while the output is full, for at most the write time-out
  // of the port (1 ms per byte plus 10 ms); bytes that have not gone out by then are
  // given up, and the write still counts as done, as a port's write time-out does. False,
  // with the errno, when the write fails.
  bool Write(const uint8_t* data, size_t size, int* error = nullptr);
  // The number of bytes waiting to be read, or -1 with the errno.
  int BytesWaiting(int* error = nullptr);
  // Reads at most max of the bytes waiting now (0 when none); -1 with the errno.
  int Read(uint8_t* buffer, size_t max, int* error = nullptr);
  // Waits until input waits, Wake is called, the other side hangs up or the time runs
  // out (timeoutMs < 0: no limit). A Wake before the wait ends the next wait at once.
  WaitResult WaitReadable(int timeoutMs, int* error = nullptr);
  // Waits only for Wake (after a hang-up there is nothing else to wait for).
  bool WaitForWake(int timeoutMs);
  void Wake();

  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  int wakeFd_ = -1;
  std::string path_;
  std::mutex writeLock_;
};

}  // namespace vyd::platform
