#pragma once
// printf-style formatting into std::string.
//
// The texts of the station are produced with printf semantics. Besides the C forms, the
// Microsoft length prefixes that our formats use are accepted: %I64d, %I64u, %I64x,
// %I64X (64-bit), %I32d and friends (32-bit), and %S given narrow text (treated as %s).
#include <cstdarg>
#include <string>

namespace vyd {

// Not checked by the compiler: the Microsoft forms would read as glibc's 'I' flag.
std::string Format(const char* format, ...);
std::string FormatV(const char* format, va_list args);

// The format text with the Microsoft forms rewritten to the C library's.
std::string TranslateFormat(const char* format);

}  // namespace vyd
