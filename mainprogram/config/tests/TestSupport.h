#pragma once
// Stand-ins for what the main program's records take from the program around them: the
// program settings, the protocol file, the local time zone and the clock.
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/StringUtil.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Clock.h"

namespace vyd::mainprogram::testing {

class FakeProfile : public IProgramProfile {
 public:
  int GetProfileInt(std::string_view section, std::string_view key, int def) override {
    auto it = values_.find(Key(section, key));
    return it == values_.end() ? def : std::stoi(it->second);
  }
  std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def) override {
    auto it = values_.find(Key(section, key));
    return it == values_.end() ? std::string(def) : it->second;
  }
  bool WriteProfileInt(std::string_view section, std::string_view key, int value) override {
    values_[Key(section, key)] = std::to_string(value);
    return true;
  }
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) override {
    values_[Key(section, key)] = std::string(value);
    return true;
  }
  bool Has(std::string_view section, std::string_view key) const { return values_.count(Key(section, key)) != 0; }
  std::string Get(std::string_view section, std::string_view key) const {
    auto it = values_.find(Key(section, key));
    return it == values_.end() ? std::string() : it->second;
  }

 private:
  static std::string Key(std::string_view section, std::string_view key) {
    return ToLowerAscii(section) + "/" + ToLowerAscii(key);
  }
  std::map<std::string, std::string> values_;
};

// Records what would go to the protocol file.
class RecordingProtocol : public IProtocolLog {
 public:
  struct Record {
    std::string category, source, text;
  };
  bool IsOn() override { return true; }
  void Write(std::string_view category, std::string_view source, std::string_view text) override {
    std::lock_guard<std::mutex> g(lock_);
    records_.push_back({std::string(category), std::string(source), std::string(text)});
  }
  std::vector<Record> Records() {
    std::lock_guard<std::mutex> g(lock_);
    return records_;
  }

 private:
  std::mutex lock_;
  std::vector<Record> records_;
};

// Runs a test in a time zone of its own.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Puts a clock in place as the process's clock for the life of the object.
class ClockInPlace {
 public:
  explicit ClockInPlace(int64_t unixSeconds) : clock_(0, unixSeconds * 1000) { platform::SetDefaultClock(&clock_); }
  ~ClockInPlace() { platform::SetDefaultClock(nullptr); }
  platform::ManualClock& clock() { return clock_; }
  void SetSeconds(int64_t s) { clock_.SetUnixTimeMs(s * 1000); }

 private:
  platform::ManualClock clock_;
};

// Seconds since 1970 of a UTC date and time, computed without the local time zone.
inline int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  platform::SystemTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return platform::FromUtcTime(t);
}

inline std::tm Local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace vyd::mainprogram::testing
