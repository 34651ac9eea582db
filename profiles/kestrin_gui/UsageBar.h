#pragma once
// The used/free bar of the id pages: a progress bar that paints how many ids of a type are
// in use and how many are free. The used part (from the left) and the free part get a
// colour each; the text "Used:%0.3d / Free:%0.3d" (or the window text, when one is set)
// is centred over the whole bar and drawn in one colour over the used part and another
// over the free part. A position above the maximum fills the bar and shows a negative
// free count; a bar whose minimum is not below its maximum paints nothing.
//
// The bar keeps its own range and position (any 32-bit values; the base progress bar
// would refuse a position outside its range) and paints through an off-screen pixmap;
// its background is never erased.
#include <QColor>
#include <QProgressBar>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::profiles {

inline constexpr const char* kUsageFormat = "Used:%0.3d / Free:%0.3d";

class CUsageBar : public QProgressBar {
 public:
  explicit CUsageBar(QWidget* parent = nullptr);

  void SetRange(int32_t minimum, int32_t maximum);
  int32_t Minimum() const { return minimum_; }
  int32_t Maximum() const { return maximum_; }
  // The old position. The bar is drawn again at once only when the width of its used
  // part changes.
  int32_t SetPos(int32_t position);
  int32_t Pos() const { return position_; }
  void SetStep(int32_t step) { step_ = step; }
  // The position advances by the step; the old position.
  int32_t StepIt() { return SetPos(position_ + step_); }

  void SetShowText(bool show);
  bool ShowsText() const { return showText_; }
  void SetUsedColour(const QColor& c);
  void SetFreeColour(const QColor& c);
  void SetTextOverUsedColour(const QColor& c);
  void SetTextOverFreeColour(const QColor& c);

  // The text field (the control's window text): when not empty it replaces the counts.
  void SetWindowText(std::string_view text);
  std::string GetWindowText() const;
  // What the bar shows as its text now.
  std::string ShownText() const;
  // Where the used part ends, in pixels from the left edge (0 .. width).
  int UsedWidth() const;
  // The width last computed for a position (-1 after a change of size).
  int LastWidth() const { return lastWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* e) override;

 private:
  int ComputedWidth() const;

  int32_t position_ = 0;
  int32_t step_ = 1;
  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  bool showText_ = true;
  int lastWidth_ = -1;
  QColor used_;
  QColor free_;
  QColor textOverFree_;
  QColor textOverUsed_;
};

}  // namespace vyd::profiles
