/*
 * Reads RTF text into paragraphs of formatted runs, in one pass over the bytes. Read hands braces
 * to the group stack, backslashes to ControlSymbolOrWord and other bytes to Char; all of them work
 * on state_, whose destination decides whether text lands in the document, a font name, the colour
 * table or nowhere. Shown text passes through Append into current_, which FinishParagraph moves to
 * the document. ReadRtf is the way in and splits text that is not RTF into lines instead.
 */
#include "platform/ui/RtfReader.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "common/Cp1252.h"
#include "platform/Log.h"

namespace vyd::platform {
namespace {

// Where the text of a group goes.
enum class Destination {
  Text,       // the document
  Skip,       // nowhere
  FontTable,  // font names
  ColorTable,
};

// The paragraph formatting as a group keeps it: the tab stops in a fixed array, so that a
// group costs the same however many tab stops the text sets, and no allocation.
struct ParagraphState {
  RtfAlignment alignment = RtfAlignment::Left;
  int leftIndent = 0;
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  std::array<int, kRtfMaxTabStops> tabStops{};
  // The first tabCount entries of tabStops are valid. The count is a uint8_t, so kRtfMaxTabStops
  // must not exceed 255 or it would wrap.
  uint8_t tabCount = 0;

  RtfParagraphFormat Format() const {
    RtfParagraphFormat f;
    f.alignment = alignment;
    f.leftIndent = leftIndent;
    f.rightIndent = rightIndent;
    f.firstIndent = firstIndent;
    f.spaceBefore = spaceBefore;
    f.spaceAfter = spaceAfter;
    f.tabStops.assign(tabStops.begin(), tabStops.begin() + tabCount);
    return f;
  }
};

// What an opening brace saves and its closing brace restores. A new group starts with a copy, so
// it inherits everything until it changes it.
struct GroupState {
  RtfCharFormat chars;
  ParagraphState paragraph;
  Destination destination = Destination::Text;
  int unicodeSkip = 1;  // \uc
};

// Serves one reading: Read moves the document out at its end. The text is held as a view, so its
// bytes must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  RtfDocument Read() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '{') {
        ++pos_;
        if (stack_.size() < kRtfMaxGroupDepth) {
          stack_.push_back(state_);
        } else {
          // deeper than the bound: read as part of the group around it
          ++merged_;
          ++mergedTotal_;
        }
      } else if (c == '}') {
        ++pos_;
        // Merged groups are the innermost ones, so closing braces count them off before any state
        // is popped. Two groups beyond the bound make merged_ 2; the next two closing braces bring
        // it to 0 and the third ends a real group.
        if (merged_ > 0)
          --merged_;
        else
          EndGroup();
      } else if (c == '\\') {
        ++pos_;
        ControlSymbolOrWord();
      } else if (c == '\r' || c == '\n') {
        // Bare line ends in RTF only wrap the source and are not text.
        ++pos_;
      } else {
        ++pos_;
        Char(static_cast<unsigned char>(c));
      }
    }
    while (!stack_.empty()) EndGroup();
    // text after the last \par is the last paragraph; the mark of a last \par opens none
    FinishParagraph(false);
    // The default font is filled in at the end, when \deff has been read wherever it stood. A
    // negative number marks a run or paragraph mark that chose no font.
    for (RtfParagraph& p : doc_.paragraphs) {
      if (p.mark.font < 0) p.mark.font = doc_.defaultFont;
      for (RtfRun& r : p.runs)
        if (r.format.font < 0) r.format.font = doc_.defaultFont;
    }
    if (mergedTotal_ > 0)
      LogF(LogLevel::Warning,
           "the rich text nests groups deeper than %zu; %zu deeper groups were read as part of the group around them",
           kRtfMaxGroupDepth, mergedTotal_);
    if (tabsRefused_ > 0)
      LogF(LogLevel::Debug, "the rich text sets more than %zu tab stops in a paragraph; %zu were not taken",
           kRtfMaxTabStops, tabsRefused_);
    return std::move(doc_);
  }

 private:
  void EndGroup() {
    // Closes an entry that lacks its semicolon. After a semicolon the entry is already finished
    // and the call does nothing.
    if (state_.destination == Destination::FontTable) FinishFont();
    if (stack_.empty()) return;  // a stray brace
    // The inner destination and paragraph are taken before the saved state overwrites them. Read
    // also closes groups left open this way, so the last paragraph keeps its alignment even
    // without a \par.
    const Destination inner = state_.destination;
    const ParagraphState paragraph = state_.paragraph;
    state_ = stack_.back();
    stack_.pop_back();
    // Paragraph formatting set inside a group of the text holds for the paragraph in
    // which it was set, as the rich edit keeps it.
    if (inner == Destination::Text && state_.destination == Destination::Text) state_.paragraph = paragraph;
  }

  // Called with pos_ just after the backslash. For "\fs24 Hi" the word is "fs", the parameter 24,
  // the space is swallowed and "Hi" is left for Read.
  void ControlSymbolOrWord() {
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      Symbol(c);
      return;
    }
    size_t start = pos_;
    while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    bool hasParam = false;
    long param = 0;
    if (pos_ < text_.size() && (text_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(text_[pos_])))) {
      size_t numStart = pos_;
      if (text_[pos_] == '-') ++pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && pos_ - numStart < 10) ++pos_;
      const std::string number(text_.substr(numStart, pos_ - numStart));
      if (number != "-") {
        hasParam = true;
        param = std::strtol(number.c_str(), nullptr, 10);
      }
      // digits beyond what a parameter holds belong to nothing
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Just one space belongs to the control word; a second one is text.
    if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;  // the delimiter
    Word(word, hasParam, static_cast<int>(param));
  }

  void Symbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        // Escaped characters go through Char, so they follow the current destination as plain
        // bytes do.
        Char(static_cast<unsigned char>(c));
        break;
      case '~':
        Code(0x00A0);
        break;
      case '_':
        Code(0x2011);
        break;
      case '*':
        // an ignorable destination: none of them shows anything
        state_.destination = Destination::Skip;
        break;
      case '\'': {
        if (pos_ + 2 > text_.size()) {
          pos_ = text_.size();
          return;
        }
        const std::string hex(text_.substr(pos_, 2));
        char* end = nullptr;
        const long v = std::strtol(hex.c_str(), &end, 16);
        // pos_ has not moved yet, so the characters after the quote are then read as ordinary
        // ones.
        if (end != hex.c_str() + 2) return;  // not two hex digits: nothing
        pos_ += 2;
        // For \'e9 the value is 0xE9, a Windows-1252 byte that Char converts like any other.
        Char(static_cast<unsigned char>(v));
        break;
      }
      // With a CR LF pair the CR ends the paragraph here and Read drops the LF, so no second,
      // empty paragraph appears.
      case '\r':
      case '\n':
        FinishParagraph(true);  // a backslash before a line end is \par
        break;
      default:
        break;  // \- and the rest: nothing to show
    }
  }

  // The order of the tests matters. Words that open a destination come first, then the table and
  // skip states take the rest, so that \f0 inside the font table starts an entry there and in the
  // text selects a font.
  void Word(std::string_view w, bool hasParam, int param) {
    // A switch without a parameter turns on: \b and \b1 give bold, \b0 ends it.
    const bool on = !hasParam || param != 0;
    RtfCharFormat& f = state_.chars;
    ParagraphState& p = state_.paragraph;
    if (w == "deff") {
      if (hasParam) doc_.defaultFont = param;
    } else if (w == "fonttbl") {
      state_.destination = Destination::FontTable;
      font_ = RtfFont{};
      fontOpen_ = false;
    } else if (w == "colortbl") {
      state_.destination = Destination::ColorTable;
      color_ = RtfColor{};
      colorSet_ = false;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
               w == "headerl" || w == "headerr" || w == "headerf" || w == "footer" || w == "footerl" ||
               w == "footerr" || w == "footerf" || w == "fldinst" || w == "footnote" || w == "bkmkstart" ||
               w == "bkmkend" || w == "themedata" || w == "colorschememapping" || w == "latentstyles" ||
               w == "datastore" || w == "generator" || w == "xmlnstbl" || w == "listtable" ||
               w == "listoverridetable" || w == "rsidtbl" || w == "mmathPr") {
      // Holds until the closing brace restores the state of the group around it.
      state_.destination = Destination::Skip;
    } else if (state_.destination == Destination::FontTable) {
      FontWord(w, hasParam, param);
    } else if (state_.destination == Destination::ColorTable) {
      // colorSet_ tells an entry that names a component, even black with three zeros, from an
      // empty one, which means no colour of its own.
      if (w == "red") color_.red = static_cast<uint8_t>(param), colorSet_ = true;
      else if (w == "green") color_.green = static_cast<uint8_t>(param), colorSet_ = true;
      else if (w == "blue") color_.blue = static_cast<uint8_t>(param), colorSet_ = true;
    } else if (state_.destination == Destination::Skip) {
      return;
    } else if (w == "b") {
      f.bold = on;
    } else if (w == "i") {
      f.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "uldb" ||
               w == "ulth" || w == "ulw" || w == "ulwave") {
      f.underline = on;
    } else if (w == "ulnone") {
      f.underline = false;
    } else if (w == "fs") {
      // A missing, zero or negative size falls back to 24 half points, that is 12 points.
      f.halfPoints = hasParam && param > 0 ? param : 24;
    } else if (w == "f") {
      if (hasParam) f.font = param;
    } else if (w == "cf") {
      // The colour is looked up now, so the table must come before the text that uses it. With a
      // table of an empty entry and then red, \cf1 gives red; \cf0 or a number past the end clears
      // the colour.
      const int n = hasParam ? param : 0;
      if (n > 0 && static_cast<size_t>(n) < doc_.colors.size())
        f.color = doc_.colors[static_cast<size_t>(n)];
      else
        f.color.reset();
    } else if (w == "plain") {
      f = RtfCharFormat{};
    } else if (w == "pard") {
      // Resetting tabCount to 0 drops the tab stops as well.
      p = ParagraphState{};
    } else if (w == "ql") {
      p.alignment = RtfAlignment::Left;
    } else if (w == "qc") {
      p.alignment = RtfAlignment::Center;
    } else if (w == "qr") {
      p.alignment = RtfAlignment::Right;
    } else if (w == "qj") {
      p.alignment = RtfAlignment::Justify;
    } else if (w == "li") {
      p.leftIndent = param;
    } else if (w == "ri") {
      p.rightIndent = param;
    } else if (w == "fi") {
      p.firstIndent = param;
    } else if (w == "sb") {
      p.spaceBefore = param;
    } else if (w == "sa") {
      p.spaceAfter = param;
    } else if (w == "tx") {
      // a paragraph holds at most kRtfMaxTabStops; later ones are not taken
      if (hasParam && param >= 0) {
        if (p.tabCount < kRtfMaxTabStops)
          p.tabStops[p.tabCount++] = param;
        else
          ++tabsRefused_;
      }
    } else if (w == "par") {
      FinishParagraph(true);
    } else if (w == "line") {
      Append("\n");
    } else if (w == "tab") {
      Append("\t");
    } else if (w == "emdash") {
      Code(0x2014);
    } else if (w == "endash") {
      Code(0x2013);
    } else if (w == "bullet") {
      Code(0x2022);
    } else if (w == "lquote") {
      Code(0x2018);
    } else if (w == "rquote") {
      Code(0x2019);
    } else if (w == "ldblquote") {
      Code(0x201C);
    } else if (w == "rdblquote") {
      Code(0x201D);
    } else if (w == "uc") {
      if (hasParam && param >= 0) state_.unicodeSkip = param;
    } else if (w == "u") {
      if (!hasParam) return;
      int code = param;
      // The parameter is a signed 16-bit number, so larger codes come as negatives: -3913 becomes
      // 61623, U+F0B7.
      if (code < 0) code += 65536;
      Code(static_cast<char32_t>(code));
      SkipFallback(state_.unicodeSkip);
    }
  }

  void FontWord(std::string_view w, bool hasParam, int param) {
    if (w == "f" && hasParam) {
      // A new font number also ends an entry still open, so entries work with or without braces of
      // their own.
      if (fontOpen_) FinishFont();
      font_ = RtfFont{};
      font_.number = param;
      fontOpen_ = true;
    } else if (w == "fnil") {
      font_.family = RtfFontFamily::Nil;
    } else if (w == "froman") {
      font_.family = RtfFontFamily::Roman;
    } else if (w == "fswiss") {
      font_.family = RtfFontFamily::Swiss;
    } else if (w == "fmodern") {
      font_.family = RtfFontFamily::Modern;
    } else if (w == "fscript") {
      font_.family = RtfFontFamily::Script;
    } else if (w == "fdecor") {
      font_.family = RtfFontFamily::Decor;
    } else if (w == "ftech") {
      font_.family = RtfFontFamily::Tech;
    }
    // \fcharset, \fprq and the rest say nothing the display needs
  }

  // Stores the open entry; callers may call it again, since it does nothing while none is open.
  // The name is collected as raw bytes, trimmed of spaces at both ends and converted as a whole.
  void FinishFont() {
    if (!fontOpen_) return;
    std::string name = fontName_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    size_t lead = 0;
    while (lead < name.size() && name[lead] == ' ') ++lead;
    font_.name = Cp1252ToUtf8(name.substr(lead));
    doc_.fonts.push_back(font_);
    fontName_.clear();
    fontOpen_ = false;
  }

  // Skips n fallback characters after \u (a control word, \'hh or a symbol counts as one).
  void SkipFallback(int n) {
    while (n > 0 && pos_ < text_.size()) {
      const char c = text_[pos_];
      // The fallback never crosses a group boundary. The brace is left for Read, which must see it
      // to keep the groups balanced.
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        ++pos_;
        if (pos_ >= text_.size()) return;
        if (text_[pos_] == '\'') {
          // pos_ stands on the quote, so 3 covers it and both hex digits; the minimum keeps it
          // inside a truncated text.
          pos_ = std::min(text_.size(), pos_ + 3);
        } else if (std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
          while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
          if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
          while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
          if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        } else {
          ++pos_;
        }
      } else {
        ++pos_;
      }
      --n;
    }
  }

  void Char(unsigned char c) {
    switch (state_.destination) {
      case Destination::Text:
        Code(Cp1252ToUnicode(c));
        break;
      case Destination::FontTable:
        if (c == ';')
          FinishFont();
        else {
          if (!fontOpen_) {
            if (c == ' ' || c == '\t') break;  // between the entries
            font_ = RtfFont{};
            fontOpen_ = true;
          }
          fontName_.push_back(static_cast<char>(c));
        }
        break;
      case Destination::ColorTable:
        if (c == ';') {
          // The semicolon ends an entry, and empty ones are stored too, because \cf counts entries
          // by position.
          doc_.colors.push_back(colorSet_ ? std::optional<RtfColor>(color_) : std::nullopt);
          color_ = RtfColor{};
          colorSet_ = false;
        }
        break;
      case Destination::Skip:
        break;
    }
  }

  void Code(char32_t cp) {
    // Symbol calls this directly for \~ and \_, so the destination is checked here as well as in
    // Char.
    if (state_.destination != Destination::Text) return;
    std::string utf8;
    AppendUtf8(utf8, cp);
    Append(utf8);
  }

  void Append(std::string_view utf8) {
    if (state_.destination != Destination::Text) return;
    if (!open_) {
      open_ = true;
      current_ = RtfParagraph{};
    }
    // A new run starts only when the format differs from the last run's. Switching bold on and off
    // again with no text between adds none.
    if (current_.runs.empty() || !(current_.runs.back().format == state_.chars))
      current_.runs.push_back(RtfRun{{}, state_.chars});
    current_.runs.back().text += utf8;
  }

  // Ends the paragraph being written; with `mark` (a \par) also an empty one.
  void FinishParagraph(bool mark) {
    if (state_.destination != Destination::Text) return;
    // Without a mark an unopened paragraph is dropped, so "A\par" at the end of the text gives one
    // paragraph, not two.
    if (!open_ && !mark) return;
    if (!open_) current_ = RtfParagraph{};
    // The formatting is taken as it stands at the end of the paragraph, so an alignment set after
    // its first words still covers all of it.
    current_.format = state_.paragraph.Format();
    current_.mark = state_.chars;
    doc_.paragraphs.push_back(std::move(current_));
    current_ = RtfParagraph{};
    open_ = false;
  }

  std::string_view text_;
  size_t pos_ = 0;
  RtfDocument doc_;
  GroupState state_;
  std::vector<GroupState> stack_;  // at most kRtfMaxGroupDepth
  // Groups opened deeper than the bound and not closed yet, and all of them in the text.
  size_t merged_ = 0;
  size_t mergedTotal_ = 0;
  // Holds content only while open_ is set; Append opens it and FinishParagraph empties it.
  RtfParagraph current_;
  bool open_ = false;
  size_t tabsRefused_ = 0;  // beyond kRtfMaxTabStops
  // The entry being read, with its name gathering in fontName_ until FinishFont stores both.
  RtfFont font_;
  std::string fontName_;
  bool fontOpen_ = false;
  RtfColor color_;
  bool colorSet_ = false;
};

}  // namespace

std::string RtfParagraph::Text() const {
  std::string out;
  for (const RtfRun& r : runs) out += r.text;
  return out;
}

// The first entry with the number wins. The pointer leads into fonts, so it lasts only while that
// vector is unchanged; an unknown number gives null.
const RtfFont* RtfDocument::FindFont(int number) const {
  for (const RtfFont& f : fonts)
    if (f.number == number) return &f;
  return nullptr;
}

std::string RtfDocument::PlainText() const {
  std::string out;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    // The separator goes between paragraphs, so the text does not end with an added line feed.
    if (i) out += '\n';
    out += paragraphs[i].Text();
  }
  return out;
}

bool IsRtf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return text.substr(i, 5) == "{\\rtf";
}

RtfDocument ReadRtf(std::string_view text) {
  if (IsRtf(text)) return Reader(text).Read();
  RtfDocument doc;
  size_t start = 0;
  // The comparison includes the end, so text after the last line feed counts as a line even when
  // empty. "a\r\nb\n" gives "a", "b" and an empty one.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    RtfParagraph p;
    if (!line.empty()) p.runs.push_back(RtfRun{Cp1252ToUtf8(line), RtfCharFormat{}});
    doc.paragraphs.push_back(std::move(p));
    start = end + 1;
  }
  // Drops one empty last line, the one a closing line feed leaves. Empty text thus gives no
  // paragraphs, while "a" with two line feeds keeps one blank line.
  if (!doc.paragraphs.empty() && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
  return doc;
}

}  // namespace vyd::platform
