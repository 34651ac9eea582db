#pragma once
// CSpinButtonCtrl: the up-down control beside a number edit (its buddy). An arrow moves
// the buddy's number one step within the range and writes it back ("%d"); the buddy's
// text is what the dialog exchanges, as with the framework's spin buttons.
#include <QWidget>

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
  // One step up (+1) or down (-1), as a click on an arrow.
  void Step(int direction);

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int lower_ = 0;
  int upper_ = 100;
};

}  // namespace vyd::mainprogram
