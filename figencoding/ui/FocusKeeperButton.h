#pragma once
// The OK button of the FIG dialogs in server mode: a push button that takes the keyboard
// focus back whenever it loses it to a window that is not on its list of allowed windows.
// The list holds at most 10 entries; a null entry allows every window, so a list that
// holds one never interferes, and an empty list never lets the focus go.
#include <QPointer>
#include <QPushButton>

#include <array>

namespace vyd::figencoding {

class CFocusKeeperButton : public QPushButton {
 public:
  static constexpr int kMaxAllowed = 10;

  explicit CFocusKeeperButton(QWidget* parent = nullptr);
  ~CFocusKeeperButton() override;

  // Appends the window (or null, for every window); the new number of entries. A full
  // list takes nothing more.
  int AddAllowed(QWidget* window);
  // Empties the list; 0.
  int ClearAllowed();
  int AllowedCount() const { return m_nAllowed; }

  // Whether the list lets the focus go to next (the window that receives it).
  bool Allows(const QWidget* next) const;

 protected:
  // WM_KILLFOCUS: default processing, then the focus comes back unless an entry allows
  // the change.
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::array<QPointer<QWidget>, kMaxAllowed> m_allowed{};
  std::array<bool, kMaxAllowed> m_nullEntry{};
  int m_nAllowed = 0;
};

}  // namespace vyd::figencoding
