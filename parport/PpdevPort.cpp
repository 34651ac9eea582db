/*
 * Drives a PC parallel port through ioctl calls on a ppdev device. Opening runs in a fixed order:
 * the base address becomes a device path, the device is opened, then claimed, then its data lines
 * are set to output. The descriptor then belongs to one port object, whose register calls go
 * straight to the driver and whose destructor gives up the claim. Failures before that point
 * return nullptr with a text that names the cause, and no descriptor stays open.
 */
#include "parport/PpdevPort.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/Format.h"
#include "platform/AppProfile.h"
#include "platform/Log.h"

namespace vyd::parport {

namespace {

unsigned long ReadRequest(Register reg) {
  switch (reg) {
    case Register::Data: return PPRDATA;
    case Register::Status: return PPRSTATUS;
    case Register::Control: return PPRCONTROL;
  }
  return 0;
}

// The number N of a name "parportN"; -1 for any other name.
long PortNumber(const std::string& name) {
  static constexpr std::string_view kPrefix = "parport";
  // One to six digits may follow the prefix, so the sum below stays under a million and cannot
  // overflow: "parport12" gives 12, while "parport" and "parport1a" give -1.
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 6 || name.compare(0, kPrefix.size(), kPrefix) != 0)
    return -1;
  long n = 0;
  for (size_t i = kPrefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The first number of a base-addr file ("888\t1912"); -1 when there is none.
long FirstNumber(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return -1;
  std::string text;
  std::getline(in, text);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long n = 0;
  size_t digits = 0;
  // The first character that is no digit ends the number, so "888\t1912" gives 888, which is
  // 0x378. The limit of ten digits keeps the sum within a 64-bit long.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
    n = n * 10 + (text[i] - '0');
  // The digit count tells a base of 0 from a line without a number.
  return digits == 0 ? -1 : n;
}

}  // namespace

PpdevPort::PpdevPort(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

PpdevPort::~PpdevPort() {
  if (fd_ < 0) return;
  // The claim goes before the descriptor does. A destructor cannot report a failure, so it is
  // logged and the device is closed all the same.
  if (::ioctl(fd_, PPRELEASE) != 0)
    platform::LogF(platform::LogLevel::Warning, "%s: the port was not released: %s", path_.c_str(), std::strerror(errno));
  ::close(fd_);
}

bool PpdevPort::Read(Register reg, uint8_t& value) {
  unsigned char byte = 0;
  // The driver fills a local byte, so the caller's value stays as it was when the call fails.
  if (::ioctl(fd_, ReadRequest(reg), &byte) != 0) return false;
  value = byte;
  return true;
}

bool PpdevPort::Write(Register reg, uint8_t value) {
  unsigned char byte = value;
  switch (reg) {
    case Register::Data: return ::ioctl(fd_, PPWDATA, &byte) == 0;
    case Register::Control: return ::ioctl(fd_, PPWCONTROL, &byte) == 0;
    case Register::Status: return false;  // the status register is read-only
  }
  return false;
}

std::string FindParportDevice(uint16_t base, const std::filesystem::path& procFolder,
                              const std::filesystem::path& devFolder) {
  std::error_code ec;
  // With the error_code form a missing folder gives an empty result instead of an exception.
  std::filesystem::directory_iterator it(procFolder, ec);
  if (ec) return {};
  std::vector<std::pair<long, std::string>> found;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const long n = PortNumber(name);
    if (n < 0) continue;
    // An unreadable base-addr gives -1, which no 16-bit base equals.
    if (FirstNumber(it->path() / "base-addr") == static_cast<long>(base)) found.emplace_back(n, name);
  }
  if (found.empty()) return {};
  // Directory order is unspecified. The pairs sort by number first, so parport2 comes before
  // parport10, which a sort by name would reverse.
  std::sort(found.begin(), found.end());
  return (devFolder / found.front().second).string();
}

PpdevBackend::PpdevBackend(std::string settingsProgram, std::filesystem::path procFolder,
                           std::filesystem::path devFolder)
    : settingsProgram_(std::move(settingsProgram)),
      procFolder_(std::move(procFolder)),
      devFolder_(std::move(devFolder)) {}

std::string PpdevBackend::DevicePath(uint16_t base) const {
  if (!settingsProgram_.empty()) {
    platform::AppProfile settings(settingsProgram_);
    // The key is upper-case hex without a prefix: 0x3BC is looked up as "3BC". A name found here
    // is used as it stands, and the kernel's list is not consulted.
    std::string named = settings.GetProfileString("Ports", Format("%X", static_cast<unsigned>(base)));
    if (!named.empty()) return named;
  }
  return FindParportDevice(base, procFolder_, devFolder_);
}

std::unique_ptr<PortAccess> PpdevBackend::Open(uint16_t base, std::string* error) {
  auto fail = [error](std::string text) -> std::unique_ptr<PortAccess> {
    if (error) *error = std::move(text);
    return nullptr;
  };
  const std::string path = DevicePath(base);
  if (path.empty())
    return fail(Format("no parallel port has the I/O base 0x%X (%s)", static_cast<unsigned>(base),
                       procFolder_.string().c_str()));
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  if (::ioctl(fd, PPCLAIM) != 0) {
    // close may change errno, so the reason for the failed claim is kept first.
    const int e = errno;
    ::close(fd);
    return fail(path + ": the port cannot be claimed: " + std::strerror(e));
  }
  // the data lines are outputs
  int forward = 0;
  // A driver that refuses the direction does not fail the open; the port is handed out with a
  // warning in the log.
  if (::ioctl(fd, PPDATADIR, &forward) != 0)
    platform::LogF(platform::LogLevel::Warning, "%s: the data lines keep their direction: %s", path.c_str(),
                   std::strerror(errno));
  return std::make_unique<PpdevPort>(fd, path);
}

PortBackend& DefaultPortBackend() {
  // Built on the first call, with the default settings name and folders, and shared by later
  // callers.
  static PpdevBackend backend;
  return backend;
}

}  // namespace vyd::parport
