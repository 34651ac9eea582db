#pragma once
// A software file opened for reading, as the download procedures read it: its length,
// and reads of up to n bytes in file order.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vyd::download {

class CFileReader {
 public:
  CFileReader() = default;
  ~CFileReader() { Close(); }
  CFileReader(const CFileReader&) = delete;
  CFileReader& operator=(const CFileReader&) = delete;

  // Opens the file for reading; false when it cannot be opened (or is no regular file).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The file's length in bytes.
  int64_t Length() const { return length_; }
  // Up to count bytes; 0 at the end of the file.
  size_t Read(uint8_t* buffer, size_t count);

  // Whether the file can be opened for reading.
  static bool CanOpen(const std::string& path);

 private:
  std::FILE* file_ = nullptr;
  int64_t length_ = 0;
};

}  // namespace vyd::download
