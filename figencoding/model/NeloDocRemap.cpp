// Remapping the FIG records of neloimport.fst from the old to the new configuration.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/Files.h"
#include "common/Format.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {
namespace {

// One line of the file: its text and the line end it had ("\r\n", "\n" or none).
struct Line {
  std::string text;
  // Kept per line, so a file with mixed line ends is written back with the same ones.
  std::string end;
};

// Joining text and end of all lines gives the input back byte for byte. "a\r\nb" becomes "a" with
// "\r\n" and "b" with no end; a final line end adds no extra empty line.
std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) {
      lines.push_back({bytes.substr(at), ""});
      break;
    }
    // lf > at keeps the look at the previous byte inside the current line, and inside the string
    // when it starts with a line end.
    const bool cr = lf > at && bytes[lf - 1] == '\r';
    lines.push_back({bytes.substr(at, lf - at - (cr ? 1 : 0)), cr ? "\r\n" : "\n"});
    at = lf + 1;
  }
  return lines;
}

bool Begins(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

std::string TrimStart(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The indexes of a section's lines (after its header line up to the first empty line).
std::optional<std::vector<size_t>> SectionLines(const std::vector<Line>& lines, const char* header) {
  // The first header that matches counts. "[MCI]" does not match "[MCI_NEW]", as the closing
  // bracket is part of the prefix. A header without lines gives an empty list, a missing header
  // nullopt, and callers treat the two differently.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Begins(lines[i].text, header)) continue;
    std::vector<size_t> section;
    for (size_t k = i + 1; k < lines.size() && !lines[k].text.empty(); ++k) section.push_back(k);
    return section;
  }
  return std::nullopt;
}

// The old and new configuration lines, side by side.
struct Mci {
  // Line k of one list corresponds to line k of the other. Find indexes newLines with a position
  // from oldLines, so both must have the same length; ApplyNewMciToImportFile checks this before
  // filling them.
  std::vector<std::string> oldLines, newLines;

  // The new line of the first old line that matches.
  template <class Match>
  const std::string* Find(Match match) const {
    for (size_t k = 0; k < oldLines.size(); ++k) {
      if (match(oldLines[k])) return &newLines[k];
    }
    return nullptr;
  }
  // The match reads the id from each old line into value, which then serves again for the paired
  // new line. With "SUBCHAN DEF 5" beside "SUBCHAN DEF 9", 5 gives 9. nullopt means no such old
  // line or a partner of another kind, and the caller then leaves the id alone.
  std::optional<long> NewSubChannel(long id) const {
    long value = 0;
    const std::string* line = Find([&](const std::string& l) {
      return std::sscanf(l.c_str(), "SUBCHAN DEF %ld", &value) == 1 && value == id;
    });
    if (!line || std::sscanf(line->c_str(), "SUBCHAN DEF %ld", &value) != 1) return std::nullopt;
    return value;
  }
  // Works like NewSubChannel, but the ids are read as hexadecimal.
  std::optional<unsigned long> NewService(unsigned long sid) const {
    unsigned long value = 0;
    const std::string* line = Find([&](const std::string& l) {
      return std::sscanf(l.c_str(), "SERVICE DEF %lx", &value) == 1 && value == sid;
    });
    if (!line || std::sscanf(line->c_str(), "SERVICE DEF %lx", &value) != 1) return std::nullopt;
    return value;
  }
  // A component line of the kinds with word 5 equal to number (and, with scid >= 0, kind
  // "P" with word 9 equal to it); the new line.
  const std::string* FindComponent(const std::string& kinds, long number, long scid) const {
    return Find([&](const std::string& l) {
      if (l.find("CMPNENT DEF") == std::string::npos) return false;
      const std::string kind = GetWord(l, 3);
      if (kind.size() != 1 || kinds.find(kind[0]) == std::string::npos) return false;
      if (scid >= 0) {
        unsigned long value = 0;
        if (std::sscanf(GetWord(l, 9).c_str(), "%lx", &value) != 1 || static_cast<long>(value) != scid) return false;
        // A negative number means the scid alone decides.
        if (number < 0) return true;
      }
      long value = 0;
      return std::sscanf(GetWord(l, 5).c_str(), "%ld", &value) == 1 && value == number;
    });
  }
};

// Byte positions count from the length byte at 0, two hex digits each. Callers take a negative
// result as unreadable.
long Byte(const std::string& fig, size_t byte) { return HexValueAt(fig, 2 * byte, 2); }
// Overwrites as many digits as it is given, so the record keeps its length and later offsets stay
// valid.
void PutHex(std::string& fig, size_t byte, const std::string& hex) { fig.replace(2 * byte, hex.size(), hex); }

// Remaps every entry of the record; false when the record cannot be walked (it is then
// left as it was).
bool Remap(std::string& fig, const Mci& mci) {
  const int key = GetFigKeyOfText(fig);
  // The length byte does not count itself: 5 means six bytes, so at least 12 hex digits must be
  // there and end is 6.
  const long length = Byte(fig, 0);
  if (length < 0 || fig.size() < static_cast<size_t>(2 * (length + 1))) return false;
  const size_t end = static_cast<size_t>(length) + 1;
  const long header = Byte(fig, 1);
  // This header bit selects service ids of four bytes instead of two for keys 23 and 13.
  const bool pd = header >= 0 && (header & 0x20) != 0;
  // All changes go to a copy, so a false return halfway through leaves no partly remapped record.
  std::string out = fig;
  // Entries start after the length and header bytes.
  size_t o = 2;
  // Replaces an id in its own width, 8 or 4 digits. An id without a match in the old configuration
  // stays as it is.
  const auto remapService = [&](size_t at, bool longSId) {
    const long sid = HexValueAt(out, 2 * at, longSId ? 8 : 4);
    if (sid < 0) return;
    if (const auto n = mci.NewService(static_cast<unsigned long>(sid))) {
      PutHex(out, at, longSId ? Format("%08lx", *n & 0xFFFFFFFFUL) : Format("%04lx", *n & 0xFFFF));
    }
  };
  // Each case works out the entry's size from its own flag bytes, checks it against end and then
  // remaps. A wrong size would misplace all entries after it.
  while (o < end) {
    size_t size = 0;
    switch (key) {
      case 19: {
        const long flags = Byte(out, o + 3);
        if (flags < 0) return false;
        size = 4 + ((flags & 0x40) ? 1 : 0);
        if (o + size > end) return false;
        // The low six bits are the sub-channel and the upper two are kept: flags 45 hex with 5
        // mapped to 9 become 49.
        if (const auto n = mci.NewSubChannel(flags & 0x3F)) PutHex(out, o + 3, Format("%02lx", (flags & 0xC0) | (*n & 0x3F)));
        break;
      }
      case 17: {
        const long flags = Byte(out, o + 2);
        if (flags < 0) return false;
        // The optional bytes depend on the flags: 21 hex gives 3 + 1 + 1 + 0 + 1 = 6 bytes.
        size = 3 + ((flags & 0x20) ? 1 : 0) + 1 + ((flags & 0x10) ? 1 : 0) + static_cast<size_t>(flags & 0x3);
        if (o + size > end) return false;
        remapService(o, false);
        break;
      }
      case 18: {
        const long count = Byte(out, o + 4);
        if (count < 0) return false;
        // The low five bits count the bytes that follow, so 43 hex gives 5 + 3 = 8.
        size = 5 + static_cast<size_t>(count & 0x1F);
        if (o + size > end) return false;
        remapService(o, false);
        break;
      }
      case 27: {
        const long count = Byte(out, o + 2);
        if (count < 0) return false;
        // The low four bits count two-byte items: 2 gives 7 bytes.
        size = 3 + 2 * static_cast<size_t>(count & 0xF);
        if (o + size > end) return false;
        remapService(o, false);
        break;
      }
      case 23: {
        size = (pd ? 4 : 2) + 2;
        if (o + size > end) return false;
        remapService(o, pd);
        break;
      }
      case 13: {
        const size_t sidBytes = pd ? 4 : 2;
        const long apps = Byte(out, o + sidBytes);
        if (apps < 0) return false;
        size = sidBytes + 1;
        // Each application takes two bytes plus the length in the low five bits of its second
        // byte. With a two-byte id and one application of length 4 the entry has 3 + 6 = 9 bytes.
        for (long a = 0; a < (apps & 0xF); ++a) {
          const long second = Byte(out, o + size + 1);
          if (second < 0) return false;
          size += 2 + static_cast<size_t>(second & 0x1F);
        }
        if (o + size > end) return false;
        remapService(o, pd);
        break;
      }
      case 5:
      case 20: {
        const long b2 = Byte(out, o);
        if (b2 < 0) return false;
        const bool longForm = (b2 & 0x80) != 0;
        const bool further = key == 20 && longForm && (b2 & 0x10) != 0;
        // Size of the component part: the short form takes one byte for key 5 and two for key 20,
        // the long form two, and the further part adds three. Key 20 with the further part and
        // flag 80 hex has 5 + 2 + 4 = 11 bytes.
        size_t component = longForm ? 2 : (key == 5 ? 1 : 2);
        if (further) component += 3;
        if (key == 5) {
          size = component + 1;
        } else {
          const long flags = Byte(out, o + component);
          if (flags < 0) return false;
          size = component + 2 + ((flags & 0x80) ? 4 : 0) + ((flags & 0x20) ? 4 : 0);
        }
        if (o + size > end) return false;
        if (!longForm) {
          // Short form: bit 40 hex chooses between kind F and kinds A or S, and it is kept in the
          // new byte. 45 hex with a new number 7 becomes 47.
          const bool fic = (b2 & 0x40) != 0;
          if (const std::string* line = mci.FindComponent(fic ? "F" : "AS", b2 & 0x3F, -1)) {
            long value = 0;
            if (std::sscanf(GetWord(*line, 5).c_str(), "%ld", &value) == 1) {
              PutHex(out, o, Format("%02lx", (fic ? 0x40L : 0L) | (value & 0x3F)));
            }
          }
        } else {
          const long word = HexValueAt(out, 2 * o, 4);
          const long scid = word & 0xFFF;
          long inner = -1, low10 = 0;
          if (further) {
            const long v = HexValueAt(out, 2 * (o + 3), 4);
            if (v < 0) return false;
            // The upper six bits are the number to match, the lower ten are carried over: 1403 hex
            // holds 5 and 3, and a new number 7 gives 1C03.
            inner = (v >> 10) & 0x3F;
            low10 = v & 0x3FF;
          }
          if (const std::string* line = mci.FindComponent("P", inner, scid)) {
            unsigned long newScid = 0;
            long newNumber = 0;
            // Both new values must be readable before either is written, so the pair cannot end up
            // half old and half new.
            if (std::sscanf(GetWord(*line, 9).c_str(), "%lx", &newScid) == 1 &&
                (!further || std::sscanf(GetWord(*line, 5).c_str(), "%ld", &newNumber) == 1)) {
              // The leading digit is 8, or 9 with the further part, so a new value 456 hex gives
              // 8456 or 9456.
              PutHex(out, o, Format("%04lx", ((8L + (further ? 1 : 0)) * 4096 + static_cast<long>(newScid & 0xFFF)) & 0xFFFF));
              if (further) PutHex(out, o + 3, Format("%04lx", ((newNumber & 0x3F) * 1024 + low10) & 0xFFFF));
            }
          }
        }
        break;
      }
      default:
        return true;  // nothing to remap
    }
    o += size;
    if (size == 0) return false;
  }
  fig = out;
  return true;
}

}  // namespace

// Replaces the lines of [MCI] by those of [MCI_NEW], drops the latter section and remaps the FIG
// records to match. Returns 0 on success and 1 otherwise. After a successful run [MCI_NEW] is
// gone, so a second call returns 1.
int CNeloDoc::ApplyNewMciToImportFile() {
  const std::filesystem::path path = m_folder / kImportFileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The copy is written before the sections are looked up, so a call that then returns 1 may
  // already have replaced the previous copy.
  AtomicReplaceFile(m_folder / kOldImportFileName, bytes);
  std::vector<Line> lines = SplitLines(bytes);
  const auto mciNew = SectionLines(lines, "[MCI_NEW]");
  if (!mciNew) return 1;
  const auto mciOld = SectionLines(lines, "[MCI]");
  // Old and new lines are paired by position, so unequal counts cannot be mapped.
  if (!mciOld || mciOld->size() != mciNew->size()) return 1;
  std::optional<size_t> figHeader;
  for (size_t i = 0; i < lines.size() && !figHeader; ++i) {
    // The first header of either kind wins; records under a later one are copied unchanged.
    if (Begins(lines[i].text, "[FIGFILE]") || Begins(lines[i].text, "[ConditionalFIGFILE]")) figHeader = i;
  }
  if (!figHeader) return 1;
  Mci mci;
  for (size_t k : *mciOld) mci.oldLines.push_back(lines[k].text);
  for (size_t k : *mciNew) mci.newLines.push_back(lines[k].text);
  // the FIG section's lines, rewritten
  std::vector<Line> figLines;
  for (size_t k = *figHeader + 1; k < lines.size() && !lines[k].text.empty(); ++k) {
    const std::string trimmed = TrimStart(lines[k].text);
    if (!Begins(trimmed, "FIGFILE REC")) {
      figLines.push_back(lines[k]);
      continue;
    }
    std::string rest = TrimStart(trimmed.substr(std::strlen("FIGFILE REC")));
    const size_t semicolon = rest.find(';');
    // The record ends at the first semicolon. It is written back in a uniform form, without
    // leading blanks or text after the semicolon.
    std::string fig = semicolon == std::string::npos ? rest : rest.substr(0, semicolon);
    // A record that fails is still written, with its old ids, so that none is lost.
    if (!Remap(fig, mci)) {
      AddMessage(Format("Warning: FIG %01d/%02d (%s..) not remapped to the new MCI !", GetFigType(fig), GetFigExtension(fig),
                        fig.substr(0, 10).c_str()));
    }
    figLines.push_back({"FIGFILE REC " + fig + ";", lines[k].end});
  }
  std::string out;
  bool skipping = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    // An empty line ends the skipped section and is itself written, which keeps the sections
    // apart.
    if (line.text.empty()) {
      skipping = false;
      out += line.text + line.end;
      continue;
    }
    if (skipping) continue;
    if (Begins(line.text, "[MCI_NEW]")) {
      skipping = true;
    } else if (Begins(line.text, "[MCI]")) {
      out += line.text + line.end;
      // The new lines bring their own line ends. The old body is then skipped up to the next empty
      // line.
      for (size_t k : *mciNew) out += lines[k].text + lines[k].end;
      // Compared by index, so a second section with the same header text is not replaced.
      skipping = true;
    } else if (i == *figHeader) {
      out += line.text + line.end;
      for (const Line& f : figLines) out += f.text + f.end;
      skipping = true;
    } else {
      out += line.text + line.end;
    }
  }
  return AtomicReplaceFile(path, out) ? 0 : 1;
}

}  // namespace vyd::figencoding
