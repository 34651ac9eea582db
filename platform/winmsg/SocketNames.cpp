/*
 * Turns window titles, mailslot names and reply ids into socket file names, and reads window names
 * back. Titles and mailslot names pass through EncodeNamePart, which escapes dots, slashes and '#'
 * among others, so a dot in the finished name is a separator and a leading '#' marks a hash. Names
 * that do not fit maxLength carry FoldedNameHash instead; such a title cannot be recovered, only
 * compared by hashing the wanted title in the same way.
 */
#include "platform/winmsg/SocketNames.h"

#include <cstdio>

#include "common/StringUtil.h"

namespace vyd::platform::winmsg {
namespace {

// The dot, '%' and '#' must stay out of this set: they separate the fields, start an escape and
// mark a hash.
bool KeptAsIs(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case ' ': case '_': case '-': case '!': case '(': case ')': case '+': case ',':
    case '=': case '@': case '~': case '[': case ']': case '&': case '\'':
      return true;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Gives 17 characters, '#' and 16 hex digits with leading zeros, so equal hashes are equal as
// text.
std::string HashPart(std::string_view name) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(FoldedNameHash(name)));
  return buf;
}

// Digits only, no sign, no leading junk; fits 64 bits.
std::optional<uint64_t> ParseNumber(std::string_view s) {
  // 19 digits are at most 9999999999999999999, which is below 2^64, so the sum cannot overflow.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

std::string EncodeNamePart(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (KeptAsIs(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::optional<std::string> DecodeNamePart(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    // Both digits must be there: "%4" is rejected, while "%41" decodes to "A".
    if (i + 2 >= encoded.size()) return std::nullopt;
    int hi = HexValue(encoded[i + 1]);
    int lo = HexValue(encoded[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

uint64_t FoldedNameHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : name) {
    // Folding the case here lets "Main" and "MAIN" get the same hash, as the comparisons without
    // regard to case need.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// Title "Main", pid 12 and serial 3 give "w.Main.12.3", 11 characters; with a maxLength of 10 the
// title becomes its hash. The hashed name is not measured again, so the result can still exceed a
// very small maxLength.
std::string WindowSocketName(std::string_view title, int pid, uint64_t serial, size_t maxLength) {
  const std::string tail = "." + std::to_string(pid) + "." + std::to_string(serial);
  std::string part = EncodeNamePart(title);
  if (2 + part.size() + tail.size() > maxLength || (!part.empty() && part[0] == '#')) part = HashPart(title);
  return "w." + part + tail;
}

// Works from the right, where the last two dots enclose the pid: in "w.Main.12.3" they stand at 6
// and 9, which leaves "Main" as the title part. The shortest accepted form has 6 characters, such
// as "w..1.0" with an empty title.
std::optional<WindowSocketEntry> ParseWindowSocketName(std::string_view name) {
  if (name.size() < 6 || name.substr(0, 2) != "w.") return std::nullopt;
  size_t last = name.rfind('.');
  if (last == std::string_view::npos || last < 2) return std::nullopt;
  size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos || before < 1) return std::nullopt;
  auto serial = ParseNumber(name.substr(last + 1));
  auto pid = ParseNumber(name.substr(before + 1, last - before - 1));
  // The pid must be positive and fit an int for the cast below.
  if (!serial || !pid || *pid == 0 || *pid > 0x7FFFFFFF) return std::nullopt;
  WindowSocketEntry e;
  // "w." then the title part, which may be empty only for malformed names
  if (before < 2) return std::nullopt;
  e.titlePart = std::string(name.substr(2, before - 2));
  e.pid = static_cast<int>(*pid);
  e.serial = *serial;
  return e;
}

bool WindowTitleMatches(const WindowSocketEntry& entry, std::string_view title) {
  // A hashed entry is compared by hash alone, so the title asked for is hashed too.
  if (!entry.titlePart.empty() && entry.titlePart[0] == '#') return entry.titlePart == HashPart(title);
  auto decoded = DecodeNamePart(entry.titlePart);
  return decoded && EqualsNoCase(*decoded, title);
}

// "\\.\mailslot\jobs" and "Jobs" both give "m.JOBS". The local prefix has to be tested first,
// because it also begins with the two backslashes that mark other machines.
std::optional<std::string> MailslotSocketName(std::string_view name, size_t maxLength) {
  static constexpr std::string_view kLocalPrefix = "\\\\.\\mailslot\\";
  std::string_view rest = name;
  if (rest.size() >= kLocalPrefix.size() && EqualsNoCase(rest.substr(0, kLocalPrefix.size()), kLocalPrefix)) {
    rest.remove_prefix(kLocalPrefix.size());
  } else if (rest.substr(0, 2) == "\\\\") {
    return std::nullopt;  // another machine, or the domain
  }
  if (rest.empty()) return std::nullopt;
  std::string part = EncodeNamePart(ToUpperAscii(rest));
  // The hash may be taken of rest as given, since it ignores the case of ASCII letters.
  if (2 + part.size() > maxLength) part = HashPart(rest);
  return "m." + part;
}

std::string ReplySocketName(int pid, uint64_t serial) {
  return "p." + std::to_string(pid) + "." + std::to_string(serial);
}

// Checks only the prefix, the length and the characters, not that there are two numbers. As only
// digits and dots may follow "p.", no slash can lead out of the folder.
bool IsReplySocketName(std::string_view fileName) {
  if (fileName.size() < 5 || fileName.substr(0, 2) != "p.") return false;
  for (char c : fileName.substr(2))
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace vyd::platform::winmsg
