/*
 * Connects a Qt text edit to the label model's port: effect bits are mapped to character formats,
 * and positions and text are passed as UTF-16 units. Typing, input methods and pasting each clear
 * the underline first and then insert with the typing flag set. The change handler uses that flag
 * and the last known text to tell a change of text from a mere change of format.
 */
#include "figencoding/ui/LabelRichEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vyd::figencoding {
namespace {

// Expects a single bit; a combination falls to the default and gives false, which is why
// IsSelectionEffect tests bit by bit.
bool Has(const QTextCharFormat& format, uint32_t bit) {
  switch (bit) {
    case CFE_BOLD: return format.fontWeight() >= QFont::Bold;
    case CFE_ITALIC: return format.fontItalic();
    case CFE_UNDERLINE: return format.fontUnderline();
    case CFE_STRIKEOUT: return format.fontStrikeOut();
    default: return false;
  }
}

// A format that holds exactly the given effect bits (the mask of the change).
QTextCharFormat Effects(uint32_t effects, bool on) {
  QTextCharFormat format;
  if (effects & CFE_BOLD) format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  if (effects & CFE_ITALIC) format.setFontItalic(on);
  if (effects & CFE_UNDERLINE) format.setFontUnderline(on);
  if (effects & CFE_STRIKEOUT) format.setFontStrikeOut(on);
  return format;
}

}  // namespace

CLabelRichEdit::CLabelRichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);  // one line, scrolled sideways
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setFrameShape(QFrame::StyledPanel);
  document()->setDocumentMargin(1);
  // EN_CHANGE: the text changed, or the operator typed (a format change alone is none)
  QObject::connect(this, &QTextEdit::textChanged, this, [this] {
    // Qt emits this signal for format changes too, hence the comparison. The typing flag lets
    // through a character typed over an equal one. The text is stored even while the mask is off,
    // so a rewrite by the program is not reported later as a change.
    const QString text = toPlainText();
    if (text == m_lastText && !m_bTyping) return;
    m_lastText = text;
    if ((m_nEventMask & ENM_CHANGE) && m_onChange) m_onChange();
  });
}

uint32_t CLabelRichEdit::SetEventMask(uint32_t mask) {
  const uint32_t before = m_nEventMask;
  m_nEventMask = mask;
  return before;
}

std::u16string CLabelRichEdit::GetWindowText() const {
  const QString text = toPlainText();
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void CLabelRichEdit::SetWindowText(std::u16string_view text) {
  setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  // Qt inserts plain text in the current character format, so without this reset the new text
  // could inherit an underline.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
  setCurrentCharFormat(QTextCharFormat());
}

void CLabelRichEdit::SetSel(int start, int end) {
  // The character count includes the closing paragraph mark: "ABC" counts 4, so the last position
  // is 3. SetSel(0, -1) then selects all three characters, and SetSel(9, 9) puts the caret at 3.
  const int last = std::max(0, document()->characterCount() - 1);
  const auto place = [last](int p) { return p < 0 ? last : std::min(p, last); };
  QTextCursor cursor(document());
  cursor.setPosition(place(start));
  cursor.setPosition(place(end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void CLabelRichEdit::GetSel(int& start, int& end) const {
  const QTextCursor cursor = textCursor();
  // The anchor comes first, so start is greater than end for a selection made backwards.
  start = cursor.anchor();
  end = cursor.position();
}

bool CLabelRichEdit::IsSelectionEffect(uint32_t effects) const {
  const QTextCursor selection = textCursor();
  for (uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT}) {
    if (!(effects & bit)) continue;
    if (!selection.hasSelection()) {
      if (Has(selection.charFormat(), bit)) return true;
      continue;
    }
    bool all = true;
    for (int p = selection.selectionStart(); p < selection.selectionEnd() && all; ++p) {
      QTextCursor one(document());
      one.setPosition(p + 1);  // the format of the character before the position
      all = Has(one.charFormat(), bit);
    }
    if (all) return true;
  }
  return false;
}

void CLabelRichEdit::SetSelectionEffect(uint32_t effects, bool on) {
  QTextCursor cursor = textCursor();
  cursor.mergeCharFormat(Effects(effects, on));
  // textCursor() returns a copy; with an empty selection the changed typing format would be lost
  // if it were not set back.
  setTextCursor(cursor);
}

void CLabelRichEdit::ClearUnderlineForTyping() {
  QTextCursor cursor = textCursor();
  const QTextCharFormat off = Effects(CFE_UNDERLINE, false);
  if (cursor.hasSelection()) {
    // the typed character replaces the selection and would take the format before it
    cursor.mergeCharFormat(off);
    cursor.removeSelectedText();
  }
  // After a removal the format comes from the character to the left, which may be underlined, so
  // the underline is cleared once more while the other effects stay.
  QTextCharFormat next = cursor.charFormat();
  next.merge(off);
  cursor.setCharFormat(next);
  setTextCursor(cursor);
}

void CLabelRichEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();  // one line: Enter belongs to the dialog
    return;
  }
  const QString text = event->text();
  // Only printable input may take this step, because it deletes the selection; a control character
  // such as that of Ctrl+C must leave it alone.
  if (!isReadOnly() && !text.isEmpty() && text.at(0).isPrint()) ClearUnderlineForTyping();
  m_bTyping = true;
  QTextEdit::keyPressEvent(event);
  m_bTyping = false;
}

void CLabelRichEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Text still being composed has no commit string and must not remove the selection yet.
  if (!isReadOnly() && !event->commitString().isEmpty()) ClearUnderlineForTyping();
  m_bTyping = true;
  QTextEdit::inputMethodEvent(event);
  m_bTyping = false;
}

void CLabelRichEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source || !source->hasText()) return;
  ClearUnderlineForTyping();
  QString text = source->text();
  // A line feed would start a second paragraph in this one-line field. Each character is replaced
  // by itself, so "A\r\nB" gets two spaces.
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  m_bTyping = true;
  textCursor().insertText(text, currentCharFormat());
  m_bTyping = false;
}

}  // namespace vyd::figencoding
