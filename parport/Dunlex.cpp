// The exports of libdunlex.so: each one hands its call to the library's one state object,
// which is made when the library is loaded and goes (stopping a running polling thread and
// closing the port) when it is unloaded.
#include "parport/Dunlex.h"

#include <algorithm>
#include <cstring>

#include "parport/DunlexLibrary.h"
#include "parport/DunlexTesting.h"

namespace {

vyd::parport::DunlexLibrary& App() {
  static vyd::parport::DunlexLibrary app;
  return app;
}

// Made at load, so that the state is there before the first call.
[[maybe_unused]] const bool g_made = (App(), true);

const char* CopyText(const char* text, char* out, uint32_t size) {
  if (!out || size == 0) return text;
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
  return out;
}

}  // namespace

extern "C" {

int32_t SetParameter(uint32_t window, uint32_t portBase, int32_t commandBase, int32_t mode, uint32_t word5,
                     uint32_t word6, uint32_t word7, int32_t debug) {
  return App().SetParameter(window, portBase, commandBase, mode, word5, word6, word7, debug);
}

int32_t SetParameter2(uint32_t pinMessage) { return App().SetParameter2(pinMessage); }

int32_t Begin(int32_t initOnly) { return App().Begin(initOnly); }

int32_t End(void) { return App().End(); }

void OutputDataPin(int32_t pin, int32_t state) { App().OutputDataPin(pin, state); }

uint32_t TtlRead(void) { return App().TtlRead(); }

const char* GetDllDescription(char* text, uint32_t size) {
  return CopyText(vyd::parport::kDescription, text, size);
}

int32_t GetDllErrorCause(int32_t* errorState, char* text, uint32_t textSize, int32_t* errorCode) {
  if (errorState) *errorState = App().ErrorState();
  CopyText(App().ErrorText(), text, textSize);
  if (errorCode) *errorCode = 0;
  return 1;
}

int32_t DunlexInstallTestHooks(vyd::parport::PortBackend* backend, vyd::parport::PortBackend* direct,
                               vyd::parport::Pacer* pacer, uint32_t stopWaitMs) {
  return App().InstallHooks(backend, direct, pacer, stopWaitMs) ? 1 : 0;
}

}  // extern "C"
