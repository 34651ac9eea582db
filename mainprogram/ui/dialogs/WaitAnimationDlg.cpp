/*
 * Shows a modeless wait box whose bar counts seconds, and tells the frame's active view when the
 * operator cancels. Show only looks up the string and hands it to ShowText, which ends a running
 * box, creates the controls anew, sets text, limit and clip, and starts the timer. Each tick goes
 * through OnTimer to the bar. Reaching the limit closes nothing, so the owner has to call Close.
 * The Cancel button sends its message first and then takes the same Close.
 */
#include "mainprogram/ui/dialogs/WaitAnimationDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include "common/Format.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/controls/AnimateCtrl.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::mainprogram {
namespace {

// The texts break their lines with CR, LF or both, as a static control shows them.
std::string LinesOf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // CR LF counts as one break: "a\r\nb" gives two lines, while "a\r\rb" gives three.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// A window of its own that the frame only keeps below it: the frame is disabled while the
// document waits at start-up, and the box's Cancel must work then.
CWaitAnimationDlg::CWaitAnimationDlg(IFrameWindow* frame)
    : Dialog({IDD_WAIT_ANIMATION, "Please Wait", 196, 161}, nullptr), frame_(frame) {
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kWaitTimerId); });
  MapCommand(platform::IDCANCEL, [this] { OnCancelButton(); });
}

CWaitAnimationDlg::~CWaitAnimationDlg() { timer_.stop(); }

void CWaitAnimationDlg::CreateControls(platform::DialogBuilder& b) {
  animation_ = new CAnimateCtrl(this);
  b.Control(animation_, IDC_WAIT_ANIMATE, 18, 8, 160, 42);
  b.Text("please wait a moment", 10, 56, 176, 40, platform::SS_CENTER, IDC_WAIT_TEXT);
  b.Text("Approximate duration:", 10, 101, 176, 8);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  b.Control(progress_, IDC_WAIT_PROGRESS, 10, 111, 176, 12);
  b.PushButton(platform::IDCANCEL, "Cancel", 73, 138, 50, 14);
}

void CWaitAnimationDlg::Show(platform::WPARAM parameter, int seconds, int stringId, const std::string& unit,
                             bool hideCancel) {
  // An id without a string gives an empty format, and ShowText then keeps the text that
  // CreateControls put there.
  ShowText(parameter, seconds, LoadMavrokString(stringId).value_or(""), unit, hideCancel);
}

void CWaitAnimationDlg::ShowText(platform::WPARAM parameter, int seconds, const std::string& format,
                                 const std::string& unit, bool hideCancel) {
  Close();
  Create();
  QWidget* owner = frame_ ? frame_->Widget() : nullptr;
  // A widget has a windowHandle only once its native window exists, so this has to follow Create.
  if (owner && owner->windowHandle() && windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
  const std::string text = LinesOf(Format(format.c_str(), seconds, unit.c_str()));
  if (!text.empty()) platform::SetWindowText(GetDlgItem(IDC_WAIT_TEXT), text);
  if (auto* label = GetDlgItemAs<QLabel>(IDC_WAIT_TEXT)) label->setWordWrap(true);
  limit_ = seconds;
  elapsed_ = 0;
  // A negative time counts as 0, and Qt shows the range 0 to 0 as a busy bar without a length.
  progress_->setRange(0, std::max(seconds, 0));
  progress_->setValue(0);
  if (animation_->Open(IDR_WAIT_ANIMATION)) animation_->Play(0, -1, -1);
  timer_.start();
  if (QWidget* cancel = GetDlgItem(platform::IDCANCEL)) cancel->setVisible(!hideCancel);
  parameter_ = parameter;
}

void CWaitAnimationDlg::Close() {
  if (!IsRunning()) return;
  try {
    if (animation_) animation_->Stop();
    timer_.stop();
    EndDialog(platform::IDCANCEL);
  } catch (const std::exception& e) {
    platform::LogLine(platform::LogLevel::Warning, std::string("closing the wait box: ") + e.what());
  } catch (...) {
    platform::LogLine(platform::LogLevel::Warning, "closing the wait box failed");
  }
}

void CWaitAnimationDlg::OnTimer(platform::UINT_PTR id) {
  if (id != kWaitTimerId || !IsRunning()) return;
  ++elapsed_;
  // With a limit of 10 the tenth tick fills the bar; later ticks still raise elapsed_ but leave
  // the bar full.
  if (elapsed_ <= limit_) progress_->setValue(elapsed_);
}

void CWaitAnimationDlg::OnCancelButton() {
  // The message goes out while the box still runs; if its handler closes the box itself, the Close
  // below finds nothing running and returns.
  if (cancelMessage_ != 0 && frame_) frame_->SendToActiveView(cancelMessage_, parameter_, 0);
  Close();
}

}  // namespace vyd::mainprogram
