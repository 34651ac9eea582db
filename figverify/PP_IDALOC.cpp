/*
 * Shows a kind's locked and valid id ranges in two lists and moves a range, or a part of it, from
 * one to the other. Selecting a row runs OnSelect, which loads the row's ends into that side's
 * up-down pair; the side's button runs OnMove, which rebuilds full ids from the positions, calls
 * the profile and refills both lists. Since each move changes the profile at once, the constructor
 * saves the locked ranges beforehand for OnReset to lock again.
 */
#include "figverify/PP_IDALOC.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "common/Format.h"
#include "common/QtText.h"
#include "figverify/UpDownCtrl.h"

namespace vyd::figverify {

namespace {

constexpr int kColumnWidth = 69;
// CUpDownCtrl cuts limits and positions to signed 16 bits, so 0x7FFF is the largest value it holds
// without turning negative; 0x8000 would become -32768.
constexpr uint32_t kLow15 = 0x7FFF;
// A range array: ten rows of From and To, the first of them used.
constexpr size_t kRangeRows = 10;
// The ends of a row are stored as numbers under column 0, so OnSelect and OnMove never have to
// parse text written in the page's format.
constexpr int kFromRole = Qt::UserRole;
constexpr int kToRole = Qt::UserRole + 1;

// Only the first pair is filled and the other 18 elements stay zero, which is why OnMove passes a
// count of 1 along with the array.
component::VariantArray RangeArray(uint32_t from, uint32_t to) {
  std::vector<int32_t> elements(kRangeRows * 2, 0);
  elements[0] = static_cast<int32_t>(from);
  elements[1] = static_cast<int32_t>(to);
  return component::VariantArray::Rows(2, std::move(elements));
}

QTreeWidget* MakeRangeList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(2);
  list->setHeaderLabels({"From", "To"});
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(false);
  for (int c = 0; c < 2; ++c) {
    list->setColumnWidth(c, kColumnWidth);
    list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  return list;
}

}  // namespace

CPP_IDALOC::CPP_IDALOC(std::shared_ptr<profiles::IProviderProfile> profile, std::string kind, std::string format,
                       int base)
    : PropertyPage({IDD_PP_IDALOC, kind, 270, 168}),
      m_Profile(std::move(profile)),
      m_Kind(std::move(kind)),
      m_Format(std::move(format)),
      m_Base(base) {
  // Taken before any move can change the locking. The member m_Kind is used because the parameter
  // kind has already been moved from.
  if (m_Profile) m_Profile->Get_Locked_Ids(m_Kind, &m_LockedAtStart, &m_LockedCount);
  MapCommand(IDC_ALLOW, [this] { OnMove(true); });
  MapCommand(IDC_FORBID, [this] { OnMove(false); });
}

void CPP_IDALOC::CreateControls(platform::DialogBuilder& b) {
  b.Text("This IDs are not allowed:", 7, 7, 110, 8);
  m_Left.list = b.Control(MakeRangeList(b.Dialog()), IDC_LIST_LOCKED, 7, 18, 112, 104);
  b.Text("This IDs are allowed:", 151, 7, 110, 8);
  m_Right.list = b.Control(MakeRangeList(b.Dialog()), IDC_LIST_VALID, 151, 18, 112, 104);
  m_Left.button = b.PushButton(IDC_ALLOW, ">>", 124, 50, 22, 14);
  m_Right.button = b.PushButton(IDC_FORBID, "<<", 124, 70, 22, 14);

  // SetBuddy writes the position into the edit at once, so the edits are created before they are
  // tied to their controls.
  auto pair = [&](Side& side, int x, int fromEdit, int fromSpin, int toEdit, int toSpin) {
    b.Text("From", x, 130, 40, 8);
    side.from = b.Edit(fromEdit, x, 140, 40, 12);
    side.fromSpin = b.Control(new CUpDownCtrl(b.Dialog()), fromSpin, x + 40, 140, 10, 12);
    b.Text("To", x + 58, 130, 40, 8);
    side.to = b.Edit(toEdit, x + 58, 140, 40, 12);
    side.toSpin = b.Control(new CUpDownCtrl(b.Dialog()), toSpin, x + 98, 140, 10, 12);
    side.fromSpin->SetBuddy(side.from);
    side.toSpin->SetBuddy(side.to);
  };
  pair(m_Left, 7, IDC_EDIT_LOCKED_FROM, IDC_SPIN_LOCKED_FROM, IDC_EDIT_LOCKED_TO, IDC_SPIN_LOCKED_TO);
  pair(m_Right, 151, IDC_EDIT_VALID_FROM, IDC_SPIN_VALID_FROM, IDC_EDIT_VALID_TO, IDC_SPIN_VALID_TO);

  QObject::connect(m_Left.list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelect(true); });
  QObject::connect(m_Right.list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelect(false); });
}

bool CPP_IDALOC::OnInitDialog() {
  PropertyPage::OnInitDialog();
  return true;
}

bool CPP_IDALOC::OnSetActive() {
  if (!PropertyPage::OnSetActive()) return false;
  for (Side* side : {&m_Left, &m_Right}) {
    // The base has to suit the page's format, as GetPos reads typed text in it. Both sides stay
    // disabled until a row is selected.
    side->fromSpin->SetBase(m_Base);
    side->toSpin->SetBase(m_Base);
    EnableSide(*side, false);
  }
  Fill();
  return true;
}

void CPP_IDALOC::EnableSide(Side& side, bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{side.from, side.to, side.fromSpin, side.toSpin, side.button})
    if (w) w->setEnabled(enable);
}

void CPP_IDALOC::FillList(QTreeWidget* list, const component::VariantArray& ranges, uint32_t number) {
  // Takes the smaller of the reported number and the rows really in the array; an array without
  // two dimensions and two columns gives no rows.
  const size_t rows = std::min<size_t>(number, ranges.Dimensions() == 2 && ranges.Columns() >= 2 ? ranges.Count() : 0);
  for (size_t r = 0; r < rows; ++r) {
    const auto from = static_cast<uint32_t>(ranges.At(r, 0));
    const auto to = static_cast<uint32_t>(ranges.At(r, 1));
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, ToQString(Format(m_Format.c_str(), from)));
    item->setText(1, ToQString(Format(m_Format.c_str(), to)));
    for (int c = 0; c < 2; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kFromRole, QVariant::fromValue<qulonglong>(from));
    item->setData(0, kToRole, QVariant::fromValue<qulonglong>(to));
  }
}

void CPP_IDALOC::Fill() {
  if (!m_Left.list || !m_Right.list) return;
  // Clearing a list with a selected row would otherwise emit itemSelectionChanged and run OnSelect
  // in the middle of the refill.
  const QSignalBlocker blockLeft(m_Left.list);
  const QSignalBlocker blockRight(m_Right.list);
  m_Left.list->clear();
  m_Right.list->clear();
  if (!m_Profile) return;
  component::VariantArray locked, valid;
  uint32_t lockedCount = 0, validCount = 0;
  if (platform::SUCCEEDED(m_Profile->Get_Locked_Ids(m_Kind, &locked, &lockedCount)))
    FillList(m_Left.list, locked, lockedCount);
  if (platform::SUCCEEDED(m_Profile->Get_Valid_IDs(m_Kind, &valid, &validCount)))
    FillList(m_Right.list, valid, validCount);
}

void CPP_IDALOC::OnSelect(bool left) {
  Side& side = left ? m_Left : m_Right;
  Side& other = left ? m_Right : m_Left;
  const QList<QTreeWidgetItem*> selected = side.list->selectedItems();
  if (selected.isEmpty()) return;
  const auto from = static_cast<uint32_t>(selected.front()->data(0, kFromRole).toULongLong());
  const auto to = static_cast<uint32_t>(selected.front()->data(0, kToRole).toULongLong());
  // The range is set before the positions because SetPos clamps to it. Both controls get the whole
  // row as their range, so either end can be moved inward. A row 0x18005 to 0x18010 gives the
  // limits 0x5 and 0x10.
  for (CUpDownCtrl* spin : {side.fromSpin.data(), side.toSpin.data()})
    spin->SetRange(static_cast<int>(from & kLow15), static_cast<int>(to & kLow15));
  side.fromSpin->SetPos(static_cast<int>(from & kLow15));
  side.toSpin->SetPos(static_cast<int>(to & kLow15));
  EnableSide(side, true);
  EnableSide(other, false);
  other.from->clear();
  other.to->clear();
}

void CPP_IDALOC::OnMove(bool left) {
  Side& side = left ? m_Left : m_Right;
  const QList<QTreeWidgetItem*> selected = side.list->selectedItems();
  if (selected.isEmpty() || !m_Profile) return;
  const auto rowFrom = static_cast<uint32_t>(selected.front()->data(0, kFromRole).toULongLong());
  const auto rowTo = static_cast<uint32_t>(selected.front()->data(0, kToRole).toULongLong());
  // Puts the row's upper bits back over the 15 bits from the control: with a row starting at
  // 0x18005 and a position of 0x8, from becomes 0x8 | 0x18000 = 0x18008.
  const uint32_t from = (static_cast<uint32_t>(side.fromSpin->GetPos()) & kLow15) | (rowFrom & ~kLow15);
  const uint32_t to = (static_cast<uint32_t>(side.toSpin->GetPos()) & kLow15) | (rowTo & ~kLow15);
  int32_t isOk = 0;
  if (left)
    m_Profile->Unlock_IDs(m_Kind, RangeArray(from, to), 1, &isOk);
  else
    m_Profile->Lock_IDs(m_Kind, RangeArray(from, to), 1, &isOk);
  // Reads the ranges back from the profile, so the lists show what it now holds whatever the call
  // did. The refill drops the selection, and a further press does nothing until a row is picked.
  Fill();
}

void CPP_IDALOC::OnReset() {
  if (m_Profile) {
    // Everything of the kind is unlocked first, so ranges locked since the page was made do not
    // remain; with no saved ranges, this alone restores the start.
    m_Profile->Unlock_All_IDs_FromType(m_Kind);
    if (m_LockedCount != 0) {
      int32_t isOk = 0;
      m_Profile->Lock_IDs(m_Kind, m_LockedAtStart, static_cast<uint16_t>(m_LockedCount), &isOk);
    }
  }
  PropertyPage::OnReset();
}

}  // namespace vyd::figverify
