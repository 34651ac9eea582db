/*
 * Opens a shared library at run time, looks its functions up by name and passes calls on through
 * the resulting table of pointers. Load fills a local table first and takes it over only when it
 * is complete, so handle_ and functions_ are set together and cleared together. The forwarding
 * methods rely on this and test just their own pointer.
 */
#include "mainprogram/ui/shell/ParallelPortLibrary.h"

#include <dlfcn.h>

#include "platform/Clock.h"

namespace vyd::mainprogram {
namespace {

template <class Fn>
void Bind(void* handle, const char* name, Fn& out, std::string& firstMissing) {
  // Only the first missing name is kept: a file without End and TtlRead is reported for End.
  void* symbol = ::dlsym(handle, name);
  out = reinterpret_cast<Fn>(symbol);
  if (!symbol && firstMissing.empty()) firstMissing = name;
}

}  // namespace

// the polling thread must have ended before the library goes
CParallelPortLibrary::~CParallelPortLibrary() { Unload(); }

void CParallelPortLibrary::Load(const std::filesystem::path& file, std::string* error) {
  if (handle_) return;
  // A bare file name would make dlopen search the loader's own directories.
  if (!file.is_absolute()) {
    if (error) *error = "not an absolute path: " + file.string();
    return;
  }
  ::dlerror();
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
  // general names such as Begin and End out of other libraries' symbol lookup.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Read once into a variable, because dlerror clears its message when called.
    const char* why = ::dlerror();
    if (error) *error = why ? why : "cannot load " + file.string();
    return;
  }
  ParallelPortFunctions f;
  std::string missing;
  Bind(handle, "Begin", f.Begin, missing);
  Bind(handle, "End", f.End, missing);
  Bind(handle, "SetParameter", f.SetParameter, missing);
  Bind(handle, "GetDllDescription", f.GetDllDescription, missing);
  Bind(handle, "GetDllErrorCause", f.GetDllErrorCause, missing);
  Bind(handle, "OutputDataPin", f.OutputDataPin, missing);
  Bind(handle, "SetParameter2", f.SetParameter2, missing);
  Bind(handle, "TtlRead", f.TtlRead, missing);
  if (!missing.empty()) {
    ::dlclose(handle);
    if (error) *error = file.string() + " has no function " + missing;
    return;
  }
  handle_ = handle;
  functions_ = f;
}

bool CParallelPortLibrary::Unload() {
  if (!handle_) return false;
  // No null checks are needed, since a set handle_ means that all the functions are bound.
  functions_.OutputDataPin(0, 0);
  functions_.End();
  (clock_ ? *clock_ : platform::DefaultClock()).Sleep(kDunlexUnloadPauseMs);
  // The pointers are cleared before the code behind them is unmapped.
  functions_ = ParallelPortFunctions{};
  ::dlclose(handle_);
  handle_ = nullptr;
  return true;
}

// A 0 can also come from the library itself, so it does not prove that nothing is loaded.
int32_t CParallelPortLibrary::Begin(int32_t outputsOnly) { return functions_.Begin ? functions_.Begin(outputsOnly) : 0; }

int32_t CParallelPortLibrary::End() { return functions_.End ? functions_.End() : 0; }

int32_t CParallelPortLibrary::SetParameter(uint32_t window, uint32_t portBase, int32_t firstCommandId, int32_t mode,
                                           uint32_t first, uint32_t second, uint32_t third, int32_t debug) {
  return functions_.SetParameter
             ? functions_.SetParameter(window, portBase, firstCommandId, mode, first, second, third, debug)
             : 0;
}

int32_t CParallelPortLibrary::SetParameter2(uint32_t message) {
  return functions_.SetParameter2 ? functions_.SetParameter2(message) : 0;
}

void CParallelPortLibrary::OutputDataPin(int32_t pin, int32_t value) {
  if (functions_.OutputDataPin) functions_.OutputDataPin(pin, value);
}

uint32_t CParallelPortLibrary::TtlRead() { return functions_.TtlRead ? functions_.TtlRead() : 0; }

}  // namespace vyd::mainprogram
