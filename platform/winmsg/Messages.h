#pragma once
// The window messages that the station's programs exchange, with their Win32 numbers,
// and the message as a handler sees it.
#include <cstdint>
#include <string>

namespace vyd::platform {

using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;
using UINT_PTR = uint64_t;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Requests of the platform itself to the program that owns a window (posted by
// EnableWindow, ShowWindow and SetWindowTopmost); the owner's handlers apply them to
// its real window. They lie at the top of the application range.
inline constexpr UINT WM_VYD_ENABLEWINDOW = 0xBF00;   // wParam: 1 enable, 0 disable
inline constexpr UINT WM_VYD_SHOWWINDOW = 0xBF01;     // wParam: an SW_ command
inline constexpr UINT WM_VYD_SETTOPMOST = 0xBF02;     // wParam: 1 topmost, 0 not
// A picture of the window for tests and demonstrations (sent; platform/ui/WindowPicture.h):
// wParam is the picture's number; the result is 1 when it was drawn.
inline constexpr UINT WM_VYD_PICTURE = 0xBF03;
// A request of the remote driver (platform/ui/RemoteDriver.h), sent with the request's
// text as the data: an operator's action on a window of the program, or a read of what
// it shows. The result is 1 when it was done, 0 when not; the answer's text says what was
// read, or why not.
inline constexpr UINT WM_VYD_DRIVE = 0xBF04;

// Show commands (ShowWindow and the start of a program).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

inline constexpr uint16_t LOWORD(uint64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t HIWORD(uint64_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr WPARAM MAKEWPARAM(uint16_t low, uint16_t high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// One message as it reaches a window's handler. For WM_COPYDATA, lParam carries the
// data word (dwData of COPYDATASTRUCT) and data the bytes of the block (cbData bytes);
// wParam is what the sender passed (by custom the sender's window, here 0 or an id).
struct Message {
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::string data;
  // true for a message sent with SendMessage (the sender waits for the result)
  bool sent = false;
  // the process that sent or posted it (this process for local messages)
  int senderPid = 0;
};

}  // namespace vyd::platform
