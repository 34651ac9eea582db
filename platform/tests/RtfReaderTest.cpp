// The RTF reader of the dialog kit: the formatting of runs and paragraphs, the font and
// colour tables, characters and skipped destinations; and the read text in a QTextEdit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <string>
#include <vector>

#include "platform/ui/RichText.h"
#include "platform/Log.h"
#include "platform/ui/RtfReader.h"

namespace vyd::platform {
namespace {

// A run as the tests write it: its text and "b", "i", "u", the size in half points and
// the colour as flags.
std::string Describe(const RtfRun& r) {
  std::string s = "[" + r.text + "]";
  if (r.format.bold) s += "b";
  if (r.format.italic) s += "i";
  if (r.format.underline) s += "u";
  s += std::to_string(r.format.halfPoints);
  if (r.format.color)
    s += "#" + std::to_string(r.format.color->red) + "," + std::to_string(r.format.color->green) + "," +
         std::to_string(r.format.color->blue);
  return s;
}

// The whole document: paragraphs separated by " | ", runs by blanks.
std::string Describe(const RtfDocument& d) {
  std::string out;
  for (size_t i = 0; i < d.paragraphs.size(); ++i) {
    if (i) out += " | ";
    const RtfParagraph& p = d.paragraphs[i];
    if (p.runs.empty()) out += "<empty>";
    for (size_t k = 0; k < p.runs.size(); ++k) out += (k ? " " : "") + Describe(p.runs[k]);
  }
  return out;
}

const char* const kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl {\\f0\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
    "\\uc1\\pard\\cf1\\ulnone\\f0\\fs16 ";

TEST(RtfReader, RunsAndParagraphs) {
  struct Case {
    std::string rtf;
    const char* expected;
  } cases[] = {
      {"{\\rtf1 plain}", "[plain]24"},
      {"{\\rtf1 a \\b bold\\b0  c}", "[a ]24 [bold]b24 [ c]24"},
      {"{\\rtf1 {\\b in}out}", "[in]b24 [out]24"},
      {"{\\rtf1 \\i it\\i0 \\ul u\\ulnone n\\ul0 x\\ulw w}", "[it]i24 [u]u24 [nx]24 [w]u24"},
      {"{\\rtf1 \\fs16 small\\fs32 big}", "[small]16 [big]32"},
      {"{\\rtf1 \\b\\i\\ul all\\plain none}", "[all]biu24 [none]24"},
      {"{\\rtf1 one\\par two\\par}", "[one]24 | [two]24"},
      {"{\\rtf1 one\\par\\par three}", "[one]24 | <empty> | [three]24"},
      {"{\\rtf1 one\\par\\par}", "[one]24 | <empty>"},
      {"{\\rtf1 a\\line b\\tab c}", "[a\nb\tc]24"},
      {"{\\rtf1 \\{x\\}\\\\}", "[{x}\\]24"},
      {"{\\rtf1 caf\\'e9 \\'80}", "[caf\xC3\xA9 \xE2\x82\xAC]24"},
      {"{\\rtf1 \\u8364?x \\uc2\\u-3913ab c}", "[\xE2\x82\xACx \xEF\x82\xB7 c]24"},
      {"{\\rtf1 a\\~b\\-c}", "[a\xC2\xA0" "bc]24"},
      {"{\\rtf1 {\\*\\generator Riched20;}{\\stylesheet{x}}{\\info{\\title t}}shown}", "[shown]24"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", "[link]24"},
      {"{\\rtf1 line\r\nbreaks\nignored}", "[linebreaksignored]24"},
      {"{\\rtf1 \\b open group", "[open group]b24"},
      {"{\\rtf1 cut \\", "[cut ]24"},
      {"{\\rtf1 x\\'4", "[x]24"},
      {"{\\rtf1 }", ""},
      {std::string(kHead) + "The item \\b %s\\b0  starts at the\\par\r\nsame time.\\par\r\n}",
       "[The item ]16#0,0,0 [%s]b16#0,0,0 [ starts at the]16#0,0,0 | [same time.]16#0,0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ReadRtf(c.rtf)), c.expected) << c.rtf;
}

TEST(RtfReader, FontAndColourTables) {
  const RtfDocument d = ReadRtf(
      "{\\rtf1\\deff1{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss Arial;}\\f2\\fmodern Courier "
      "New;}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "\\cf1 red \\cf2 green \\cf0 auto \\cf9 unknown \\f0 times \\f2 courier}");
  ASSERT_EQ(d.fonts.size(), 3u);
  EXPECT_EQ(d.fonts[0].name, "Times New Roman");
  EXPECT_EQ(d.fonts[0].family, RtfFontFamily::Roman);
  EXPECT_EQ(d.fonts[1].name, "Arial");
  EXPECT_EQ(d.fonts[1].family, RtfFontFamily::Swiss);
  EXPECT_EQ(d.fonts[2].name, "Courier New");
  EXPECT_EQ(d.fonts[2].family, RtfFontFamily::Modern);
  EXPECT_EQ(d.defaultFont, 1);
  ASSERT_EQ(d.colors.size(), 3u);
  EXPECT_FALSE(d.colors[0]);
  EXPECT_EQ(Describe(d), "[red ]24#255,0,0 [green ]24#0,128,0 [auto unknown ]24 [times ]24 [courier]24");
  const auto& runs = d.paragraphs.at(0).runs;
  EXPECT_EQ(runs[0].format.font, 1);  // \deff for runs without \f
  EXPECT_EQ(runs[3].format.font, 0);
  EXPECT_EQ(runs[4].format.font, 2);
  EXPECT_EQ(d.FindFont(2)->name, "Courier New");
  EXPECT_EQ(d.FindFont(7), nullptr);
}

TEST(RtfReader, ParagraphFormatting) {
  const RtfDocument d = ReadRtf(
      "{\\rtf1\\pard\\qc\\li720\\ri360\\fi-180\\sb120\\sa60 centred\\par right\\qr\\par\\pard left\\par"
      "{\\pard\\qj inner\\par}after}");
  ASSERT_EQ(d.paragraphs.size(), 5u);
  const RtfParagraphFormat centred = d.paragraphs[0].format;
  EXPECT_EQ(centred.alignment, RtfAlignment::Center);
  EXPECT_EQ(centred.leftIndent, 720);
  EXPECT_EQ(centred.rightIndent, 360);
  EXPECT_EQ(centred.firstIndent, -180);
  EXPECT_EQ(centred.spaceBefore, 120);
  EXPECT_EQ(centred.spaceAfter, 60);
  // a paragraph takes the formatting in force at its \par
  EXPECT_EQ(d.paragraphs[1].format.alignment, RtfAlignment::Right);
  EXPECT_EQ(d.paragraphs[1].format.leftIndent, 720);
  EXPECT_EQ(d.paragraphs[2].format, RtfParagraphFormat{});
  EXPECT_EQ(d.paragraphs[3].format.alignment, RtfAlignment::Justify);
  EXPECT_EQ(d.paragraphs[4].Text(), "after");

  // an empty paragraph keeps the character formatting of its mark
  const RtfDocument empty = ReadRtf("{\\rtf1\\fs16 a\\par\\b\\par b}");
  ASSERT_EQ(empty.paragraphs.size(), 3u);
  EXPECT_TRUE(empty.paragraphs[1].runs.empty());
  EXPECT_EQ(empty.paragraphs[1].mark.halfPoints, 16);
  EXPECT_TRUE(empty.paragraphs[1].mark.bold);
}

TEST(RtfReader, TabStopsBelongToTheParagraphUntilPard) {
  const RtfDocument d = ReadRtf("{\\rtf1\\pard\\tx142\\tx994 a\\tab b\\par c\\par\\pard\\tx150 d\\par\\pard e\\par}");
  ASSERT_EQ(d.paragraphs.size(), 4u);
  EXPECT_EQ(d.paragraphs[0].format.tabStops, (std::vector<int>{142, 994}));
  EXPECT_EQ(d.paragraphs[0].Text(), "a\tb");
  EXPECT_EQ(d.paragraphs[1].format.tabStops, (std::vector<int>{142, 994}));
  EXPECT_EQ(d.paragraphs[2].format.tabStops, std::vector<int>{150});
  EXPECT_TRUE(d.paragraphs[3].format.tabStops.empty());
}

// A paragraph keeps at most kRtfMaxTabStops tab stops, the first ones given; groups
// opened after them (each keeps the formatting to restore) cost no more for them.
TEST(RtfReader, TabStopsAreBoundedPerParagraph) {
  std::string text = "{\\rtf1\\pard";
  std::vector<int> first;
  for (int i = 1; i <= 2000; ++i) {
    text += "\\tx" + std::to_string(i * 10);
    if (first.size() < kRtfMaxTabStops) first.push_back(i * 10);
  }
  text += std::string(2000, '{') + "a" + std::string(2000, '}') + "\\par\\tx5 b\\par\\pard c\\par}";
  const RtfDocument d = ReadRtf(text);
  ASSERT_EQ(d.paragraphs.size(), 3u);
  EXPECT_EQ(d.paragraphs[0].Text(), "a");
  EXPECT_EQ(d.paragraphs[0].format.tabStops, first);
  // a full list takes no more until \pard
  EXPECT_EQ(d.paragraphs[1].format.tabStops, first);
  EXPECT_TRUE(d.paragraphs[2].format.tabStops.empty());
}

// Groups nest at most kRtfMaxGroupDepth deep: one opened deeper is read as part of the
// group around it (its text kept, what it sets lasting until that group closes), and the
// reader says so once in the log.
TEST(RtfReader, GroupsDeeperThanTheBoundAreReadAsPartOfTheGroupAroundThem) {
  std::vector<std::string> logged;
  SetLogSink([&](LogLevel, const std::string& line) { logged.push_back(line); });
  const std::string open(kRtfMaxGroupDepth - 1, '{'), close(kRtfMaxGroupDepth - 1, '}');
  struct Case {
    std::string rtf;
    const char* expected;
    size_t logged;
  } cases[] = {
      // the innermost group is the last one kept: it restores its formatting
      {"{\\rtf1 " + open.substr(1) + "{\\b x}y" + close.substr(1) + "z}", "[x]b24 [yz]24", 0},
      // one deeper: its bold lasts to the end of the group around it
      {"{\\rtf1 " + open + "{\\b x}y" + close + "z}", "[xy]b24 [z]24", 1},
      {"{\\rtf1 " + open + "{{{\\i x}}y}" + close + "z}", "[xy]i24 [z]24", 1},
  };
  for (const Case& c : cases) {
    logged.clear();
    EXPECT_EQ(Describe(ReadRtf(c.rtf)), c.expected) << c.rtf.size();
    EXPECT_EQ(logged.size(), c.logged);
  }
  SetLogSink({});
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("deeper than 256; 3 deeper groups"), std::string::npos) << logged[0];
}

TEST(RtfReader, PlainTextIsNoRtf) {
  EXPECT_TRUE(IsRtf("{\\rtf1 x}"));
  EXPECT_TRUE(IsRtf("  \r\n{\\rtf1 x}"));
  EXPECT_FALSE(IsRtf("{\\rt x}"));
  EXPECT_FALSE(IsRtf("plain {\\rtf1"));
  const RtfDocument d = ReadRtf("first line\r\nsecond \\b line\n\nf\xFC" "nf\n");
  EXPECT_EQ(Describe(d), "[first line]24 | [second \\b line]24 | <empty> | [f\xC3\xBCnf]24");
  EXPECT_EQ(d.PlainText(), "first line\nsecond \\b line\n\nf\xC3\xBCnf");
}

class RichTextInEdit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
};

TEST_F(RichTextInEdit, FormatsReachTheDocument) {
  QTextEdit edit;
  SetRtfText(&edit,
             "{\\rtf1{\\fonttbl{\\f0\\fswiss Nonexistent Face;}}{\\colortbl;\\red0\\green0\\blue255;}"
             "\\pard\\qc\\f0\\fs20 \\b Problem\\b0 :\\par\\pard\\li360 \\i slanted\\i0  \\ul under\\ulnone  "
             "\\cf1 blue\\cf0\\par\\par end}");
  QTextDocument* doc = edit.document();
  ASSERT_EQ(doc->blockCount(), 4);
  EXPECT_EQ(doc->toPlainText(), "Problem:\nslanted under blue\n\nend");

  QTextBlock first = doc->begin();
  EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QTextBlock::iterator it = first.begin();
  ASSERT_FALSE(it.atEnd());
  EXPECT_EQ(it.fragment().text(), "Problem");
  EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
  EXPECT_DOUBLE_EQ(it.fragment().charFormat().fontPointSize(), 10.0);
  ++it;
  EXPECT_EQ(it.fragment().text(), ":");
  EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Normal);

  QTextBlock second = first.next();
  EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 24.0);  // 360 twips at 96 dpi
  std::vector<std::pair<QString, QTextCharFormat>> fragments;
  for (QTextBlock::iterator f = second.begin(); !f.atEnd(); ++f)
    fragments.emplace_back(f.fragment().text(), f.fragment().charFormat());
  ASSERT_EQ(fragments.size(), 5u);
  EXPECT_TRUE(fragments[0].second.fontItalic());
  EXPECT_TRUE(fragments[2].second.fontUnderline());
  EXPECT_EQ(fragments[4].first, "blue");
  EXPECT_EQ(fragments[4].second.foreground().color(), QColor(0, 0, 255));
  // a face the desktop lacks leaves the edit's own family
  EXPECT_TRUE(fragments[0].second.fontFamilies().toStringList().isEmpty());
}

TEST_F(RichTextInEdit, PlainTextKeepsTheEditFont) {
  QTextEdit edit;
  SetRtfText(&edit, "no rich text\r\nhere \xE9");
  EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("no rich text\nhere \xC3\xA9"));
}

}  // namespace
}  // namespace vyd::platform
