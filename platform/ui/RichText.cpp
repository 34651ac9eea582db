/*
 * Turns a parsed RTF document into the contents of a QTextDocument and puts RTF or plain text into
 * a QTextEdit. SetRtfText looks at the start of the text: RTF goes through ReadRtf and on to
 * FillTextDocument, anything else is set as plain text. FillTextDocument writes through one
 * cursor, a text block for each paragraph and an insertion for each run, with formats translated
 * by the helpers above it.
 */
#include "platform/ui/RichText.h"

#include <QFontDatabase>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "common/QtText.h"
#include "platform/ui/RtfReader.h"

namespace vyd::platform {
namespace {

// Twips (1/1440 inch) in the pixels of a 96-dpi desktop, the unit of the document's
// margins.
double TwipsToPixels(int twips) { return twips * 96.0 / 1440.0; }

Qt::Alignment AlignmentOf(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Center: return Qt::AlignHCenter;
    case RtfAlignment::Right: return Qt::AlignRight;
    case RtfAlignment::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

QTextBlockFormat BlockFormatOf(const RtfParagraphFormat& p) {
  QTextBlockFormat f;
  f.setAlignment(AlignmentOf(p.alignment));
  // Twips become pixels: a left indent of 720 gives 720 * 96 / 1440 = 48.
  f.setLeftMargin(TwipsToPixels(p.leftIndent));
  f.setRightMargin(TwipsToPixels(p.rightIndent));
  f.setTextIndent(TwipsToPixels(p.firstIndent));
  f.setTopMargin(TwipsToPixels(p.spaceBefore));
  f.setBottomMargin(TwipsToPixels(p.spaceAfter));
  if (!p.tabStops.empty()) {
    QList<QTextOption::Tab> tabs;
    for (int t : p.tabStops) tabs.append(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
    f.setTabPositions(tabs);
  }
  return f;
}

// The family to ask for: the font's own name where the desktop has it, else a generic
// family of its kind; empty keeps the document's font.
QString FamilyOf(const RtfFont* font) {
  // A font number missing from the font table arrives here as null and leaves the family unset.
  if (!font) return {};
  const QString name = QString::fromUtf8(font->name.c_str());
  if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return name;
  switch (font->family) {
    case RtfFontFamily::Roman: return QStringLiteral("serif");
    case RtfFontFamily::Modern: return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    default: return {};
  }
}

QTextCharFormat CharFormatOf(const RtfCharFormat& c, const RtfDocument& doc) {
  QTextCharFormat f;
  f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(c.italic);
  f.setFontUnderline(c.underline);
  // RTF counts sizes in half points, so 24 becomes 12 points.
  f.setFontPointSize(c.halfPoints / 2.0);
  const QString family = FamilyOf(doc.FindFont(c.font));
  if (!family.isEmpty()) f.setFontFamilies({family});
  // Without a colour the foreground stays unset, so the text takes the edit's own colour.
  if (c.color) f.setForeground(QColor(c.color->red, c.color->green, c.color->blue));
  return f;
}

}  // namespace

void FillTextDocument(QTextDocument& target, const RtfDocument& rtf) {
  target.clear();
  QTextCursor cursor(&target);
  for (size_t i = 0; i < rtf.paragraphs.size(); ++i) {
    const RtfParagraph& p = rtf.paragraphs[i];
    const QTextBlockFormat block = BlockFormatOf(p.format);
    // the empty line's height is that of the paragraph's own font (of its mark)
    const QTextCharFormat mark = CharFormatOf(p.runs.empty() ? p.mark : p.runs.front().format, rtf);
    // A cleared document still holds one empty block. The first paragraph formats that block;
    // inserting one would leave a blank line on top.
    if (i == 0) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(mark);
    } else {
      cursor.insertBlock(block, mark);
    }
    for (const RtfRun& run : p.runs) {
      QString text = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
      // A line break inside a paragraph must stay in its block; insertText would start a new block
      // at a plain line feed.
      text.replace(QChar('\n'), QChar::LineSeparator);
      cursor.insertText(text, CharFormatOf(run.format, rtf));
    }
  }
}

void SetRtfText(QTextEdit* edit, std::string_view rtf) {
  if (!edit) return;
  if (IsRtf(rtf))
    FillTextDocument(*edit->document(), ReadRtf(rtf));
  else
    edit->setPlainText(ToQString(rtf));
}

}  // namespace vyd::platform
