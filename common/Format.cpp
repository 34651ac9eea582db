/*
 * Formats printf-style text in two stages: the format string is rewritten to C library forms, then
 * vsnprintf fills it in. Format only wraps its arguments in a va_list and hands them to FormatV,
 * which calls TranslateFormat on every use.
 */
#include "common/Format.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <vector>

namespace vyd {

// Walks each conversion in its fixed order: flags, width, precision, length prefix, letter.
// "%08I64X" becomes "%08llX", and "%I32u" becomes "%u" since int has 32 bits. A null format gives
// an empty text.
std::string TranslateFormat(const char* format) {
  std::string out;
  if (!format) return out;
  out.reserve(std::strlen(format) + 8);
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    out += *p++;
    // Both percent signs are copied together, so the second cannot start a conversion.
    if (*p == '%') {
      out += *p++;
      continue;
    }
    // flags, width, precision
    while (*p && std::strchr("-+ #0", *p)) out += *p++;
    while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*')) out += *p++;
    if (*p == '.') {
      out += *p++;
      while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*')) out += *p++;
    }
    // Microsoft length prefixes
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'I' && std::strchr("diouxX", p[1])) {
      out += "z";  // pointer-sized
      p += 1;
    } else {
      while (*p && std::strchr("hlLqjzt", *p)) out += *p++;
    }
    if (*p == 'S') {
      // wide text in the original; our texts are narrow throughout
      out += 's';
      ++p;
    } else if (*p == 'C') {
      out += 'c';
      ++p;
    } else if (*p) {
      out += *p++;
    }
  }
  return out;
}

std::string FormatV(const char* format, va_list args) {
  if (!format) return {};
  const std::string fmt = TranslateFormat(format);
  va_list copy;
  // A va_list can be walked only once: the first attempt uses the copy, leaving args for the
  // second.
  va_copy(copy, args);
  char small[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(small, sizeof small, fmt.c_str(), copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the closing NUL, so 255 characters still fit the 256-byte buffer and 256 need the
  // larger one.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt.c_str(), args);
#pragma GCC diagnostic pop
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatV(format, args);
  va_end(args);
  return s;
}

}  // namespace vyd
