/*
 * Gives the main program one access point to its surroundings: settings store, program folder,
 * debug trace and shared character set. The replaceable parts are process-wide and have a fallback
 * while nothing is installed. The profile pointer and the debug switch are atomics; the two hooks
 * share one mutex and are copied out before they are called.
 */
#include "mainprogram/config/ProgramContext.h"

#include <atomic>
#include <mutex>

#include "platform/AppProfile.h"
#include "platform/Folders.h"

namespace vyd::mainprogram {

AppProgramProfile::AppProgramProfile(std::string_view program)
    : profile_(std::make_unique<platform::AppProfile>(program)) {}
AppProgramProfile::~AppProgramProfile() = default;

int AppProgramProfile::GetProfileInt(std::string_view section, std::string_view key, int def) {
  return profile_->GetProfileInt(section, key, def);
}
std::string AppProgramProfile::GetProfileString(std::string_view section, std::string_view key,
                                                std::string_view def) {
  return profile_->GetProfileString(section, key, def);
}
bool AppProgramProfile::WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return profile_->WriteProfileInt(section, key, value);
}
bool AppProgramProfile::WriteProfileString(std::string_view section, std::string_view key,
                                           std::string_view value) {
  return profile_->WriteProfileString(section, key, value);
}

namespace {

std::atomic<IProgramProfile*> g_profile{nullptr};
std::atomic<bool> g_debugSwitch{false};

// A static inside a function is built on first use, so a setter called during static
// initialisation still finds it constructed.
std::mutex& HookLock() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& DebugTraceHook() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::function<uint16_t()>& CharSetHook() {
  static std::function<uint16_t()> f;
  return f;
}

}  // namespace

// The acquire load pairs with the release store in SetProgramProfile: a thread that sees the new
// pointer also sees what was written to the object before it.
IProgramProfile& ProgramProfile() {
  if (IProgramProfile* p = g_profile.load(std::memory_order_acquire)) return *p;
  static AppProgramProfile mavrok("Mavrok");
  return mavrok;
}

void SetProgramProfile(IProgramProfile* profile) { g_profile.store(profile, std::memory_order_release); }

// "/a/b" becomes "/a/b/", "/a/b/" stays as it is, and an empty folder becomes "/".
std::string ProgramFolder() {
  std::string folder = platform::StationFolder().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool IsDebugSwitchOn() { return g_debugSwitch.load(); }
void SetDebugSwitch(bool on) { g_debugSwitch.store(on); }

void SetDebugTrace(std::function<void(const std::string&)> trace) {
  std::lock_guard<std::mutex> g(HookLock());
  DebugTraceHook() = std::move(trace);
}

void TraceDebug(const std::string& text) {
  if (!IsDebugSwitchOn()) return;
  std::function<void(const std::string&)> trace;
  {
    // Only the copy is made under the lock, so a trace that itself calls TraceDebug or
    // SetDebugTrace does not lock this non-recursive mutex twice.
    std::lock_guard<std::mutex> g(HookLock());
    trace = DebugTraceHook();
  }
  if (trace) trace(text);
}

uint16_t SharedCharSet() {
  std::function<uint16_t()> reader;
  {
    std::lock_guard<std::mutex> g(HookLock());
    reader = CharSetHook();
  }
  return reader ? reader() : 0;
}

void SetSharedCharSetReader(std::function<uint16_t()> reader) {
  std::lock_guard<std::mutex> g(HookLock());
  CharSetHook() = std::move(reader);
}

}  // namespace vyd::mainprogram
