#pragma once
// An up-down control with its buddy edit, as the id-range pages use it: a position within
// a range of 16-bit signed numbers (the range may run downwards), shown in the buddy in
// base 10 or 16. The arrows step the position by one within the range; the position read
// back is the buddy's text when it holds a number of the range, else the last position.
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include <QLineEdit>
class QToolButton;

namespace vyd::figverify {

class CUpDownCtrl final : public QWidget {
 public:
  explicit CUpDownCtrl(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* buddy);
  void SetBase(int base);
  int GetBase() const { return base_; }
  // The limits, each taken to 16 bits as the control holds them.
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  void SetPos(int position);
  int GetPos() const;

  // The arrows, as the operator presses them.
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Step(int direction);
  int Clamp(int position) const;
  void ShowPos();

  QPointer<QLineEdit> buddy_;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int base_ = 10;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
};

}  // namespace vyd::figverify
