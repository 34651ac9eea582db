#pragma once
// Results of component methods, as the interfaces of the station report them: a status
// (S_OK, or a failure code) and, after a failure, an error text that the caller reads
// on the same thread, in place of the COM error information.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyd::platform {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// The server of an object could not be reached or started.
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// The error information of the calling thread: set by a failing method, read (and
// cleared) by its caller. A new SetErrorInfo replaces the old one.
void SetErrorInfo(std::string_view description, std::string_view source = {});
void ClearErrorInfo();
struct ErrorInfo {
  std::string description;
  std::string source;
};
std::optional<ErrorInfo> GetErrorInfo();

// Sets the error information and returns E_FAIL, for "return Error(...)" in methods.
HRESULT Error(std::string_view description, HRESULT hr = E_FAIL);

}  // namespace vyd::platform
