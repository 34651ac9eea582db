#pragma once
// CSpinButtonCtrl: the up-down control beside a number edit (its buddy). An arrow moves
// the buddy's number one step within the range and writes it back ("%d"); the buddy's
// text is what the dialog exchanges, as with the framework's spin buttons. Without a
// buddy the control keeps its position itself. The owner may refuse a step (the
// UDN_DELTAPOS answer): acceptStep gets the new position and answers whether it is taken.
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace vyd::mainprogram {

class CSpinButtonCtrl : public QWidget {
 public:
  explicit CSpinButtonCtrl(QWidget* parent = nullptr);
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  QLineEdit* GetBuddy() const { return buddy_; }
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  void SetPos(int position) { pos_ = position; }
  int GetPos() const { return pos_; }
  // One step up (+1) or down (-1), as a click on an arrow; false when it was refused.
  bool Step(int direction);
  std::function<bool(int)> acceptStep;

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
};

}  // namespace vyd::mainprogram
