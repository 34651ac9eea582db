#pragma once
// The wait box of the main program (dialog 188 "Please Wait"): a modeless box with an
// animation, a text and a progress bar that runs for a given number of seconds while the
// program waits for the device or the command handler. The main frame shows it while it
// closes the program (string 7027, 10 s, no Cancel), the document while it waits for
// answers (strings 32830, 7011 and others, with Cancel reporting to its view).
//
// Show(parameter, seconds, stringId, unit, hideCancel) closes a box that is shown, shows
// it anew with the text of the string formatted with (seconds, unit), the bar from 0 to
// seconds and the clip playing, and starts timer 1901 (1 s), which moves the bar one
// second on until the limit. Cancel sends the cancel message (none unless the owner sets
// one) with the parameter as wParam to the active view of the box's frame, then closes
// the box.
#include <QTimer>

#include <string>

#include "platform/ui/Dialog.h"
#include "platform/winmsg/Messages.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vyd::mainprogram {

class CAnimateCtrl;
class IFrameWindow;

inline constexpr int IDD_WAIT_ANIMATION = 188;
inline constexpr int IDC_WAIT_ANIMATE = 1189;
inline constexpr int IDC_WAIT_PROGRESS = 1190;
inline constexpr int IDC_WAIT_TEXT = 1191;
inline constexpr platform::UINT_PTR kWaitTimerId = 1901;

class CWaitAnimationDlg : public platform::Dialog {
 public:
  // The box belongs to the frame (none: to no window), which keeps it above itself; a
  // disabled frame leaves it working.
  explicit CWaitAnimationDlg(IFrameWindow* frame = nullptr);
  ~CWaitAnimationDlg() override;

  void SetCancelMessage(platform::UINT message) { cancelMessage_ = message; }
  void Show(platform::WPARAM parameter, int seconds, int stringId, const std::string& unit, bool hideCancel);
  // The same with the text itself (its %d takes the seconds, its %s the unit).
  void ShowText(platform::WPARAM parameter, int seconds, const std::string& format, const std::string& unit,
                bool hideCancel);
  // Nothing when the box is not open.
  void Close();
  bool IsOpen() const { return IsRunning(); }

  // WM_TIMER of the box (the timer calls it every second).
  void OnTimer(platform::UINT_PTR id);

  int Elapsed() const { return elapsed_; }
  int Limit() const { return limit_; }
  CAnimateCtrl* Animation() const { return animation_; }
  QProgressBar* ProgressBar() const { return progress_; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;

 private:
  void OnCancelButton();

  IFrameWindow* frame_;
  platform::UINT cancelMessage_ = 0;
  platform::WPARAM parameter_ = 0;
  int elapsed_ = 0;
  int limit_ = 0;
  QTimer timer_;
  CAnimateCtrl* animation_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace vyd::mainprogram
