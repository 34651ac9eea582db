/*
 * Lets a check box switch a group of dialog controls, shows tabs that can be disabled and turns
 * header clicks into dialog commands. What the operator does is reported to the nearest dialog
 * host up the parent chain, if there is one. SetCheck and SetCurSel change the state without a
 * command. The tab bar tells the two sources apart by flags set around the calls into Qt, so it
 * relies on Qt signalling a change within those calls.
 */
#include "mainprogram/ui/controls/GroupCheckBox.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QStyleOptionTabWidgetFrame>

#include "common/QtText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogHost.h"

namespace vyd::mainprogram {

platform::DialogHost* DialogHostOf(QWidget* control) {
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* host = dynamic_cast<platform::DialogHost*>(w)) return host;
  return nullptr;
}

// ---- CGroupCheckBox

CGroupCheckBox::CGroupCheckBox(QWidget* parent) : QCheckBox(parent) {
  // Qt emits clicked for the operator's clicks but not for setChecked, so SetCheck applies the
  // state without sending a command.
  connect(this, &QCheckBox::clicked, this, [this] { OnClicked(); });
}

CGroupCheckBox::~CGroupCheckBox() = default;

// A null group box still stores the flags, then stops. A control list set earlier stays in force,
// since hasList_ is not touched.
void CGroupCheckBox::AttachToGroupBox(QGroupBox* groupBox, bool showHide, bool groupBoxFlag, bool move) {
  group_ = groupBox;
  showHide_ = showHide;
  groupBoxFlag_ = groupBoxFlag;
  if (!group_) return;
  if (!isHidden()) group_->setTitle(QString());  // the check box's text takes the caption's place
  const QWidget* dialog = parentWidget() ? parentWidget() : this;
  const QFontMetrics fm(dialog->font());
  const QSize text = fm.size(Qt::TextSingleLine, this->text());
  resize(text.width() + 25, text.height());
  if (move) {
    const QRect g = group_->geometry();  // in the parent's client coordinates
    // The bool parameter hides the member function of the same name, hence the qualified call;
    // raise then puts the check box above the frame.
    QWidget::move(g.left() + 10, g.top());
    raise();
  }
  ApplyState();
}

void CGroupCheckBox::AttachToGroupBoxById(int groupBoxId, bool showHide, bool groupBoxFlag) {
  QWidget* dialog = parentWidget();
  AttachToGroupBox(dialog ? platform::FindControlAs<QGroupBox>(dialog, groupBoxId) : nullptr, showHide, groupBoxFlag,
                   true);
}

// A count of 300 is cut to 255 and a negative one gives an empty list. Even an empty list sets
// hasList_, so ApplyState no longer picks controls by their position.
void CGroupCheckBox::SetControlList(int count, const int* ids, bool showHide, bool groupBoxFlag) {
  count = std::clamp(count, 0, 255);
  ids_.assign(ids, ids + count);
  hasList_ = true;
  showHide_ = showHide;
  groupBoxFlag_ = groupBoxFlag;
  ApplyState();
}

void CGroupCheckBox::SetCheck(int state) {
  setChecked(state != 0);
  ApplyState();
}

void CGroupCheckBox::ApplyState() {
  const int state = GetCheck();
  QWidget* dialog = parentWidget();
  if (!dialog) return;
  auto apply = [&](QWidget* w) {
    w->setEnabled(state != 0);
    if (showHide_) w->setVisible(state != 0);
  };
  if (hasList_) {
    for (int id : ids_)
      if (QWidget* w = platform::FindControl(dialog, id)) apply(w);
  } else if (group_) {
    const QRect g = group_->geometry();
    for (QObject* child : dialog->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      // Windows are passed over because their geometry is in screen coordinates, not the dialog's.
      if (!w || w == this || w == group_.data() || w->isWindow()) continue;
      const QRect common = w->geometry().intersected(g);
      // With a group box at 10,10 of 200 by 100, a control at 20,30 of 50 by 20 is switched, and a
      // partial overlap is enough. One at 0,0 of 300 by 200 covers g and is skipped.
      if (common.isEmpty() || common == g) continue;
      apply(w);
    }
  }
  if (!group_) return;
  // Beside a visible check box the group box is not disabled, and showHide_ decides whether it is
  // hidden; with a hidden check box it is disabled, and groupBoxFlag_ decides.
  if (!isHidden()) {
    if (showHide_) group_->setVisible(state != 0);
  } else {
    group_->setEnabled(state != 0);
    if (groupBoxFlag_) group_->setVisible(state != 0);
  }
}

void CGroupCheckBox::OnClicked() {
  ApplyState();
  if (platform::DialogHost* host = DialogHostOf(this)) host->SendCommand(platform::ControlIdOf(this));
}

// ---- CDisabledTabCtrl

CDisabledTabCtrl::CDisabledTabCtrl(QWidget* parent) : QTabBar(parent) {
  setDrawBase(true);
  setExpanding(false);
  connect(this, &QTabBar::currentChanged, this, [this](int index) { OnCurrentChanged(index); });
}

CDisabledTabCtrl::~CDisabledTabCtrl() = default;

// Qt's own tab enabling is not used, so a disabled tab can still be selected and OnCurrentChanged
// sees it. The set holds positions, which are not renumbered when tabs are inserted.
void CDisabledTabCtrl::EnableTab(int index, bool enable) {
  if (enable)
    disabled_.erase(index);
  else
    disabled_.insert(index);
  update();
}

void CDisabledTabCtrl::SetImage(int index, const QPixmap& image) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= images_.size()) images_.resize(index + 1);
  images_[index] = image;
  update();
}

// The flag makes OnCurrentChanged return at once. selected_ is read back because Qt ignores an
// index out of range; previous_ keeps its value.
void CDisabledTabCtrl::SetCurSel(int index) {
  programmatic_ = true;
  setCurrentIndex(index);
  programmatic_ = false;
  selected_ = currentIndex();
}

// Qt changes the tab inside the base handler, so the flag covers that signal. The release, key and
// wheel handlers work the same way; the release needs it because some styles select only then.
void CDisabledTabCtrl::mousePressEvent(QMouseEvent* event) {
  byOperator_ = true;
  QTabBar::mousePressEvent(event);
  byOperator_ = false;
}

void CDisabledTabCtrl::mouseReleaseEvent(QMouseEvent* event) {
  byOperator_ = true;
  QTabBar::mouseReleaseEvent(event);
  byOperator_ = false;
}

void CDisabledTabCtrl::keyPressEvent(QKeyEvent* event) {
  byOperator_ = true;
  QTabBar::keyPressEvent(event);
  byOperator_ = false;
}

void CDisabledTabCtrl::wheelEvent(QWheelEvent* event) {
  byOperator_ = true;
  QTabBar::wheelEvent(event);
  byOperator_ = false;
}

void CDisabledTabCtrl::OnCurrentChanged(int index) {
  if (programmatic_) return;
  if (!byOperator_) {
    selected_ = index;
    return;
  }
  // TCN_SELCHANGING: the tab selected until now is remembered (not passed on)
  previous_ = selected_;
  selected_ = index;
  // TCN_SELCHANGE: a disabled tab snaps back to the one before; the dialog hears of it
  if (!IsTabEnabled(index) && previous_ >= 0) {
    // Copied because another change may overwrite previous_ before the queued call runs. If tab 0
    // is selected and disabled tab 2 is clicked, the command is sent with tab 2 still current,
    // then SetCurSel(0) restores tab 0 without a second command. With no earlier tab (-1) the
    // selection stays.
    const int back = previous_;
    QMetaObject::invokeMethod(
        this,
        [this, back] {
          ++snapBacks_;
          SetCurSel(back);
        },
        Qt::QueuedConnection);
  }
  if (platform::DialogHost* host = DialogHostOf(this)) host->SendCommand(platform::ControlIdOf(this), TCN_SELCHANGE);
}

QSize CDisabledTabCtrl::tabSizeHint(int index) const {
  QSize s = QTabBar::tabSizeHint(index);
  // A hint of 60 with a 16-pixel image becomes 80, which a minimum of 130 then lifts to 130.
  if (static_cast<size_t>(index) < images_.size() && !images_[index].isNull()) s.rwidth() += images_[index].width() + 4;
  if (s.width() < minWidth_) s.setWidth(minWidth_);
  return s;
}

void CDisabledTabCtrl::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  // a control taller than its tabs shows its pane below them
  int row = 0;
  // QRect's bottom is the last row inside, so tabs on rows 0 to 23 give 24. The pane then needs a
  // height above 28 and starts at 23.
  for (int i = 0; i < count(); ++i) row = std::max(row, tabRect(i).bottom() + 1);
  if (count() > 0 && height() > row + 4) {
    QStyleOptionTabWidgetFrame pane;
    pane.initFrom(this);
    pane.rect = QRect(0, row - 1, width(), height() - row + 1);
    pane.shape = shape();
    p.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
  }
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab opt;
    initStyleOption(&opt, i);
    const QString text = tabText(i);
    // The style draws the bare tab shape; image and text follow by hand, as Qt knows neither
    // images_ nor disabled_.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_TabBarTabShape, opt);
    QRect r = tabRect(i);
    r.setTop(r.top() + edge);
    int x = r.left() + p.fontMetrics().horizontalAdvance(' ');
    if (static_cast<size_t>(i) < images_.size() && !images_[i].isNull()) {
      const QPixmap& img = images_[i];
      p.drawPixmap(x, r.top() + (r.height() - img.height()) / 2, img);
      x += img.width();
    }
    const QColor colour = IsTabEnabled(i) ? palette().color(QPalette::ButtonText)
                                          : palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(colour);
    p.drawText(QRect(x + 2, r.top(), r.right() - x - 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text);
  }
}

// ---- CListHeaderCtrl

CListHeaderCtrl::CListHeaderCtrl(int id, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), id_(id), model_(new QStandardItemModel(0, 0, this)) {
  setModel(model_);
  setSectionsClickable(true);
  setHighlightSections(false);
  setSortIndicatorShown(false);
  setStretchLastSection(false);
  if (BlocksResize()) setSectionResizeMode(QHeaderView::Fixed);
}

CListHeaderCtrl::~CListHeaderCtrl() = default;

bool CListHeaderCtrl::BlocksResize() const { return id_ == 998 || id_ == 999 || id_ == 1010; }

void CListHeaderCtrl::InsertItem(int index, const std::string& text, int width, Qt::Alignment alignment) {
  index = std::clamp(index, 0, model_->columnCount());
  model_->insertColumn(index);
  model_->setHeaderData(index, Qt::Horizontal, ToQString(text), Qt::DisplayRole);
  model_->setHeaderData(index, Qt::Horizontal, static_cast<int>(alignment | Qt::AlignVCenter), Qt::TextAlignmentRole);
  // Fixed stops the operator's dragging, while resizeSection can still set the width.
  if (BlocksResize()) setSectionResizeMode(index, QHeaderView::Fixed);
  resizeSection(index, width);
}

int CListHeaderCtrl::ItemCount() const { return model_->columnCount(); }

std::string CListHeaderCtrl::ItemText(int index) const {
  return FromQString(model_->headerData(index, Qt::Horizontal).toString());
}

// Header 999 gives 1036 for column 2, and column 5 or -1 gives 0. Header 998 gives -1 although it
// blocks resizing, so the mouse handlers ask BlocksResize as well.
int CListHeaderCtrl::ClickCommand(int column) const {
  int base = 0;
  if (id_ == 999) base = 1034;
  else if (id_ == 1010) base = 33123;
  else return -1;
  return column >= 0 && column <= 3 ? base + column : 0;
}

void CListHeaderCtrl::mousePressEvent(QMouseEvent* event) {
  pressedButton_ = event->button();
  pressedSection_ = logicalIndexAt(event->position().toPoint());
  if (ClickCommand(0) < 0 && !BlocksResize()) {
    QHeaderView::mousePressEvent(event);
    return;
  }
  // 998, 999, 1010: no drag of a border starts here; clicks are judged on release
  event->accept();
}

void CListHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (ClickCommand(0) < 0 && !BlocksResize()) {
    QHeaderView::mouseMoveEvent(event);
    return;
  }
  event->accept();
}

void CListHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const int section = logicalIndexAt(event->position().toPoint());
  const int command = ClickCommand(section);
  if (command < 0) {
    if (!BlocksResize()) QHeaderView::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  const bool click = section >= 0 && section == pressedSection_;
  const Qt::MouseButton button = pressedButton_;
  // Cleared before the command goes out. On header 999, press and release on column 1 send 1035; a
  // release on column 2 instead sends nothing.
  pressedSection_ = -1;
  pressedButton_ = Qt::NoButton;
  if (!click || button != Qt::LeftButton || command == 0) return;  // taken without a command
  if (platform::DialogHost* host = DialogHostOf(this)) host->SendCommand(command);
}

}  // namespace vyd::mainprogram
