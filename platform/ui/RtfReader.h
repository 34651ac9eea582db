#pragma once
// The reader of the rich text (RTF) that the station's message boxes and texts carry: the
// subset that a rich edit control of the original shows for them, read into paragraphs of
// formatted runs (no Qt here, library vydplatform; RichText.h puts the result into a
// QTextEdit).
//
// Read:
//   - groups { } with their formatting, which a closing brace restores;
//   - character formatting: \b \i \ul (\ulnone, \ul0, \b0, \i0 switch off; the other
//     underline kinds \uld \ulw ... count as underline), \fs<half points>, \f<font>,
//     \cf<colour>, \plain (back to the defaults);
//   - paragraphs: \par ends one, \pard resets the paragraph formatting, \ql \qc \qr \qj
//     alignment, \li \ri \fi indents and \sb \sa spacing in twips, \tx tab stops in twips
//     (left tabs, in the order given; at most kRtfMaxTabStops a paragraph, as the rich edit
//     control keeps them: later ones are not taken); \line breaks a line inside a
//     paragraph, \tab is a tab;
//   - the font table (\fonttbl: \f<n>, the family \fnil \froman \fswiss \fmodern \fscript
//     \fdecor \ftech, the name up to ';') and the colour table (\colortbl: \red \green
//     \blue, entries ended by ';', the first entry, usually empty, being the automatic
//     colour);
//   - characters: Windows-1252 text, \'hh, \uN (a signed 16-bit code, followed by \ucN
//     fallback characters, 1 by default, that are skipped), \\ \{ \}, \~ (no-break
//     space), \_ (no-break hyphen); \- (optional hyphen) and line ends in the source are
//     dropped.
// Skipped: the destinations \* (ignorable), \stylesheet, \info, \pict, \object,
// \header and \footer kinds, \field instructions (\fldinst; the result \fldrslt is shown),
// and every control word not listed.
//
// A text that does not begin with "{\rtf" is no RTF (IsRtf); the reader takes it as
// plain text, one paragraph per line.
//
// Groups nest at most kRtfMaxGroupDepth deep (the reader keeps the formatting of every
// open group). A group opened deeper is read as part of the group around it: its text is
// kept, and what it sets lasts until that group closes. The reader logs once how many
// groups it read so.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {

// The tab stops a paragraph holds at most (the rich edit control's limit).
inline constexpr size_t kRtfMaxTabStops = 32;
// How deep groups nest at most; far deeper than any text of the station.
inline constexpr size_t kRtfMaxGroupDepth = 256;

struct RtfColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const RtfColor&) const = default;
};

enum class RtfFontFamily { Nil, Roman, Swiss, Modern, Script, Decor, Tech };

struct RtfFont {
  int number = 0;
  std::string name;  // UTF-8
  RtfFontFamily family = RtfFontFamily::Nil;
};

struct RtfCharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;   // \fs; 24 (12 point) is RTF's default
  int font = -1;         // \f number; -1 none (the reader takes \deff)
  std::optional<RtfColor> color;  // none: the automatic colour
  bool operator==(const RtfCharFormat&) const = default;
};

enum class RtfAlignment { Left, Center, Right, Justify };

struct RtfParagraphFormat {
  RtfAlignment alignment = RtfAlignment::Left;
  int leftIndent = 0;   // twips
  int rightIndent = 0;
  int firstIndent = 0;  // of the first line, against the left indent
  int spaceBefore = 0;
  int spaceAfter = 0;
  std::vector<int> tabStops;  // twips, left tabs
  bool operator==(const RtfParagraphFormat&) const = default;
};

struct RtfRun {
  std::string text;  // UTF-8; '\n' is a line break inside the paragraph (\line)
  RtfCharFormat format;
};

struct RtfParagraph {
  RtfParagraphFormat format;
  // the character formatting of the paragraph's mark (in force at its end): the height of
  // an empty paragraph
  RtfCharFormat mark;
  std::vector<RtfRun> runs;
  std::string Text() const;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  std::vector<RtfFont> fonts;
  std::vector<std::optional<RtfColor>> colors;  // \cf index; none: automatic
  int defaultFont = 0;                          // \deff

  const RtfFont* FindFont(int number) const;
  // The paragraphs' texts joined with '\n'.
  std::string PlainText() const;
};

// Whether the text is RTF (begins with "{\rtf", blanks before it allowed).
bool IsRtf(std::string_view text);

// Reads an RTF text (or a plain text, see above). A text that ends early (an open group,
// a cut control word) gives what was read up to there. The mark of a last \par opens no
// paragraph of its own, as the rich edit control reads it ("a\par}" is one paragraph,
// "a\par\par}" two); a plain text's last line end likewise.
RtfDocument ReadRtf(std::string_view text);

}  // namespace vyd::platform
