#pragma once
// The label edit control of the configuration editor: a one-line rich text field whose
// underlined characters are the short-label characters of an extended label
// (configeditor/ExtLabel.h writes the label into it and reads it back through
// ILabelEdit). Every typed character first clears the underline of the selection, so a
// new character never belongs to the short label; pasted text comes in plain and without
// underline for the same reason. Return and Enter are left to the dialog.
#include <QTextEdit>

#include <cstdint>
#include <string>

#include "configeditor/LabelEditPort.h"

namespace vyd::configeditor {

class CLabelRichEdit : public QTextEdit, public ILabelEdit {
 public:
  explicit CLabelRichEdit(QWidget* parent = nullptr);

  // ILabelEdit
  std::u16string GetWindowText() const override;
  void SetWindowText(std::u16string_view text) override;
  void SetSel(int start, int end) override;
  // True when the selection has any of the effects (CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE,
  // CFE_STRIKEOUT): every character of it, or for an empty selection the format of the
  // next typed character.
  bool IsSelectionEffect(uint32_t effects) const override;
  void SetSelectionEffect(uint32_t effects, bool on) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The underline off for the selection and for what is typed next.
  void ClearTypingUnderline();
};

}  // namespace vyd::configeditor
