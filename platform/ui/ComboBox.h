#pragma once
// The combo box of the dialog kit: a QComboBox with the list operations and styles of
// the dialogs' combo boxes, on the program's byte strings (Windows-1252).
//
// Styles: CBS_DROPDOWNLIST (a list only: the shown text is the selected entry's, or empty
// without a selection), CBS_DROPDOWN (an edit field above the list), CBS_SORT (entries
// added with AddString are kept sorted without regard to case), CBS_UPPERCASE and
// CBS_LOWERCASE (every text put into the box is converted).
//
// Indices are 0-based; CB_ERR (-1) is "none". The searches (FindString, SelectString)
// start after the given index, wrap round at the end, and compare without regard to case;
// FindString and SelectString look for an entry that begins with the text.
//
// In a dialog, the operator's choice of an entry reaches the dialog as the notification
// CBN_SELCHANGE of the box's id (QComboBox::activated; SetCurSel raises none).
#include <QComboBox>

#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::platform {

inline constexpr uint32_t CBS_SIMPLE = 0x0001;  // shown as CBS_DROPDOWN
inline constexpr uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr uint32_t CBS_TYPEMASK = 0x0003;
inline constexpr uint32_t CBS_SORT = 0x0100;
inline constexpr uint32_t CBS_UPPERCASE = 0x2000;
inline constexpr uint32_t CBS_LOWERCASE = 0x4000;

inline constexpr int CB_ERR = -1;

class ComboBox : public QComboBox {
 public:
  explicit ComboBox(QWidget* parent = nullptr, uint32_t style = CBS_DROPDOWNLIST);

  uint32_t Style() const { return style_; }
  bool IsDropDownList() const { return (style_ & CBS_TYPEMASK) == CBS_DROPDOWNLIST; }

  // Adds an entry (at its sorted place with CBS_SORT, else at the end); its index.
  int AddString(std::string_view text);
  // Inserts at the index (-1: at the end), also with CBS_SORT; its index, CB_ERR when the
  // index lies beyond the end.
  int InsertString(int index, std::string_view text);
  // The number of entries left, CB_ERR for a bad index.
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return count(); }

  int GetCurSel() const { return currentIndex(); }
  // Selects the entry; an index out of range clears the selection and gives CB_ERR.
  int SetCurSel(int index);
  // The text of an entry, empty for a bad index.
  std::string GetLBText(int index) const;
  int FindString(int startAfter, std::string_view prefix) const;
  int FindStringExact(int startAfter, std::string_view text) const;
  // Selects the first entry that begins with the text; when there is none the selection
  // stays as it is and CB_ERR is returned.
  int SelectString(int startAfter, std::string_view prefix);

  void SetItemData(int index, intptr_t data);
  intptr_t GetItemData(int index) const;  // 0 for a bad index

  // The shown text: the edit field of a drop-down, the selected entry of a list.
  std::string GetWindowText() const;
  // The edit field of a drop-down; a drop-down list ignores it.
  void SetWindowText(std::string_view text);
  // The most characters the edit field takes (0: no limit of its own).
  void LimitText(int characters);

 private:
  std::string Converted(std::string_view text) const;
  int SortedPlace(const std::string& text) const;

  uint32_t style_;
};

}  // namespace vyd::platform
