/*
 * Wraps one binary stdio handle so that a file's bytes are read unchanged; Open first drops the
 * file held before, and a failed Open leaves the object closed.
 */
#include "download/FileReader.h"

#include <system_error>
#include <filesystem>

namespace vyd::download {

bool CFileReader::Open(const std::string& path) {
  Close();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  const auto size = std::filesystem::file_size(path, ec);
  // When the size query fails, the file stays open with length 0.
  length_ = ec ? 0 : static_cast<int64_t>(size);
  return true;
}

void CFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  length_ = 0;
}

size_t CFileReader::Read(uint8_t* buffer, size_t count) {
  if (!file_ || count == 0) return 0;
  return std::fread(buffer, 1, count, file_);
}

bool CFileReader::CanOpen(const std::string& path) {
  CFileReader f;
  return f.Open(path);
}

}  // namespace vyd::download
