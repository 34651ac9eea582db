#pragma once
// Text files as the original programs wrote them: lines end with CR LF on disk; reading
// accepts CR LF or LF. Content stays byte strings (Windows-1252 or DAB character sets).
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd {

// Every "\n" of the text becomes "\r\n", exactly as a text-mode stdio file writes it.
std::string ToCrLf(std::string_view text);
// Every "\r\n" of the text becomes "\n", as a text-mode stdio read gives it; a lone
// "\r" stays.
std::string FromCrLf(std::string_view text);
// The lines of a text, without their ends; a last line without an end counts, a final
// line end does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// The whole file as one text read in text mode (CR LF becomes LF), or nullopt when it
// cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);
// The lines of a file, or nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path);
// Writes the text (lines ended by "\n") with CR LF ends, replacing the file atomically.
bool WriteTextFile(const std::filesystem::path& path, std::string_view text,
                   std::string* error = nullptr);
// Appends the text with CR LF ends (for logs); creates the file when it is missing.
bool AppendTextFile(const std::filesystem::path& path, std::string_view text);

// Line-by-line reader in the manner of a stdio text file: ReadString gives one line
// without its end and returns false once nothing is left.
class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  bool ReadString(std::string& line);

 private:
  std::FILE* file_ = nullptr;
};

// Streaming writer: WriteString turns "\n" into "\r\n".
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool Open(const std::filesystem::path& path, bool append = false);
  bool WriteString(std::string_view text);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vyd
