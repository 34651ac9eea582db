/*
 * Gives a Qt plain text widget the positions and text of an edit control whose line breaks are CR
 * LF, while the document holds one character per break. SetSel converts edit positions to document
 * positions, and ReplaceSel then replaces that stored range.
 */
#include "download/OutputEdit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "common/QtText.h"

namespace vyd::download {

CQtOutputEdit::CQtOutputEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

size_t CQtOutputEdit::GetTextLength() const {
  const QString t = toPlainText();
  return static_cast<size_t>(t.size() + t.count(QLatin1Char('\n')));
}

int CQtOutputEdit::DocumentPosition(size_t editPosition) const {
  const QString t = toPlainText();
  size_t at = 0;
  int i = 0;
  // A break counts as two: in "ab", break, "cd", edit position 4 gives document position 3.
  // Position 3, inside the break, also gives 3, and one past the end gives the document's end.
  for (; i < t.size() && at < editPosition; ++i) at += t[i] == QLatin1Char('\n') ? 2 : 1;
  return i;
}

void CQtOutputEdit::SetSel(size_t start, size_t end) {
  selStart_ = DocumentPosition(start);
  // An end before the start gives an empty selection at the start.
  selEnd_ = DocumentPosition(std::max(start, end));
}

void CQtOutputEdit::ReplaceSel(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // CR LF becomes one break, and so does a lone CR below.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i] == '\r' ? '\n' : text[i];
  }
  QTextCursor c(document());
  c.setPosition(selStart_);
  c.setPosition(selEnd_, QTextCursor::KeepAnchor);
  const QString q = ToQString(plain);
  c.insertText(q);
  // The selection collapses behind the inserted text, so a further ReplaceSel continues there.
  selStart_ = selEnd_ = c.position();
}

int CQtOutputEdit::GetLineCount() const {
  return document()->blockCount();
}

int CQtOutputEdit::GetFirstVisibleLine() const {
  return verticalScrollBar()->value();
}

void CQtOutputEdit::LineScroll(int lines) {
  verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

std::string CQtOutputEdit::Text() const {
  std::string out;
  for (char c : FromQString(toPlainText())) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace vyd::download
