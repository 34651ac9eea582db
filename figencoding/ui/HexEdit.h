#pragma once
// An edit that lets only hexadecimal digits through (the in-place cell edit of the
// extended-label grid derives from it). Typed characters are accepted when they are a
// decimal digit, backspace or a letter a-f or A-F; with upper-casing on (the default) an
// accepted letter becomes upper case. Any other typed character is dropped, or with the
// bell flag set turned into a beep; the keys for copy, paste and select-all arrive as
// control characters and are rejected like the others. Keys that type nothing (cursor
// keys, Delete, Tab, Enter, Escape) keep their usual meaning.
#include <QLineEdit>

namespace vyd::figencoding {

class CHexEdit : public QLineEdit {
 public:
  explicit CHexEdit(QWidget* parent = nullptr, int upperCase = 1);

  void SetUpperCase(int on) { m_bUpperCase = on; }
  void SetBell(int on) { m_bBell = on; }
  int IsUpperCase() const { return m_bUpperCase; }
  int IsBell() const { return m_bBell; }

  // The character that a typed character becomes: the accepted character (upper-cased),
  // or 0 when it is rejected.
  char Filter(char typed) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int m_bUpperCase = 1;
  // Rejected keys are dropped (0), as the cell edit wants it.
  int m_bBell = 0;
};

}  // namespace vyd::figencoding
