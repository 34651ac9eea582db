/*
 * Runs a text field in which character effects carry meaning beside the text itself. Whole labels
 * go in and out as UTF-16, while SetSel followed by IsSelectionEffect or SetSelectionEffect reads
 * or marks single stretches of them. Printable keys, input method commits and pasted text each
 * pass through ClearTypingUnderline before they are inserted.
 */
#include "configeditor/ui/LabelRichEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vyd::configeditor {
namespace {

// One matching effect is enough for true, so a caller that must tell the effects apart passes one
// bit at a time.
bool HasEffects(const QTextCharFormat& format, uint32_t effects) {
  return ((effects & CFE_BOLD) && format.fontWeight() >= QFont::Bold) || ((effects & CFE_ITALIC) && format.fontItalic()) ||
         ((effects & CFE_UNDERLINE) && format.fontUnderline()) || ((effects & CFE_STRIKEOUT) && format.fontStrikeOut());
}

// Sets a property only for the bits named, so merging the result leaves the other effects of the
// text as they were.
QTextCharFormat EffectFormat(uint32_t effects, bool on) {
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
  setLineWrapMode(QTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

std::u16string CLabelRichEdit::GetWindowText() const {
  const QString text = toPlainText();
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void CLabelRichEdit::SetWindowText(std::u16string_view text) {
  setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  // Effects of the previous label could otherwise carry over into the new text, or into what is
  // typed next.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
  setCurrentCharFormat(QTextCharFormat());
}

void CLabelRichEdit::SetSel(int start, int end) {
  QTextCursor cursor(document());
  // characterCount also counts the closing paragraph mark: ABC gives 4, so last is 3 and SetSel(0,
  // -1) selects all three characters.
  const int last = std::max(0, document()->characterCount() - 1);
  const auto place = [last](int p) { return p < 0 ? last : std::min(p, last); };
  cursor.setPosition(place(start));
  cursor.setPosition(place(end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

bool CLabelRichEdit::IsSelectionEffect(uint32_t effects) const {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection()) return HasEffects(currentCharFormat(), effects);
  const int from = selection.selectionStart();
  const int to = selection.selectionEnd();
  // Each effect is tested alone over the whole selection. With bold on the first half and italic
  // on the second, neither covers it and the answer is false.
  for (uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT}) {
    if ((effects & bit) == 0) continue;
    bool all = true;
    for (int p = from; p < to && all; ++p) {
      QTextCursor one(document());
      one.setPosition(p + 1);  // the format of the character before the position
      all = HasEffects(one.charFormat(), bit);
    }
    if (all) return true;
  }
  return false;
}

void CLabelRichEdit::SetSelectionEffect(uint32_t effects, bool on) { mergeCurrentCharFormat(EffectFormat(effects, on)); }

void CLabelRichEdit::ClearTypingUnderline() {
  const QTextCharFormat off = EffectFormat(CFE_UNDERLINE, false);
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) {
    // The typed character replaces the selection: its underline goes with it, and the
    // character would otherwise take the format of the one before the selection.
    cursor.mergeCharFormat(off);
    cursor.removeSelectedText();
  }
  // What is typed next takes the cursor's format, without the underline.
  QTextCharFormat next = cursor.charFormat();
  next.merge(off);
  cursor.setCharFormat(next);
  setTextCursor(cursor);
}

void CLabelRichEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  const QString text = event->text();
  // Control characters and keys without text must not get past this test, because
  // ClearTypingUnderline also removes the selected text.
  if (!text.isEmpty() && text.at(0).isPrint()) ClearTypingUnderline();
  QTextEdit::keyPressEvent(event);
}

void CLabelRichEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Composition updates that commit nothing leave the selection and its underline alone.
  if (!event->commitString().isEmpty()) ClearTypingUnderline();
  QTextEdit::inputMethodEvent(event);
}

void CLabelRichEdit::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  ClearTypingUnderline();
  QString text = source->text();
  // Each break character becomes one space, so a CR LF pair gives two.
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  textCursor().insertText(text, currentCharFormat());
}

}  // namespace vyd::configeditor
