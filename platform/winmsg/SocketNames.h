#pragma once
// How windows and mailslots are named in the runtime folder. Every socket file there
// carries the name it was created under:
//   window:   "w." <title> "." <pid> "." <serial>
//   mailslot: "m." <mailslot name in upper case>
//   replies:  "p." <pid> "." <serial>   (where a process receives the results of its sends)
// Bytes of a name that do not belong in a file name are written as %XX. A name that would
// make the socket path longer than a socket address holds is replaced by "#" and a hash
// of its lower-case form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyd::platform::winmsg {

// Longest path a socket address holds (without its terminating NUL).
inline constexpr size_t kMaxSocketPath = 107;

std::string EncodeNamePart(std::string_view bytes);
std::optional<std::string> DecodeNamePart(std::string_view encoded);
// FNV-1a (64 bits) of the name with ASCII letters in lower case.
uint64_t FoldedNameHash(std::string_view name);

// maxLength: the longest file name that still fits beside the folder path.
std::string WindowSocketName(std::string_view title, int pid, uint64_t serial, size_t maxLength);

struct WindowSocketEntry {
  std::string titlePart;  // encoded title, or "#" and the hash
  int pid = 0;
  uint64_t serial = 0;
};
std::optional<WindowSocketEntry> ParseWindowSocketName(std::string_view fileName);
// Window titles compare as FindWindow compares them: the whole title, ASCII letters
// without regard to case.
bool WindowTitleMatches(const WindowSocketEntry& entry, std::string_view title);

// The file name of a mailslot: "\\.\mailslot\NAME" (any case) or a bare NAME. Names of
// mailslots on other machines ("\\server\mailslot\..." or "\\*\mailslot\...") have none.
std::optional<std::string> MailslotSocketName(std::string_view mailslotName, size_t maxLength);

std::string ReplySocketName(int pid, uint64_t serial);
bool IsReplySocketName(std::string_view fileName);

}  // namespace vyd::platform::winmsg
