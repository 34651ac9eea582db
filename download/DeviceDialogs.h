#pragma once
// The dialogs that the serial interface and the device object show, as they see them:
// the port settings (dialog 130 "RS232 Parameter"), the login (dialog 162 "KORVA Login")
// and the wait window (dialog 164). The program gives the Qt dialogs
// (QtDeviceDialogs.h); tests give scripted answers.
#include <memory>
#include <string>
#include <string_view>

namespace vyd::download {

// The window that owns a dialog, as the program's windows know it (null: none).
struct UiOwner {
  void* window = nullptr;
};

// What the port settings dialog shows and gives back.
struct PortSettingsValues {
  std::string port = "COM1";
  std::string baud = "19200";
  int dataBits = 8;            // 7 or 8
  char parity = 'N';           // 'N', 'E' or 'O'
  std::string stopBits = "1";  // "1", "1.5" or "2"
};

// A modeless box with one line of text, shown while the program waits for the device.
class CWaitWindow {
 public:
  virtual ~CWaitWindow() = default;
  virtual void Show(std::string_view text) = 0;
  virtual void Hide() = 0;
};

class CDeviceDialogs {
 public:
  virtual ~CDeviceDialogs() = default;
  // Runs the port settings dialog with the values; true on OK, with the values the
  // operator chose.
  virtual bool EditPortSettings(PortSettingsValues& values) = 0;
  // Runs the login dialog; true on OK, with the password typed.
  virtual bool RunLogin(UiOwner owner, std::string& password) = 0;
  // A wait window owned by the window (hidden until shown).
  virtual std::unique_ptr<CWaitWindow> CreateWaitWindow(UiOwner owner) = 0;
};

}  // namespace vyd::download
