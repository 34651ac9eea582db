/*
 * Turns dialog values into the hex text of FIG 0/5, 0/6 and 0/9 and back again, two hex digits to
 * a byte. Each Encode checks its inputs, packs them bit by bit behind a length byte that does not
 * count itself, and hands the text to StoreSingle; a failed check returns null before anything is
 * stored. Each Decode reads the fields back by byte and bit position, so the two sides of a FIG
 * must change together. In the struct they share, m_pItem is null for a new FIG and otherwise
 * names the one being edited.
 */
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <system_error>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "figencoding/model/coders/CoderText.h"
#include "figencoding/model/coders/FrequencyTiiCoders.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;
using coding::HexBits;
using coding::Put;

// ---- FIG 0/5 ---------------------------------------------------------------------------

CFigList* CComponentLanguageCoder::Encode(CComponentLanguageValues& v) {
  // Stream and FIDC components take one id byte, packet mode takes two. SubChId 5 with language 08
  // gives 03050508; SCId 123 with the same language gives 0405812308, where the 8 is the packet
  // mode bit and three zero bits.
  std::string body = "05";
  if (v.m_bPacketMode) {
    std::string scid = v.m_strIdCombo;
    if (!Check(scid, 3, 0xFFF, 0, 'x', "SCId")) return nullptr;
    Put(body, 7, 1, 1);
    Put(body, 6, 0, 3);
    InsertBits(body, 3, scid, 12, 'x');
  } else {
    std::string id = v.m_strIdCombo;
    if (!Check(id, 2, 63, 0, 'd', "SubChId/ FICDId")) return nullptr;
    Put(body, 7, 0, 1);
    Put(body, 6, v.m_bFidc ? 1 : 0, 1);
    InsertBits(body, 5, id, 6, 'd');
  }
  std::string language = v.m_strLanguageCode;
  if (!Check(language, 2, 0xFF, 0, 'x', "Language")) return nullptr;
  v.m_strLanguageCode = language;
  body += language;
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  // The edited item can be gone by now, so this has to run before the pointer in m_pItem reaches
  // StoreSingle.
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 5);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

// Returns 1 without an item and 0 otherwise; an item with empty text leaves the earlier field
// values in place. The result goes into m_nKind, m_nId and m_strLanguageCode, while the dialog's
// inputs m_bPacketMode, m_bFidc and m_strIdCombo are not set.
int CComponentLanguageCoder::Decode(CFigItem* item, CComponentLanguageValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  // Byte 0 is the length and byte 1 the header, so the id starts at byte 2. Its top bit decides
  // whether the language follows in byte 4 or in byte 3.
  if (Bits(fig, 2, 7, 1) == 1) {
    v.m_nKind = 2;
    v.m_nId = static_cast<int>(Bits(fig, 2, 3, 12));
    v.m_strLanguageCode = HexBits(fig, 4, 7, 8);
  } else {
    v.m_nKind = Bits(fig, 2, 6, 1) == 1 ? 3 : 1;
    v.m_nId = static_cast<int>(Bits(fig, 2, 5, 6));
    v.m_strLanguageCode = HexBits(fig, 3, 7, 8);
  }
  return 0;
}

// ---- FIG 0/6 ---------------------------------------------------------------------------

namespace {

// True for an empty text too, so callers test the size as well. The cast is needed because
// isxdigit is undefined for negative char values.
bool IsHexText(std::string_view text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

CFigList* CServiceLinkingCoder::Encode(CServiceLinkingValues& v) {
  v.m_bLa = v.m_nLaSel != 0;
  v.m_bSh = v.m_nShSel != 0;
  v.m_bIls = v.m_nIlsSel != 0;
  v.m_nIdLq = v.m_nIdLqSel < 0 ? 0 : v.m_nIdLqSel;
  v.m_bShd = v.m_bShorthandCheck;
  const int n = static_cast<int>(v.m_idLines.size());
  v.m_nIds = n;
  int length = 3;
  // Three bytes are the header and the two with flags and LSN; a list adds one byte for its count
  // and 4, 3 or 2 bytes an id. Three ids with ILS give 3 * 3 + 4 = 13, written 0d. An oversized
  // list is refused further down, before a masked length could be stored.
  if (v.m_bIdListPresent) length = v.m_bDataServices ? 4 * n + 4 : (v.m_bIls ? 3 * n + 4 : 2 * n + 4);
  std::string fig = Format("%02x", length & 0xFF);
  Put(fig, 7, v.m_bContinuation ? 1 : 0, 1);
  Put(fig, 6, v.m_bOtherEnsemble ? 1 : 0, 1);
  Put(fig, 5, v.m_bDataServices ? 1 : 0, 1);
  InsertBits(fig, 4, "06", 5, 'd');
  Put(fig, 7, v.m_bIdListPresent ? 1 : 0, 1);
  Put(fig, 6, v.m_bLa ? 1 : 0, 1);
  Put(fig, 5, v.m_bSh ? 1 : 0, 1);
  Put(fig, 4, v.m_bIls ? 1 : 0, 1);
  std::string lsn = v.m_strLsn;
  if (!Check(lsn, 3, 0xFFF, 1, 'x', "Linkage Set Number")) return nullptr;
  InsertBits(fig, 3, lsn, 12, 'x');
  if (v.m_bIdListPresent) {
    if (n == 0) {
      Show(kNoIdsText);
      return nullptr;
    }
    if (v.m_bDataServices) {
      Put(fig, 7, 0, 4);
    } else {
      Put(fig, 7, 0, 1);
      Put(fig, 6, static_cast<unsigned long>(v.m_nIdLq), 2);
      Put(fig, 4, v.m_bShd ? 1 : 0, 1);
    }
    // Each limit fills the FIG to the same 28 bytes: 4 * 6 + 4, 3 * 8 + 4 and 2 * 12 + 4.
    const int limit = v.m_bDataServices ? 6 : (v.m_bIls ? 8 : 12);
    if (n > limit) {
      Show(Format(kIdLimitText, limit));
      return nullptr;
    }
    // each id has the width P/D and ILS give it, so that the length byte counts the data
    const size_t digits = v.m_bDataServices ? 8 : (v.m_bIls ? 6 : 4);
    for (const std::string& line : v.m_idLines) {
      if (line.size() != digits || !IsHexText(line)) {
        Show(Format(kIdWidthText, line.c_str(), static_cast<int>(digits)));
        return nullptr;
      }
    }
    Put(fig, 3, static_cast<unsigned long>(n), 4);
    for (const std::string& line : v.m_idLines) fig += ToLowerAscii(line);
    v.m_decodedIds.clear();
  }
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 6);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

int CServiceLinkingCoder::Decode(CFigItem* item, CServiceLinkingValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  v.m_bOtherEnsemble = Bits(fig, 1, 6, 1) == 1;
  v.m_bDataServices = Bits(fig, 1, 5, 1) == 1;
  v.m_bIdListPresent = Bits(fig, 2, 7, 1) == 1;
  v.m_bLa = Bits(fig, 2, 6, 1) == 1;
  v.m_bSh = Bits(fig, 2, 5, 1) == 1;
  v.m_bIls = Bits(fig, 2, 4, 1) == 1;
  v.m_strLsn = Format("%lx", Bits(fig, 2, 3, 12));
  v.m_decodedIds.clear();
  if (v.m_bIdListPresent) {
    v.m_bShd = Bits(fig, 4, 4, 1) == 1;
    // Digit 8 is the upper half of byte 4: a zero bit, two bits of IdLQ and the shorthand bit,
    // which the shift drops. Digit 5 (0101) gives IdLQ 2 with m_bShd set. A text that ends earlier
    // reads as 0.
    v.m_nIdLq = static_cast<int>(coding::DigitValue(fig.size() > 8 ? fig[8] : '0') >> 1);
    v.m_nIds = coding::DigitValue(fig.size() > 9 ? fig[9] : '0');
    const size_t digits = v.m_bDataServices ? 8 : (v.m_bIls ? 6 : 4);
    for (int k = 0; k < v.m_nIds; ++k) {
      const std::string id = HexDigits(fig, 10 + digits * static_cast<size_t>(k), digits);
      // A FIG cut short ends the list here, so m_nIds, the announced count, can exceed the size of
      // m_decodedIds.
      if (id.size() != digits) break;
      v.m_decodedIds.push_back(id);
    }
  }
  return 0;
}

// ---- FIG 0/9 ---------------------------------------------------------------------------

namespace {

// A text that is one decimal number and nothing else: an optional sign, digits with at most
// one point, at least one digit. Read without the C library's locale, so "1.5" is one and
// a half hours whatever the user's language.
std::optional<double> ReadWholeNumber(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::string_view number = text.substr(at);
  size_t digits = 0, points = 0;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // The digit test also guarantees that number is not empty when front() is called below.
  if (digits == 0 || points > 1) return std::nullopt;
  // from_chars takes no sign and wants a digit before the point
  const std::string plain = number.front() == '.' ? "0" + std::string(number) : std::string(number);
  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

// The first hex digit shifted right by two leaves the service count, and the text length then
// picks the kind. A text starting with 8 has two services: 12 digits make it programme (6 bytes),
// 18 digits data (9 bytes). A count of 0 and an odd number of digits both end in -1.
int SubfieldKind(std::string_view text) {
  if (text.size() < 2 || !IsHexText(text)) return -1;
  const int services = static_cast<int>(coding::DigitValue(text[0]) >> 2);
  if (services == 0) return -1;
  if (text.size() == 2 * static_cast<size_t>(2 * services + 2)) return 0;
  if (text.size() == 2 * static_cast<size_t>(4 * services + 1)) return 1;
  return -1;
}

// Trims spaces, accepts a comma as decimal point, and codes the hours as half-hour steps with bit
// 5 as the sign. 5.5 gives 11, so 0b; -1.5 gives d = -3 and 32 + 3 = 35, so 23. A blank text has
// no illegal character but fails in ReadWholeNumber and shows the same message.
std::string CCountryLtoCoder::EncodeLto(std::string_view input) {
  std::string text(input);
  const size_t begin = text.find_first_not_of(' ');
  text = begin == std::string::npos ? std::string() : text.substr(begin);
  const size_t end = text.find_last_not_of(' ');
  text = end == std::string::npos ? std::string() : text.substr(0, end + 1);
  const size_t comma = text.find(',');
  if (comma != std::string::npos && comma != 0) text[comma] = '.';
  if (text.find_first_not_of("0123456789.-+") != std::string::npos) {
    Show(kLtoIllegalText);
    return std::string();
  }
  const std::optional<double> number = ReadWholeNumber(text);
  if (!number) {
    Show(kLtoIllegalText);
    return std::string();
  }
  const double value = *number;
  if (value < -12.0 || value > 12.0) {
    Show(kLtoRangeText);
    return std::string();
  }
  // The range test comes first and keeps the product small enough for int. Doubling is exact, so
  // truncation changes the value only off the half-hour raster: 1.3 gives 2.6, which becomes 2.
  const int d = static_cast<int>(2.0 * value);
  if (static_cast<double>(d) != 2.0 * value) {
    Show(kLtoRasterText);
    return std::string();
  }
  return Format("%02x", value >= 0.0 ? d : 32 - d);
}

// Without sub-fields four bytes follow the length: with all flags clear, +1 hour, ECC e0 and table
// 1 give 040902e001.
CFigList* CCountryLtoCoder::Encode(CCountryLtoValues& v) {
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 9);
  std::string body;
  // the C/N flag passes from a decoded FIG to its re-coding (0 for a new FIG); OE 0
  Put(body, 7, v.m_bContinuation ? 1 : 0, 1);
  Put(body, 6, 0, 1);
  Put(body, 5, v.m_bDataServices ? 1 : 0, 1);
  Put(body, 4, 9, 5);
  Put(body, 7, v.m_bExtended ? 1 : 0, 1);
  Put(body, 6, v.m_nLtoUniqueSel != 0 ? 1 : 0, 1);
  const std::string lto = EncodeLto(v.m_strLto);
  if (lto.empty()) return nullptr;
  InsertBits(body, 5, lto, 6, 'x');
  std::string ecc = First(v.m_strEccCombo, 2);
  if (!Check(ecc, 2, 0xFF, 0, 'x', "Ensemble Extented Country Code")) return nullptr;
  body += ecc;
  body += Format("%02x", v.m_nIntTableSel == 0 ? 1 : 2);
  if (v.m_bExtended) {
    if (v.m_subfieldLines.empty()) {
      Show(kSubfieldListEmptyText);
      return nullptr;
    }
    // P/D tells the receiver how to read every sub-field: they are all of its kind
    for (const std::string& line : v.m_subfieldLines) {
      const int kind = SubfieldKind(line);
      if (kind < 0) {
        Show(Format(kSubfieldMalformedText, line.c_str()));
        return nullptr;
      }
      if (kind != (v.m_bDataServices ? 1 : 0)) {
        Show(kProgrammeOrDataServicesText);
        return nullptr;
      }
    }
    for (const std::string& line : v.m_subfieldLines) body += ToLowerAscii(line);
  }
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  if (!list) return nullptr;
  // An edit replaces the existing FIG, so only a new one is refused here.
  if (!v.m_pItem && list->GetFirstItem()) {
    Show(kOnlyOneFig09Text);
    if (m_pContext) m_pContext->CancelDialog();
    return nullptr;
  }
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

int CCountryLtoCoder::Decode(CFigItem* item, CCountryLtoValues& v) {
  v.m_pItem = item;
  v.m_bNewFig = false;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  v.m_bDataServices = Bits(fig, 1, 5, 1) == 1;
  v.m_bExtended = Bits(fig, 2, 7, 1) == 1;
  v.m_nLtoUnique = static_cast<int>(Bits(fig, 2, 6, 1));
  v.m_nLtoUniqueSel = v.m_nLtoUnique;
  v.m_strLtoCode = HexBits(fig, 2, 5, 6);
  v.m_strEcc = HexBits(fig, 3, 7, 8);
  v.m_nIntTableId = static_cast<int>(Bits(fig, 4, 7, 8));
  v.m_subfields.clear();
  if (v.m_bExtended) {
    size_t digit = 10;
    // Each sub-field starts with its own service count, from which its size follows. Even a count
    // of 0 moves on by one or two bytes, so the loop ends.
    while (digit + 2 <= fig.size()) {
      const int services = static_cast<int>(Bits(fig, static_cast<int>(digit / 2), 7, 2));
      const size_t bytes = v.m_bDataServices ? 4 * static_cast<size_t>(services) + 1 : 2 * static_cast<size_t>(services) + 2;
      v.m_subfields.push_back(HexDigits(fig, digit, 2 * bytes));
      digit += 2 * bytes;
    }
  }
  return 0;
}

}  // namespace vyd::figencoding
