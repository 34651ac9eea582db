/*
 * Turns a port name into a device path, opens that terminal exclusively in raw mode, and moves
 * bytes through a non-blocking descriptor. Open comes first, then Configure for speed and parity;
 * both leave the modem lines and buffers to small helpers. Waiting is done with poll, on the
 * device and on an event descriptor that Wake writes to, so another thread can end a wait.
 * ApplyLineSettings and DecodeLineSettings translate between termios flags and plain values
 * through one rate table.
 */
#include "platform/serial/SerialPort.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "common/StringUtil.h"
#include "platform/AppProfile.h"

namespace vyd::platform {
namespace {

constexpr const char* kSettingsProgram = "Kelvra";
constexpr const char* kPortsSection = "Ports";

struct Rate {
  uint32_t baud;
  speed_t speed;
};
// Searched by rate when settings are applied and by speed constant when they are decoded, so a new
// rate needs only a row here.
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

void SetError(int* error, int value) {
  if (error) *error = value;
}

// Raw 8N1 with the receiver on and the modem lines ignored; the speed stays.
void MakeRaw(termios& t) {
  // Binary data must pass unchanged: ICRNL would turn 0x0D into 0x0A, and IXON would swallow 0x11
  // and 0x13 as flow control.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | INPCK | IUCLC | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Parity is cleared too, so ApplyLineSettings must add its parity flags after this call.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  // With both at zero a read returns at once, with 0 bytes when nothing waits. Read therefore has
  // to tell an idle line from a lost one.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

// The slave side of a pseudo-terminal (the character devices of majors 136 to 143).
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned major = ::major(st.st_rdev);
  return major >= 136 && major <= 143;
}

// A steady clock, so setting the system time neither stretches nor cuts the deadline in Write.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// "\\.\COM12" loses its four-character prefix, then "COM", and gives 12. "COM" alone is too short
// and gives -1, while "COM0" gives 0.
int ComPortNumber(std::string_view name) {
  std::string_view rest = name;
  if (rest.substr(0, 4) == "\\\\.\\") rest.remove_prefix(4);
  if (rest.size() < 4 || !EqualsNoCase(rest.substr(0, 3), "COM")) return -1;
  rest.remove_prefix(3);
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // Stops long before the next multiplication by ten could overflow an int.
    if (n > 99999) return -1;
  }
  return n;
}

std::string SerialDevicePath(std::string_view name) {
  const int n = ComPortNumber(name);
  // Not a COM name, so taken as a path; an empty name stays empty and Open refuses it.
  if (n < 0) return std::string(name);
  const std::string fallback = n >= 1 ? "/dev/ttyS" + std::to_string(n - 1) : std::string();
  AppProfile settings(kSettingsProgram);
  // The key is built from the number, not from the name as typed: "com03" looks up COM3, with
  // /dev/ttyS2 as the fallback.
  return std::string(Trim(settings.GetProfileString(kPortsSection, "COM" + std::to_string(n), fallback)));
}

// This is a real open, so a port held by this same program is reported as busy too. On success the
// local object's destructor closes the port again, which drops DTR and flushes both directions.
std::string SerialPortProblem(std::string_view name) {
  const std::string path = SerialDevicePath(name);
  if (path.empty()) return std::string(name) + " has no device path (set it in [Ports] of Kelvra.ini)";
  SerialPort port;
  int error = 0;
  if (port.Open(name, &error)) return {};
  return path + ": " + std::strerror(error);
}

uint32_t BaudToSpeed(uint32_t baud) {
  for (const Rate& r : kRates)
    if (r.baud == baud) return static_cast<uint32_t>(r.speed);
  // No row of the table uses B0, so 0 can only mean an unknown rate.
  return 0;
}

bool ReadLineSettings(int fd, SerialLineSettings* out) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  *out = DecodeLineSettings(t);
  return true;
}

// Both the parity and the rate are checked before t is touched, which keeps the settings unchanged
// on failure.
bool ApplyLineSettings(termios& t, uint32_t baud, char parity) {
  const uint32_t speed = BaudToSpeed(baud);
  tcflag_t parityFlags = 0;
  switch (parity) {
    case 'N': case 'n': parityFlags = 0; break;
    case 'E': case 'e': parityFlags = PARENB; break;
    case 'O': case 'o': parityFlags = PARENB | PARODD; break;
    // CMSPAR makes the parity bit constant; PARODD then selects mark (1) instead of space (0).
    case 'M': case 'm': parityFlags = PARENB | PARODD | CMSPAR; break;
    case 'S': case 's': parityFlags = PARENB | CMSPAR; break;
    default: return false;
  }
  if (speed == 0) return false;
  MakeRaw(t);
  t.c_cflag |= parityFlags;
  ::cfsetispeed(&t, static_cast<speed_t>(speed));
  ::cfsetospeed(&t, static_cast<speed_t>(speed));
  return true;
}

// The speed is read from the output side only. A speed missing from the table leaves baud at 0,
// and PARODD or CMSPAR without PARENB still count as no parity.
SerialLineSettings DecodeLineSettings(const termios& t) {
  SerialLineSettings s;
  const speed_t speed = ::cfgetospeed(&t);
  for (const Rate& r : kRates)
    if (r.speed == speed) s.baud = r.baud;
  if (!(t.c_cflag & PARENB))
    s.parity = 'N';
  else if (t.c_cflag & CMSPAR)
    s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else
    s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
  s.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
  s.raw = !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
          !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
  s.receiverOn = (t.c_cflag & CREAD) != 0;
  s.ignoreModemLines = (t.c_cflag & CLOCAL) != 0;
  return s;
}

SerialPort::~SerialPort() { Close(); }

// The members are set only after the last step has succeeded, so a failed call leaves the object
// closed, even if it held a port before.
bool SerialPort::Open(std::string_view name, int* error) {
  Close();
  const std::string path = SerialDevicePath(name);
  if (path.empty()) {
    SetError(error, ENOENT);
    return false;
  }
  // O_NONBLOCK also keeps the open itself from waiting for a carrier signal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, errno);
    return false;
  }
  // The error code comes in as an argument, so it is read before close can change errno.
  auto fail = [&](int e) {
    ::close(fd);
    SetError(error, e);
    return false;
  };
  if (!::isatty(fd)) return fail(ENOTTY);
  // The lock holds against every other opener, the privileged ones included; the
  // terminal's exclusive mode against openers that do not lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return fail(errno);
  MakeRaw(t);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    // errno is saved before the ioctl can overwrite it. Exclusive mode belongs to the terminal,
    // not to this descriptor, so it is taken back explicitly.
    const int e = errno;
    ::ioctl(fd, TIOCNXCL);
    return fail(e);
  }
  // The event counter remembers a Wake that comes before the wait begins.
  const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    const int e = errno;
    ::ioctl(fd, TIOCNXCL);
    return fail(e);
  }
  fd_ = fd;
  wakeFd_ = wake;
  path_ = path;
  SetError(error, 0);
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) {
    // DTR and the flush need the open descriptor. Dropping unsent output also keeps close from
    // waiting for it to drain.
    SetDtr(false);
    Discard();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // the lock goes with the descriptor
    fd_ = -1;
  }
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
  path_.clear();
}

// Starts from the terminal's current settings, so whatever ApplyLineSettings does not touch is
// kept.
bool SerialPort::Configure(uint32_t baud, char parity, int* error) {
  if (fd_ < 0) {
    SetError(error, EBADF);
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    SetError(error, errno);
    return false;
  }
  if (!ApplyLineSettings(t, baud, parity)) {
    SetError(error, EINVAL);
    return false;
  }
  // Output still queued would otherwise go out at the new speed.
  Discard();
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    // The C library reports a parity that the terminal did not keep as EINVAL; a
    // pseudo-terminal never keeps one (its driver clears the bit) and takes the rest.
    if (errno != EINVAL || !IsPseudoTerminal(fd_)) {
      SetError(error, errno);
      return false;
    }
  }
  // Where the device has no modem lines (a pseudo-terminal) there is nothing to set.
  SetRts(false);
  SetDtr(true);
  // Drops what arrived while the settings and modem lines were changing.
  Discard();
  SetError(error, 0);
  return true;
}

void SerialPort::Discard() {
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

bool SerialPort::SetDtr(bool on) {
  if (fd_ < 0) return false;
  int bits = TIOCM_DTR;
  // TIOCMBIS and TIOCMBIC change just the bits given, so DTR and RTS can be switched
  // independently.
  return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool SerialPort::SetRts(bool on) {
  if (fd_ < 0) return false;
  int bits = TIOCM_RTS;
  return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

// The lock is held through the waits, so a second writer may first sit out the time-out of the one
// before it. Its own deadline is computed only once it has the lock.
bool SerialPort::Write(const uint8_t* data, size_t size, int* error) {
  std::lock_guard<std::mutex> g(writeLock_);
  if (fd_ < 0) {
    SetError(error, EBADF);
    return false;
  }
  // 200 bytes get 210 ms in all, counted from here and not renewed by partial writes.
  const int64_t deadline = NowMs() + static_cast<int64_t>(size) + 10;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      SetError(error, errno);
      return false;
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;  // the write time-out: what is left is given up
    pollfd p{fd_, POLLOUT, 0};
    // A time-out or a signal leads back to one more write attempt before the deadline is looked at
    // again.
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno != EINTR) {
      SetError(error, errno);
      return false;
    }
    // If POLLOUT is set as well, the next write is left to report the precise errno.
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
      SetError(error, EIO);
      return false;
    }
  }
  SetError(error, 0);
  return true;
}

// On success *error is left alone here, as in Read, whereas Open, Configure and Write store 0 in
// it.
int SerialPort::BytesWaiting(int* error) {
  int n = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0) {
    SetError(error, fd_ < 0 ? EBADF : errno);
    return -1;
  }
  return n;
}

int SerialPort::Read(uint8_t* buffer, size_t max, int* error) {
  if (fd_ < 0) {
    SetError(error, EBADF);
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, max);
    // A request for 0 bytes returns 0 in any case and says nothing about the line.
    if (n == 0 && max > 0) {
      // A terminal without input reads 0 bytes, and so does one whose other side has
      // gone; the second is a failure of the line.
      pollfd p{fd_, 0, 0};
      // With no events requested poll reports only error and hang-up states, and the zero time-out
      // makes it a mere look.
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) {
        SetError(error, EIO);
        return -1;
      }
    }
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    SetError(error, errno);
    return -1;
  }
}

SerialPort::WaitResult SerialPort::WaitReadable(int timeoutMs, int* error) {
  if (fd_ < 0) {
    SetError(error, EBADF);
    return WaitResult::Failed;
  }
  pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
  for (;;) {
    const int r = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      SetError(error, errno);
      return WaitResult::Failed;
    }
    if (r == 0) return WaitResult::TimedOut;
    // Looked at before the device, so a stop request gets through even when input arrives without
    // a pause.
    if (p[0].revents & POLLIN) {
      uint64_t count = 0;
      // Reading resets the counter: three Wakes before this point end one wait, not three.
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
      return WaitResult::Woken;
    }
    // A hang-up is reported even if input is still waiting.
    if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::HungUp;
    return WaitResult::Readable;
  }
}

// False stands for a time-out, a failed poll and a closed port alike.
bool SerialPort::WaitForWake(int timeoutMs) {
  if (wakeFd_ < 0) return false;
  pollfd p{wakeFd_, POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    return true;
  }
}

void SerialPort::Wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace vyd::platform
