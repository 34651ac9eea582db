#pragma once
// Indicator and label statics of the main program.
//
// CLedStatic shows one of a few bitmaps as the state of an indicator (an LED): the
// System Status panel has 32 of them (alarms, condition states, redundancy), the about
// box draws masked pictures with them. The bitmaps belong to the dialog; the control
// keeps pointers. It is drawn as the original draws it: the mask (black where the
// indicator is, white where the background shows) is merged onto the background
// (MERGEPAINT: the indicator's area turns white), then the state's bitmap is put on with
// SRCAND, so a state's bitmap must be white outside the indicator's shape. A blinking LED
// alternates between its two blink states on a 500 ms window timer (id 1) of its own.
//
// CFontStatic is a text static with a font, text colour and background brush of its
// own: the status panel's configuration names and countdown.
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "mainprogram/ui/controls/TimerHost.h"

namespace vyd::mainprogram {

inline constexpr platform::UINT_PTR kLedBlinkTimer = 1;
inline constexpr uint32_t kLedBlinkMs = 500;

class CLedStatic : public QWidget {
 public:
  static constexpr int kMaxStates = 20;

  explicit CLedStatic(QWidget* parent = nullptr);
  ~CLedStatic() override;

  // Binds the control to the dialog item: the control itself when it is that item, else
  // it takes the item's place (geometry, id, visibility) and the item is hidden. Sets
  // the three state bitmaps (a missing one is null), the mask and the size of the
  // state-0 bitmap. TRUE.
  bool Attach(int id, const QPixmap* state0, const QPixmap* state1, const QPixmap* state2, const QPixmap* mask,
              QWidget* parentDialog);
  // Nothing when the state is the one shown or not below the number of states.
  void SetState(int state);
  int GetState() const { return state_; }
  int StateCount() const { return states_; }
  // Ignored unless both are below the number of states.
  void SetBlinkStates(int a, int b);
  int BlinkStateA() const { return blinkA_; }
  int BlinkStateB() const { return blinkB_; }
  // Nothing when it blinks already.
  void StartBlink();
  // Stops blinking (when it blinks) and shows the state.
  void StopBlink(int state);
  bool IsBlinking() const { return blinkTimer_ != 0; }
  // How often the control asked to be drawn again (tests).
  int InvalidateCount() const { return invalidates_; }
  QSize BitmapSize() const { return {width_, height_}; }
  // The picture as painted now, on the background colour of the dialog.
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnBlinkTick();

  std::array<const QPixmap*, kMaxStates> bitmaps_{};
  int states_ = 0;
  int state_ = 0;
  const QPixmap* mask_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int blinkA_ = 0;
  int blinkB_ = 0;
  platform::UINT_PTR blinkTimer_ = 0;
  int invalidates_ = 0;
  std::unique_ptr<ITimerHost> timers_;
};

class CFontStatic : public QLabel {
 public:
  explicit CFontStatic(QWidget* parent = nullptr);
  ~CFontStatic() override;

  void SetText(std::string_view text);
  bool IsTextEmpty() const { return empty_; }
  std::string Text() const;
  void SetFontName(std::string_view face);
  // Kept as a font height of minus n (n pixels of character height).
  void SetFontSize(int n);
  // Weight 700 when set, 400 when not.
  void SetFontBold(bool bold);
  void SetTextColor(const QColor& color);
  QColor TextColor() const { return textColor_; }
  QColor BackgroundColor() const { return background_; }
  // The font description.
  int FontHeight() const { return height_; }
  int FontWeight() const { return weight_; }
  const std::string& FontFace() const { return face_; }

 private:
  void RebuildFont();

  QColor textColor_;
  QColor background_;
  std::string face_;
  int height_ = 0;
  int weight_ = 400;
  bool empty_ = true;
};

}  // namespace vyd::mainprogram
