#pragma once
// The splash window of the main program: while the program starts, bitmap 120 with a
// progress bar (1175) and a text box (1019) stands over the hidden main frame; the
// application object and the configuration document report their progress into it
// (SetSplashProgress), and at 100 % it closes, shows the main frame again and enables
// it. Above 60 % any key or mouse button press of the program closes it early. There is
// at most one splash window; the progress value is kept even without one.
//
// Progress during a normal start (application object and document):
//    5 "Get VYD initial values"           42 "Nelo loaded"
//   48 "COM port(s) initialized"          50 "Setting standard values"
//   60 "Requesting informations from ZUDE" (end of the application's start-up)
//   70 "Requesting stored configs from ZUDE"   75 "Requesting stored FIG Files from ZUDE"
//   80 "Requesting CURRENT config from ZUDE"   90 conversion or end-of-broadcast steps
//   98 "Finishing check of curent state."     100 "Finishing initialization"
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string_view>

class QEvent;
class QObject;
class QProgressBar;
class QTextEdit;

namespace vyd::mainprogram {

inline constexpr int IDC_SPLASH_PROGRESS = 1175;
inline constexpr int IDC_SPLASH_TEXT = 1019;

class CSplashWnd : public QWidget {
 public:
  // Set at start-up from the parsed command line's show-splash setting.
  static void EnableSplashScreen(bool enable);
  static bool IsSplashScreenEnabled();
  // When enabled and no splash exists: makes it over the frame, draws it at once,
  // remembers the frame and hides it. Nothing when the bitmap is missing.
  static void ShowSplashScreen(QWidget* frame);
  // Stores the value; with a splash, moves its bar and writes the text (from 100 on the
  // splash closes).
  static void SetSplashProgress(int percent, std::string_view text);
  static int SplashProgress();
  // For every event of the program, before it is handled: above 60 % a key press or a
  // mouse button press closes the splash. The event is handled as usual afterwards
  // (always false).
  static bool PreTranslateAppMessage(QObject* receiver, QEvent* event);
  // Closes the splash: removes the window, updates, shows (normal) and enables the
  // remembered frame. Nothing without a splash.
  static void HideSplashScreen();
  static CSplashWnd* Current();

  // Where the bitmap comes from (the program's pictures unless a test says otherwise).
  using BitmapSource = std::function<QPixmap(int id)>;
  static void SetBitmapSource(BitmapSource source);

  QProgressBar* ProgressBar() const { return bar_; }
  QTextEdit* TextBox() const { return text_; }

  // The bar's rectangle for a bitmap of w x h pixels.
  static QRect ProgressBarRect(int w, int h);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(const QPixmap& bitmap);

  QPixmap bitmap_;
  QProgressBar* bar_ = nullptr;
  QTextEdit* text_ = nullptr;
};

// The process-wide functions under their own names.
inline void EnableSplashScreen(bool enable) { CSplashWnd::EnableSplashScreen(enable); }
inline void ShowSplashScreen(QWidget* frame) { CSplashWnd::ShowSplashScreen(frame); }
inline void SetSplashProgress(int percent, std::string_view text) { CSplashWnd::SetSplashProgress(percent, text); }
inline void HideSplashScreen() { CSplashWnd::HideSplashScreen(); }

}  // namespace vyd::mainprogram
