// The device link and parallel-port libraries bound by name, against stand-in libraries
// (full ones, one without SoftwareDownload, one without TtlRead) and the real
// libdunlex.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mainprogram/ui/shell/DeviceLinkLibrary.h"
#include "mainprogram/ui/tests/StandInLibrary.h"
#include "mainprogram/ui/shell/ParallelPortLibrary.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {
namespace {

namespace fs = std::filesystem;

// Every variant keeps the library's real file name and differs only by its subfolder, so a test
// picks one by folder; "none" stands for a path where nothing can be loaded.
const fs::path kStandIns = STANDIN_FOLDER;

// Whether the library file is loaded in this process.
bool Loaded(const fs::path& file) {
  // RTLD_NOLOAD returns a handle only for a library that is already resident and never loads one.
  // A handle it does return raises the reference count, so it is closed again at once; otherwise
  // this check itself would keep the library loaded and later checks would stay true.
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

using testing::StandInLog;

TEST(DeviceLinkLibrary, TheNineFunctionsAreBoundByName) {
  CDeviceLinkLibrary library;
  std::string error;
  ASSERT_EQ(library.Load(kStandIns / "full" / KELVRA_LIBRARY_FILE, &error), CDeviceLinkLibrary::Result::Bound) << error;
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_TRUE(library.Functions().AllBound());
  // Load also fills the program-wide table that DeviceLink() returns, with the same pointers as
  // the library object's own.
  EXPECT_EQ(DeviceLink().DeinitPort, library.Functions().DeinitPort);

  StandInLog log(kStandIns / "full" / KELVRA_LIBRARY_FILE);
  ASSERT_TRUE(log.Ok());
  const DeviceLinkFunctions& f = DeviceLink();
  int32_t port1 = 1, port2 = 0;
  uint32_t code = 0;
  uint8_t buffer[260] = {};
  EXPECT_EQ(f.InitPort(&port1, &port2, 19200, 'N', 32786), 1);
  EXPECT_EQ(f.SendCommand(162, nullptr), 1);
  EXPECT_EQ(f.GetCommand(&code, buffer), 0);
  f.ResetFirstNoConnection();
  f.SetOfflineMode(0);
  f.SetMessageTarget(nullptr);
  f.SetDebugStatus(0, 0);
  f.SoftwareDownload(nullptr);
  f.DeinitPort();
  // The log keeps the order of the calls and a blank after every name, hence the blank at the end.
  // It also shows that each pointer leads to the export of its own name: a swapped pair would pass
  // AllBound but log the wrong word.
  EXPECT_EQ(log.Text(),
            "InitPort SendCommand GetCommand ResetFirstNoConnection SetOfflineMode SetMessageTarget SetDebugStatus "
            "SoftwareDownload DeinitPort ");

  library.Free();
  EXPECT_FALSE(library.IsLoaded());
  // Free must empty the program-wide table as well, or callers would keep pointers into an
  // unmapped library.
  EXPECT_EQ(DeviceLink().InitPort, nullptr);
  EXPECT_FALSE(DeviceLink().AllBound());
}

// One object goes through three failing loads in a row, so a failed load must leave it fit for the
// next one.
TEST(DeviceLinkLibrary, WhatCannotBeBound) {
  CDeviceLinkLibrary library;
  std::string error;
  EXPECT_EQ(library.Load(kStandIns / "none" / KELVRA_LIBRARY_FILE, &error), CDeviceLinkLibrary::Result::NotLoaded);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(library.IsLoaded());
  // only an absolute path is loaded, never through the loader's search
  EXPECT_EQ(library.Load(KELVRA_LIBRARY_FILE, &error), CDeviceLinkLibrary::Result::NotLoaded);
  EXPECT_NE(error.find("absolute"), std::string::npos);

  const fs::path noDownload = kStandIns / "nodownload" / KELVRA_LIBRARY_FILE;
  // A file that loads but lacks an export has its own result, apart from NotLoaded, and the error
  // names the export.
  EXPECT_EQ(library.Load(noDownload, &error), CDeviceLinkLibrary::Result::MissingFunction);
  EXPECT_NE(error.find("SoftwareDownload"), std::string::npos);
  // it stays loaded, and the program's table stays unbound
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_TRUE(Loaded(noDownload));
  EXPECT_EQ(DeviceLink().InitPort, nullptr);
  // After MissingFunction the library is still held, so the caller has to free it; the loader
  // itself is asked whether that worked.
  library.Free();
  EXPECT_FALSE(Loaded(noDownload));
}

// Unlike the device link, this class undoes a partial bind by itself: the file is closed, the
// table is empty and Unload has nothing to do, which it reports with false.
TEST(ParallelPortLibrary, ALibraryWithoutAllEightIsNotLoaded) {
  const fs::path file = kStandIns / "nottlread" / "libdunlex.so";
  CParallelPortLibrary library;
  std::string error;
  library.Load(file, &error);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_NE(error.find("TtlRead"), std::string::npos);
  EXPECT_FALSE(Loaded(file));  // freed again
  EXPECT_EQ(library.Functions().Begin, nullptr);
  EXPECT_FALSE(library.Unload());

  library.Load(kStandIns / "none" / "libdunlex.so", &error);
  EXPECT_FALSE(library.IsLoaded());
}

TEST(ParallelPortLibrary, UnloadingDrivesTheOutputsLowStopsAndPauses) {
  const fs::path file = kStandIns / "full" / "libdunlex.so";
  // The library pauses on this clock, so the unload pause can be read from the clock's history and
  // need not be measured.
  platform::SteppedClock clock;
  clock.RunFree();
  CParallelPortLibrary library(&clock);
  library.Load(file);
  ASSERT_TRUE(library.IsLoaded());
  StandInLog log(file);
  ASSERT_TRUE(log.Ok());
  const ParallelPortFunctions& f = library.Functions();
  // The eight signatures differ, so the pointers are cast to one type to fit in a single list.
  for (const void* fn : {reinterpret_cast<const void*>(f.Begin), reinterpret_cast<const void*>(f.End),
                         reinterpret_cast<const void*>(f.SetParameter), reinterpret_cast<const void*>(f.GetDllDescription),
                         reinterpret_cast<const void*>(f.GetDllErrorCause),
                         reinterpret_cast<const void*>(f.OutputDataPin), reinterpret_cast<const void*>(f.SetParameter2),
                         reinterpret_cast<const void*>(f.TtlRead)})
    EXPECT_NE(fn, nullptr);
  f.Begin(1);

  // a second load while one is loaded does nothing
  library.Load(kStandIns / "nottlread" / "libdunlex.so");
  EXPECT_EQ(library.Functions().Begin, f.Begin);

  EXPECT_TRUE(library.Unload());
  // "Begin" comes from the test's own call; Unload adds the other two, and the outputs must go low
  // before End.
  EXPECT_EQ(log.Text(), "Begin OutputDataPin(0,0) End ");
  ASSERT_EQ(clock.History().size(), 1u);
  EXPECT_EQ(clock.History()[0].ms, kDunlexUnloadPauseMs);
  EXPECT_TRUE(clock.History()[0].pause);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.Functions().End, nullptr);
  EXPECT_FALSE(library.Unload());
}

TEST(ParallelPortLibrary, TheRealLibraryBindsAllEight) {
  platform::SteppedClock clock;
  clock.RunFree();
  CParallelPortLibrary library(&clock);
  std::string error;
  library.Load(DUNLEX_LIBRARY_PATH, &error);
  ASSERT_TRUE(library.IsLoaded()) << error;
  char text[64] = {};
  library.Functions().GetDllDescription(text, sizeof text);
  EXPECT_STREQ(text, "Fire Conditional FIGs via a TTL-Interface.");
  EXPECT_TRUE(library.Unload());
  // Unload must give back the last handle, or the file would still be resident here.
  EXPECT_FALSE(Loaded(DUNLEX_LIBRARY_PATH));
}

}  // namespace
}  // namespace vyd::mainprogram
