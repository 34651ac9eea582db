// A stand-in for the parallel-port library libdunlex.so: the eight exports, each writing
// its call into a log that the tests read through StandInLog. Built with
// DUNLEX_STANDIN_NO_TTLREAD it lacks TtlRead.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {
char g_log[4096];

void Record(const char* call) {
  const size_t used = strlen(g_log);
  const size_t n = strlen(call);
  if (used + n + 2 < sizeof g_log) {
    memcpy(g_log + used, call, n);
    g_log[used + n] = ' ';
    g_log[used + n + 1] = '\0';
  }
}
}  // namespace

#define STANDIN_API extern "C" __attribute__((visibility("default")))

STANDIN_API const char* StandInLog() { return g_log; }
STANDIN_API void StandInClearLog() { g_log[0] = '\0'; }

STANDIN_API int32_t SetParameter(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t) {
  Record("SetParameter");
  return 1;
}
STANDIN_API int32_t SetParameter2(uint32_t) {
  Record("SetParameter2");
  return 1;
}
STANDIN_API int32_t Begin(int32_t) {
  Record("Begin");
  return 1;
}
STANDIN_API int32_t End() {
  Record("End");
  return 1;
}
STANDIN_API void OutputDataPin(int32_t pin, int32_t state) {
  char call[64];
  snprintf(call, sizeof call, "OutputDataPin(%d,%d)", static_cast<int>(pin), static_cast<int>(state));
  Record(call);
}
STANDIN_API const char* GetDllDescription(char*, uint32_t) { return "stand-in"; }
STANDIN_API int32_t GetDllErrorCause(int32_t*, char*, uint32_t, int32_t*) { return 1; }
#ifndef DUNLEX_STANDIN_NO_TTLREAD
STANDIN_API uint32_t TtlRead() {
  Record("TtlRead");
  return 0;
}
#endif
