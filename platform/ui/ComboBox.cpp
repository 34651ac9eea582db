/*
 * Puts the list operations of a Windows combo box on top of QComboBox. Texts going in pass through
 * the style's case conversion and become Unicode; texts coming out become byte strings again, and
 * sorting and searching compare those bytes. AddString only chooses the place and leaves the work
 * to InsertString, and SelectString relies on FindString in the same way. A bad index is answered
 * with CB_ERR, an empty text or 0, or is ignored.
 */
#include "platform/ui/ComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>

#include "common/Cp1252.h"
#include "common/QtText.h"

namespace vyd::platform {
namespace {

// Case-blind order of two entries, byte by byte.
int CompareEntries(const std::string& a, const std::string& b) {
  const std::string ua = ToUpperCp1252(a), ub = ToUpperCp1252(b);
  const size_t n = std::min(ua.size(), ub.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so that accented letters from 0x80 up sort after "Z" and not
    // before "A". When one entry is the beginning of the other, the shorter comes first: "AB"
    // before "ABC".
    const auto ca = static_cast<unsigned char>(ua[i]), cb = static_cast<unsigned char>(ub[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

// An empty prefix matches every entry.
bool BeginsWithNoCase(const std::string& entry, std::string_view prefix) {
  if (entry.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (ToUpperCp1252(entry[i]) != ToUpperCp1252(prefix[i])) return false;
  return true;
}

}  // namespace

ComboBox::ComboBox(QWidget* parent, uint32_t style) : QComboBox(parent), style_(style) {
  // The type is a number in the two low bits, not a set of flags: CBS_DROPDOWNLIST (3) contains
  // the bits of both others, so it must be compared as a whole.
  const bool editable = (style & CBS_TYPEMASK) == CBS_DROPDOWN || (style & CBS_TYPEMASK) == CBS_SIMPLE;
  setEditable(editable);
  // Without this, Qt would add a typed text to the list when Enter is pressed.
  if (editable) setInsertPolicy(QComboBox::NoInsert);
  setCurrentIndex(-1);
}

std::string ComboBox::Converted(std::string_view text) const {
  if (style_ & CBS_UPPERCASE) return ToUpperCp1252(text);
  if (style_ & CBS_LOWERCASE) return ToLowerCp1252(text);
  return std::string(text);
}

// The place is before the first greater entry, so equal entries keep the order they were added in:
// "b" added to "A", "B", "C" goes to index 2.
int ComboBox::SortedPlace(const std::string& text) const {
  int place = count();
  for (int i = 0; i < count(); ++i) {
    if (CompareEntries(text, GetLBText(i)) < 0) {
      place = i;
      break;
    }
  }
  return place;
}

int ComboBox::AddString(std::string_view text) {
  const std::string entry = Converted(text);
  const int index = (style_ & CBS_SORT) ? SortedPlace(entry) : count();
  return InsertString(index, entry);
}

int ComboBox::InsertString(int index, std::string_view text) {
  if (index < -1 || index > count()) return CB_ERR;
  if (index == -1) index = count();
  // Qt selects the first entry put into an empty box by itself, so the selection and the shown
  // text are noted before the insertion.
  const int selected = currentIndex();
  const QString shown = isEditable() ? currentText() : QString();
  insertItem(index, ToQString(Converted(text)));
  // an insertion never changes what is selected or shown
  if (selected < 0) setCurrentIndex(-1);
  // This must come after the selection is cleared, as clearing it also empties the edit field.
  if (isEditable()) setEditText(shown);
  // The list is made wide enough for its widest entry beside the scroll bar. The width only grows;
  // removing entries does not shrink it.
  const int needed = view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width() + 8;
  if (needed > view()->minimumWidth()) view()->setMinimumWidth(needed);
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return CB_ERR;
  removeItem(index);
  return count();
}

void ComboBox::ResetContent() {
  clear();
  setCurrentIndex(-1);
}

int ComboBox::SetCurSel(int index) {
  if (index < 0 || index >= count()) {
    setCurrentIndex(-1);
    if (isEditable()) setEditText(QString());
    return CB_ERR;
  }
  setCurrentIndex(index);
  return index;
}

std::string ComboBox::GetLBText(int index) const {
  if (index < 0 || index >= count()) return {};
  return FromQString(itemText(index));
}

int ComboBox::FindString(int startAfter, std::string_view prefix) const {
  const int n = count();
  if (n == 0) return CB_ERR;
  // With four entries and a start after 2 the order is 3, 0, 1, 2, so the given entry itself is
  // looked at last. A start after the last entry gives 4, which the modulo turns into 0.
  const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (BeginsWithNoCase(GetLBText(i), prefix)) return i;
  }
  return CB_ERR;
}

int ComboBox::FindStringExact(int startAfter, std::string_view text) const {
  const int n = count();
  if (n == 0) return CB_ERR;
  const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const std::string entry = GetLBText(i);
    // With equal lengths the prefix test covers the whole entry.
    if (entry.size() == text.size() && BeginsWithNoCase(entry, text)) return i;
  }
  return CB_ERR;
}

int ComboBox::SelectString(int startAfter, std::string_view prefix) {
  const int i = FindString(startAfter, prefix);
  if (i != CB_ERR) setCurrentIndex(i);
  return i;
}

void ComboBox::SetItemData(int index, intptr_t data) {
  if (index < 0 || index >= count()) return;
  setItemData(index, QVariant::fromValue<qlonglong>(data), Qt::UserRole);
}

intptr_t ComboBox::GetItemData(int index) const {
  if (index < 0 || index >= count()) return 0;
  // An entry that was never given data also yields 0, since an empty QVariant converts to that.
  return static_cast<intptr_t>(itemData(index, Qt::UserRole).toLongLong());
}

std::string ComboBox::GetWindowText() const {
  if (isEditable()) return FromQString(currentText());
  return currentIndex() < 0 ? std::string() : GetLBText(currentIndex());
}

void ComboBox::SetWindowText(std::string_view text) {
  if (isEditable()) setEditText(ToQString(Converted(text)));
}

void ComboBox::LimitText(int characters) {
  // 32767 is QLineEdit's own default limit. A box without an edit field has no line edit and is
  // left alone.
  if (QLineEdit* edit = lineEdit()) edit->setMaxLength(characters > 0 ? characters : 32767);
}

}  // namespace vyd::platform
