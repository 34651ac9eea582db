// A stand-in for the device link library libkelvra.so: the nine exports, each writing its
// name into a call log that the tests read through StandInLog (the test keeps the library
// loaded with a handle of its own, so that the log outlives the program's handle). Built
// with KELVRA_STANDIN_NO_DOWNLOAD it lacks SoftwareDownload.
#include <stdint.h>
#include <string.h>

namespace {
char g_log[4096];

int32_t Record(const char* name) {
  const size_t used = strlen(g_log);
  const size_t n = strlen(name);
  if (used + n + 2 < sizeof g_log) {
    memcpy(g_log + used, name, n);
    g_log[used + n] = ' ';
    g_log[used + n + 1] = '\0';
  }
  return 1;
}
}  // namespace

#define STANDIN_API extern "C" __attribute__((visibility("default")))

STANDIN_API const char* StandInLog() { return g_log; }
STANDIN_API void StandInClearLog() { g_log[0] = '\0'; }

STANDIN_API int32_t InitPort(int32_t*, int32_t*, uint32_t, char, uint32_t) { return Record("InitPort"); }
STANDIN_API int32_t DeinitPort() { return Record("DeinitPort"); }
STANDIN_API int32_t SendCommand(uint32_t, const void*) { return Record("SendCommand"); }
STANDIN_API int32_t GetCommand(uint32_t*, uint8_t*) {
  Record("GetCommand");
  return 0;
}
STANDIN_API int32_t ResetFirstNoConnection() { return Record("ResetFirstNoConnection"); }
STANDIN_API int32_t SetOfflineMode(int32_t) { return Record("SetOfflineMode"); }
STANDIN_API int32_t SetMessageTarget(const void*) { return Record("SetMessageTarget"); }
STANDIN_API int32_t SetDebugStatus(int32_t, int32_t) { return Record("SetDebugStatus"); }
#ifndef KELVRA_STANDIN_NO_DOWNLOAD
STANDIN_API int32_t SoftwareDownload(const void*) { return Record("SoftwareDownload"); }
#endif
