/*
 * Pairs two arrow buttons with an edit that shows the position and may also be typed into. The
 * last accepted position lives in pos_, and GetPos prefers the edit's text when it is usable; Step
 * starts from GetPos, so a typed number is stepped from, and ShowPos writes the result back.
 */
#include "figverify/UpDownCtrl.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/Format.h"
#include "common/QtText.h"

namespace vyd::figverify {

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setAutoRepeat(true);
    // The arrows take no focus, so pressing one leaves the cursor in the edit.
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { StepUp(); });
  connect(down_, &QToolButton::clicked, this, [this] { StepDown(); });
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy) {
  buddy_ = buddy;
  ShowPos();
}

void CUpDownCtrl::SetBase(int base) {
  base_ = base == 16 ? 16 : 10;
  ShowPos();
}

void CUpDownCtrl::SetRange(int lower, int upper) {
  // Values beyond 16 bits wrap: 0x8000 is stored as -32768. The position is not clamped again
  // until the next SetPos or Step.
  lower_ = static_cast<int16_t>(lower);
  upper_ = static_cast<int16_t>(upper);
}

int CUpDownCtrl::Clamp(int position) const {
  const int lo = std::min(lower_, upper_);
  const int hi = std::max(lower_, upper_);
  return std::clamp(position, lo, hi);
}

void CUpDownCtrl::SetPos(int position) {
  pos_ = Clamp(static_cast<int16_t>(position));
  ShowPos();
}

int CUpDownCtrl::GetPos() const {
  if (!buddy_) return pos_;
  const std::string text = FromQString(buddy_->text());
  // strtol would turn an empty text into 0, so it is caught first.
  if (text.empty()) return pos_;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, base_);
  // Text with a leftover, such as "1G" in base 16, is rejected as a whole. The limits are compared
  // as long, before the cast, so a huge number cannot wrap into the range.
  if (*end != '\0') return pos_;
  const int lo = std::min(lower_, upper_);
  const int hi = std::max(lower_, upper_);
  if (value < lo || value > hi) return pos_;
  return static_cast<int>(value);
}

void CUpDownCtrl::Step(int direction) {
  // a range that runs downwards steps the other way
  const int step = upper_ >= lower_ ? direction : -direction;
  pos_ = Clamp(GetPos() + step);
  ShowPos();
}

void CUpDownCtrl::ShowPos() {
  if (!buddy_) return;
  // The mask shows a negative position as 16 bits, -1 as FFFF.
  buddy_->setText(ToQString(base_ == 16 ? Format("%X", static_cast<unsigned>(pos_) & 0xFFFFu) : std::to_string(pos_)));
}

void CUpDownCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    up_->setEnabled(isEnabled());
    down_->setEnabled(isEnabled());
  }
  QWidget::changeEvent(event);
}

}  // namespace vyd::figverify
