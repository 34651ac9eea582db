#pragma once
// The message boxes of the programs: one call with the text, the caption, the buttons and
// the icon, answered with the button chosen, as MessageBox and AfxMessageBox answer.
// Where the box appears depends on the service in place: Qt message boxes in programs
// with a display (platform/ui/QtMessageService.h), a scripted answerer in tests
// (ScriptedMessageService.h), the log in servers without a display
// (LoggingMessageService.h, also the service when none has been put in place).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {

// Buttons (the low four bits of the type).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons.
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// Default button.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality and placement.
inline constexpr uint32_t MB_APPLMODAL = 0x0000;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// The buttons' answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
  std::string text;     // the text as the program has it (Windows-1252)
  std::string caption;  // the title of the box
  uint32_t type = MB_OK;
};

// The buttons of a type, left to right, and the one that is the default.
std::vector<int> ButtonsOf(uint32_t type);
int DefaultButtonOf(uint32_t type);
// The answer of a box that is closed without a button: Cancel where there is one, else
// OK for a box with only OK; 0 where the box cannot be closed so (Yes/No, Abort/Retry/
// Ignore).
int CloseAnswerOf(uint32_t type);
// The name of a button answer ("OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No").
const char* ButtonName(int id);

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the box and returns the button chosen.
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// Puts a service in place for the whole process (nullptr: the logging service). The
// caller keeps it alive while it is in place.
void SetMessageService(MessageService* service);
MessageService& CurrentMessageService();

// The caption of AfxMessageBox: the program's name.
void SetApplicationTitle(std::string_view title);
std::string ApplicationTitle();

int MessageBox(std::string_view text, std::string_view caption, uint32_t type = MB_OK);
// With the program's name as caption; or, when the program has its own (the application
// object's DoMessageBox, which decides caption and icon of the framework's boxes), through
// that. helpId is the box's help context (0: none).
int AfxMessageBox(std::string_view text, uint32_t type = MB_OK, uint32_t helpId = 0);

using AfxMessageBoxHandler = std::function<int(std::string_view text, uint32_t type, uint32_t helpId)>;
// Puts the program's own handling of AfxMessageBox in place (empty: the plain one).
void SetAfxMessageBoxHandler(AfxMessageBoxHandler handler);

// Puts the arguments in place of %1 .. %9 (the form of the string resources); a %n
// without an argument, and every other %, stays as it is.
std::string FormatString(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace vyd::platform
