#pragma once
// The parallel-port I/O library Dunlex (libdunlex.so, parport/Dunlex.h) as the main
// program binds it: loaded only when TTL inputs or outputs are configured (the settings
// FIG/FigI or FIG/FigO, at start-up or later from the settings dialogs), its eight
// functions Begin, End, SetParameter, GetDllDescription, GetDllErrorCause, OutputDataPin,
// SetParameter2 and TtlRead bound by name. The library counts as loaded only when all
// eight are bound: a file that lacks one is freed again, so that no part of the program
// ever calls a function that is not there.
//
// Unloading drives all outputs low (OutputDataPin(0, 0)), stops the input polling thread
// (End) and pauses 800 ms, so that the thread has finished before the library goes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "mainprogram/config/MavrokApp.h"
#include "parport/Dunlex.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

// The Windows name that the program's settings code passes, and the file that stands for
// it in the installation's library folder.
inline constexpr const char* kDunlexWindowsName = "Dunlex.Dll";
inline constexpr uint32_t kDunlexUnloadPauseMs = 800;

// The bound functions; all null while the library is not loaded.
struct ParallelPortFunctions {
  DunlexBeginFn Begin = nullptr;
  DunlexEndFn End = nullptr;
  DunlexSetParameterFn SetParameter = nullptr;
  DunlexGetDllDescriptionFn GetDllDescription = nullptr;
  DunlexGetDllErrorCauseFn GetDllErrorCause = nullptr;
  DunlexOutputDataPinFn OutputDataPin = nullptr;
  DunlexSetParameter2Fn SetParameter2 = nullptr;
  DunlexTtlReadFn TtlRead = nullptr;
};

// The library as the document calls it (IDunlex): the bound functions, 0 (nothing) while
// the library is not loaded.
class CParallelPortLibrary : public IDunlex {
 public:
  // The pause of Unload goes through the clock (the process's clock when none is given).
  explicit CParallelPortLibrary(platform::Clock* clock = nullptr) : clock_(clock) {}
  // Unloads a library still loaded.
  ~CParallelPortLibrary() override;
  CParallelPortLibrary(const CParallelPortLibrary&) = delete;
  CParallelPortLibrary& operator=(const CParallelPortLibrary&) = delete;

  // Nothing while a library is loaded. Else loads the file (an absolute path) and binds
  // the eight functions; a file that cannot be loaded, or lacks one of them, leaves the
  // library unloaded (error says why). Callers ask IsLoaded afterwards.
  void Load(const std::filesystem::path& file, std::string* error = nullptr);
  bool IsLoaded() const { return handle_ != nullptr; }
  // FALSE when nothing was loaded; else OutputDataPin(0, 0), End(), the pause, the
  // library freed, TRUE.
  bool Unload();
  // Valid while the library is loaded.
  const ParallelPortFunctions& Functions() const { return functions_; }

  int32_t Begin(int32_t outputsOnly) override;
  int32_t End() override;
  int32_t SetParameter(uint32_t window, uint32_t portBase, int32_t firstCommandId, int32_t mode, uint32_t first,
                       uint32_t second, uint32_t third, int32_t debug) override;
  // Always while loaded: a library without it is not loaded.
  bool HasSetParameter2() override { return functions_.SetParameter2 != nullptr; }
  int32_t SetParameter2(uint32_t message) override;
  void OutputDataPin(int32_t pin, int32_t value) override;
  uint32_t TtlRead() override;

 private:
  platform::Clock* clock_;
  void* handle_ = nullptr;
  ParallelPortFunctions functions_;
};

}  // namespace vyd::mainprogram
