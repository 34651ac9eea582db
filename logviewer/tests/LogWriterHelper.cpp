// The main program's logger, as far as the viewer sees it: a second process that keeps a
// log file open for reading and writing (created when missing, never truncated) and
// appends entries to it, each beginning with its line end. Driven by lines on standard
// input, it answers each with "ok" or "failed":
//   open <path>     opens the file
//   entry <text>    appends "\r\n<text>"
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

int main() {
  int fd = -1;
  std::string line;
  while (std::getline(std::cin, line)) {
    bool ok = false;
    if (line.rfind("open ", 0) == 0) {
      fd = ::open(line.substr(5).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ok = fd >= 0 && ::lseek(fd, 0, SEEK_END) >= 0;
    } else if (line.rfind("entry ", 0) == 0 && fd >= 0) {
      const std::string entry = "\r\n" + line.substr(6);
      ok = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    }
    std::cout << (ok ? "ok" : "failed") << std::endl;
  }
  if (fd >= 0) ::close(fd);
  return 0;
}
