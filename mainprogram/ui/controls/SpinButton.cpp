/*
 * Turns clicks on two arrow buttons into single steps of a number, read from the buddy edit if
 * there is one and checked against the range and the owner's answer before it is stored.
 */
#include "mainprogram/ui/controls/SpinButton.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vyd::mainprogram {

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent), up_(new QToolButton), down_(new QToolButton) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A held arrow repeats clicked, and each repeat is one Step.
    b->setAutoRepeat(true);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
}

bool CSpinButtonCtrl::Step(int direction) {
  int v = pos_;
  if (buddy_) {
    bool ok = false;
    v = buddy_->text().trimmed().toInt(&ok);
    // With a range of 5 to 10 an empty edit counts as 5: up gives 6, down would give 4 and is
    // refused.
    if (!ok) v = lower_;
  }
  const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
  const int next = v + direction;
  if (next < lo || next > hi) return false;  // only inside the range
  if (acceptStep && !acceptStep(next)) return false;
  pos_ = next;
  if (buddy_) buddy_->setText(QString::number(next));
  return true;
}

}  // namespace vyd::mainprogram
