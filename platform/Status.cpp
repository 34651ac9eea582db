/*
 * Keeps one optional error text per thread, so a failure set on one thread is never seen by
 * another.
 */
#include "platform/Status.h"

namespace vyd::platform {
namespace {
thread_local std::optional<ErrorInfo> t_error;
}

void SetErrorInfo(std::string_view description, std::string_view source) {
  t_error = ErrorInfo{std::string(description), std::string(source)};
}

void ClearErrorInfo() { t_error.reset(); }

std::optional<ErrorInfo> GetErrorInfo() {
  std::optional<ErrorInfo> e = std::move(t_error);
  // A moved-from optional still holds a value, so the slot has to be emptied explicitly.
  t_error.reset();
  return e;
}

HRESULT Error(std::string_view description, HRESULT hr) {
  SetErrorInfo(description);
  return hr;
}

}  // namespace vyd::platform
