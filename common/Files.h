#pragma once
// File helpers: whole-file reading, atomic replacement, case-insensitive lookup and the
// check of names that arrive from outside.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vyd {

// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with the given content: the bytes go into a temporary file beside
// it, which is flushed to disk and renamed over the old one. On any failure the old
// file stays whole and the temporary file is removed; error (when given) says why.
bool AtomicReplaceFile(const std::filesystem::path& path, std::string_view content,
                       std::string* error = nullptr);

// The entry of dir whose name equals name without regard to ASCII case (an exact match
// first), or nullopt.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& dir,
                                                    std::string_view name);

// A name that arrives from outside (a peer, the ensemble provider, a file) may become a
// file name only when it is not empty, holds no path separator ('/' or '\') and no NUL,
// and is not "." or "..".
bool IsSafeFileName(std::string_view name);

}  // namespace vyd
