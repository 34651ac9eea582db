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

void CSpinButtonCtrl::Step(int direction) {
  if (!buddy_) return;
  bool ok = false;
  int v = buddy_->text().trimmed().toInt(&ok);
  if (!ok) v = lower_;
  const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
  v = std::clamp(v + direction, lo, hi);
  buddy_->setText(QString::number(v));
}

}  // namespace vyd::mainprogram
