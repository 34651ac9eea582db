#pragma once
// A handle of the test's own on a stand-in library (KelvraStandIn.cpp, DunlexStandIn.cpp),
// for its call log: it keeps the library loaded, so that the log outlives the program's
// handle.
#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace vyd::mainprogram::testing {

class StandInLog {
 public:
  explicit StandInLog(const std::filesystem::path& file) : handle_(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_) {
      log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "StandInLog"));
      clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "StandInClearLog"));
      if (clear_) clear_();
    }
  }
  ~StandInLog() {
    if (handle_) ::dlclose(handle_);
  }
  StandInLog(const StandInLog&) = delete;
  StandInLog& operator=(const StandInLog&) = delete;
  bool Ok() const { return log_ && clear_; }
  std::string Text() const { return log_ ? log_() : ""; }

 private:
  void* handle_;
  const char* (*log_)() = nullptr;
  void (*clear_)() = nullptr;
};

}  // namespace vyd::mainprogram::testing
