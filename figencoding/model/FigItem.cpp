/*
 * Reads and writes the hex text of a FIG: type, extension, key and other-ensemble flag are worked
 * out from the leading digits at each call, so no decoded copy can go stale when the text changes.
 * The free functions work on bare text, and the item's methods pass them its own. Failures come
 * back as -1, false or 1 and leave the item as it was.
 */
#include "figencoding/model/FigItem.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "figencoding/model/FigList.h"

namespace vyd::figencoding {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first four digits (as far as they read) as one word; -1 when none reads.
long HeaderWord(std::string_view text) {
  // Digits shift in from the right: "2321" gives 0x2321. Reading stops at the first character that
  // is no hex digit, keeping what came before it.
  long w = 0;
  size_t n = 0;
  for (; n < 4 && n < text.size(); ++n) {
    const int v = HexValue(text[n]);
    if (v < 0) break;
    w = w * 16 + v;
  }
  return n == 0 ? -1 : w;
}

}  // namespace

int GetFigType(std::string_view text) {
  const long w = HeaderWord(text);
  return w < 0 ? -1 : static_cast<int>((w >> 13) & 7);
}

// The mask follows the type because the extension field differs in width: "0512" is type 0 and
// 0x12 & 0x1F is 18, while "2321" is type 1 and 0x21 & 0x07 is 1.
int GetFigExtension(std::string_view text) {
  const long w = HeaderWord(text);
  if (w < 0) return -1;
  switch ((w >> 13) & 7) {
    case 0: return static_cast<int>(w & 0x1F);
    case 1:
    case 2:
    case 5: return static_cast<int>(w & 0x07);
    case 6: return static_cast<int>(w & 0x3F);
    case 7: return static_cast<int>(w & 0xFF);
    default: return -1;
  }
}

int GetFigKeyOfText(std::string_view text) {
  // HeaderWord accepts fewer than four digits, but the type bits stand at the top of a full word,
  // so a key is given only when all four digits read. "2321" gives 1 * 100 + 1 = 101.
  if (text.size() < 4) return -1;
  for (size_t i = 0; i < 4; ++i) {
    if (HexValue(text[i]) < 0) return -1;
  }
  const int type = GetFigType(text);
  const int ext = GetFigExtension(text);
  if (type < 0 || ext < 0) return -1;
  return type * 100 + ext;
}

// With a null buffer or size 0 the full text length is returned and nothing is written; otherwise
// the result is the number of characters copied. A 12-digit text in a buffer of 8 is cut to 7 plus
// the terminator and returns 7.
size_t CFigItem::CopyText(char* buffer, size_t size) const {
  const char* text = Text();
  const size_t length = std::strlen(text);
  if (!buffer || size == 0) return length;
  const size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return n;
}

void CFigItem::SetKey(const char* hexText, int kind) {
  unsigned long value = 0;
  if (hexText && std::sscanf(hexText, "%lx", &value) == 1) {
    m_nKey = static_cast<long>(value);
    m_nKeyKind = kind;
  }
}

void CFigItem::SetRepetitionFromList(const CFigList* list) {
  if (list) m_nRepetition = list->GetRepetition();
}

CSimpleString CFigItem::GetHeaderText() const {
  CSimpleString head;
  return m_strText.SubString(head, 0, 3);
}

bool CFigItem::IsOtherEnsemble() const {
  const std::string_view text = Text();
  const int type = figencoding::GetFigType(text);
  if (text.size() < 4) return false;
  // Digits 2 and 3 form the byte after the FIG header. In "0552" it is 0x52, whose bit 0x40 is
  // set, so this type 0 FIG counts as other ensemble.
  const int high = HexValue(text[2]);
  const int low = HexValue(text[3]);
  if (high < 0 || low < 0) return false;
  const int byte = high * 16 + low;
  if (type == 0) return (byte & 0x40) != 0;
  if (type == 1 || type == 2) return (byte & 0x08) != 0;
  return false;
}

void CFigItem::CopyValues(const CFigItem& other) {
  m_strText = other.m_strText;
  m_nKey = other.m_nKey;
  m_nKeyKind = other.m_nKeyKind;
  m_nRepetition = other.m_nRepetition;
  m_nImported = other.m_nImported;
  m_nCondition = other.m_nCondition;
  m_nContinuation = other.m_nContinuation;
  m_strKeyText = other.m_strKeyText;
}

bool IsBlankComponentLabel(const CFigItem* item) {
  if (!item) return false;
  const std::string_view text = item->Text();
  if (GetFigKeyOfText(text) != 104 || text.size() <= 41) return false;
  const int fifth = HexValue(text[4]);
  // A fifth digit of 0 to 7 means the top bit of that byte is clear, which marks the short service
  // id. The label then ends at digit 42, otherwise at digit 46, hence the second length check.
  const size_t start = (fifth >= 0 && fifth <= 7) ? 10 : 14;
  if (text.size() < start + 32) return false;
  for (size_t i = 0; i < 32; i += 2) {
    if (text.substr(start + i, 2) != "20") return false;
  }
  return true;
}

int SetFigItemHex(CFigItem* item, std::string_view text) {
  // An empty text passes these checks and is stored. 60 digits are 30 bytes, the data capacity of
  // one FIB.
  if (!item || text.size() % 2 != 0 || text.size() > 60) return 1;
  // The digits are checked and lowered in a copy, so a bad character late in the text leaves the
  // item untouched. One letter case matters because CFigList::FindByText compares texts exactly.
  std::string lower(text);
  for (char& c : lower) {
    if (HexValue(c) < 0) return 1;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  item->SetText(lower.c_str());
  return 0;
}

}  // namespace vyd::figencoding
