/*
 * Translates between LF in memory and CR LF on disk, for whole files and line by line. Whole-file
 * functions go through ReadWholeFile and AtomicReplaceFile; the reader and writer classes each own
 * one stdio handle. Files are opened in binary mode, so the code here does all line-end work
 * itself.
 */
#include "common/TextFile.h"

#include "common/Files.h"

namespace vyd {

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    // A CR already before the LF is not noticed: "\r\n" becomes "\r\r\n", so texts should come
    // with bare LF ends.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string FromCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the CR directly before an LF is dropped: "\r\r\n" becomes "\r\n".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  auto content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  return FromCrLf(*content);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    size_t len = end - start;
    // A CR counts as part of the line end only when an LF follows, so "a\r\nb\r" gives "a" and
    // "b\r".
    if (len > 0 && text[start + len - 1] == '\r' && nl != std::string_view::npos) --len;
    lines.emplace_back(text.substr(start, len));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path) {
  auto content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  return SplitLines(*content);
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view text,
                   std::string* error) {
  return AtomicReplaceFile(path, ToCrLf(text), error);
}

bool AppendTextFile(const std::filesystem::path& path, std::string_view text) {
  TextFileWriter w;
  if (!w.Open(path, true)) return false;
  bool ok = w.WriteString(text);
  // Close comes first so that it runs even after a failed write; its result also shows errors met
  // when buffered bytes are flushed.
  return w.Close() && ok;
}

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::filesystem::path& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool TextFileReader::ReadString(std::string& line) {
  line.clear();
  if (!file_) return false;
  // An int keeps EOF apart from the byte 0xFF.
  int c;
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += static_cast<char>(c);
  }
  // Tells a last line without an end, which counts, from the end of the file. An empty line has
  // already returned true at its LF.
  return any;
}

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const std::filesystem::path& path, bool append) {
  // Closes a file still open from an earlier Open; the result of that close is dropped, so call
  // Close first when it matters.
  Close();
  file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  return file_ != nullptr;
}

bool TextFileWriter::WriteString(std::string_view text) {
  if (!file_) return false;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return std::fwrite(out.data(), 1, out.size(), file_) == out.size();
}

bool TextFileWriter::Close() {
  // Closing twice, or without an open file, counts as success, which lets the destructor call this
  // after an explicit Close.
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

}  // namespace vyd
