#pragma once
// What the configuration document and the scheduler take from the main program's
// application object: the main window (the endpoint "Mavrok" that other programs and the
// worker threads send their commands to), the recent-file lists, and the parallel-port
// library libdunlex.so, which the application object loads from the installation's
// library folder and binds by name. The program's application object implements it; tests
// use a stand-in.
#include <cstdint>
#include <string>

#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

// The parallel-port library's functions, bound while it is loaded (parport/Dunlex.h says
// what each does). The window argument of SetParameter is the value DunlexWindowValue
// gives for a window of this process.
class IDunlex {
 public:
  virtual ~IDunlex() = default;
  virtual int32_t Begin(int32_t outputsOnly) = 0;
  virtual int32_t End() = 0;
  virtual int32_t SetParameter(uint32_t window, uint32_t portBase, int32_t firstCommandId, int32_t mode,
                               uint32_t first, uint32_t second, uint32_t third, int32_t debug) = 0;
  // Whether the library exports SetParameter2.
  virtual bool HasSetParameter2() = 0;
  virtual int32_t SetParameter2(uint32_t message) = 0;
  virtual void OutputDataPin(int32_t pin, int32_t value) = 0;
  virtual uint32_t TtlRead() = 0;
};

// The recent-file lists of AddToRecentFileList.
enum RecentFileKind : int {
  kRecentConfiguration = 0,
  kRecentScheduler = 1,
};

class IMavrokApp {
 public:
  virtual ~IMavrokApp() = default;
  // The main window; a null handle before it exists.
  virtual platform::WindowHandle GetMainFrameHwnd() = 0;
  virtual void AddToRecentFileList(const std::string& path, int kind) = 0;

  // Loads the library of that file name and binds its functions; TRUE when it is loaded.
  virtual bool LoadDunlex(const std::string& fileName) = 0;
  virtual bool IsDunlexLoaded() = 0;
  // All data pins low, End, the pause of the library's end, then the library goes.
  virtual void UnloadDunlex() = 0;
  // The bound functions while the library is loaded, else nullptr.
  virtual IDunlex* Dunlex() = 0;
};

}  // namespace vyd::mainprogram
