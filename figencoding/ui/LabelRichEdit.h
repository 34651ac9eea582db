#pragma once
// The label rich edit of the FIG-encoding program: a one-line rich text field that shows
// an extended label with its flagged characters (the short label) underlined. The label
// model writes and reads it through ILabelEdit (common/LabelEditPort.h): the text, the
// selection, and the character effects of the selection (bold 1, italic 2, underline 4).
// A typed character never takes the underline of its neighbour: before every typed
// character the underline is cleared on the selection.
//
// Change notifications (EN_CHANGE) reach the handler given with OnChange only while the
// event mask holds ENM_CHANGE, so that the program's own rewriting of the text does not
// come back as the operator's change.
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "common/LabelEditPort.h"

namespace vyd::figencoding {

inline constexpr uint32_t ENM_NONE = 0x0;
inline constexpr uint32_t ENM_CHANGE = 0x1;

class CLabelRichEdit : public QTextEdit, public ILabelEdit {
 public:
  explicit CLabelRichEdit(QWidget* parent = nullptr);

  // True when any of the effect bits is set for the whole selection (for an empty
  // selection: in the format of the next typed character).
  bool IsSelectionEffect(uint32_t effects) const override;
  // Sets (on) or clears the effect bits on the selection; the other effects stay.
  void SetSelectionEffect(uint32_t effects, bool on) override;

  // ILabelEdit
  std::u16string GetWindowText() const override;
  void SetWindowText(std::u16string_view text) override;
  void SetSel(int start, int end) override;
  void GetSel(int& start, int& end) const;

  uint32_t GetEventMask() const { return m_nEventMask; }
  // The mask before.
  uint32_t SetEventMask(uint32_t mask);
  void OnChange(std::function<void()> handler) { m_onChange = std::move(handler); }
  // Read-only: no typing, no pasting; the program may still rewrite the text.
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // WM_CHAR's first step: the underline off for the selection (and what is typed next).
  void ClearUnderlineForTyping();

  uint32_t m_nEventMask = ENM_NONE;
  // The text at the last change, and whether the operator's typing is being taken in.
  QString m_lastText;
  bool m_bTyping = false;
  std::function<void()> m_onChange;
};

}  // namespace vyd::figencoding
