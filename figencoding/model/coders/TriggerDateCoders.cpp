/*
 * Translates between dialog values and the hex text of two FIGs, date and time (0/10) and service
 * component trigger (0/20). Each encoder gives up at the first value it refuses and builds the
 * text from the highest bit down. The trigger FIG goes into list 20 of the ensemble library, while
 * the date and time FIG is built and then dropped. The decoders take the same fields back by byte
 * and bit position, so a change of layout has to be made on both sides.
 */
#include "figencoding/model/coders/TriggerDateCoders.h"

#include <atomic>
#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;
using coding::HexBits;
using coding::Put;

// ---- FIG 0/10 --------------------------------------------------------------------------

bool CDateTimeCoder::BuildFig(CDateTimeValues& v, std::string& fig) {
  const bool longForm = v.m_nUtcSel != 0;
  std::string mjd = v.m_strMjd;
  if (!Check(mjd, 5, 131071, 0, 'd', "Modified Julian Date")) return false;
  // std::stol reads base 10 by default, so a leading 0 in the text does not make it octal.
  const long mjdValue = std::stol(mjd);
  const int lsi = v.m_nLsiSel != 0 ? 1 : 0, conf = v.m_nConfSel != 0 ? 1 : 0;
  std::string hour = v.m_strHour, minutes = v.m_strMinutes;
  if (!Check(hour, 2, 23, 0, 'd', "Hour")) return false;
  if (!Check(minutes, 2, 59, 0, 'd', "Minutes")) return false;
  long seconds = 0, millis = 0;
  if (longForm) {
    std::string s = v.m_strSeconds, ms = v.m_strMilliSeconds;
    if (!Check(s, 2, 59, 0, 'd', "Seconds")) return false;
    if (!Check(ms, 3, 999, 0, 'd', "Milli Seconds")) return false;
    seconds = std::stol(s);
    millis = std::stol(ms);
  }
  // The first byte counts the bytes after it, 5 or 7, and the second is the extension. MJD 60000
  // is 937 * 64 + 32: 937 gives 3a9, and 32 << 2 gives 80 with both indicators 0. The time 12:30
  // gives 12 * 64 + 30 = 798, which is 31e. The short form is then 050a3a98031e.
  fig = Format("%02x%02x", longForm ? 7 : 5, 10);
  fig += Format("%03lx", (mjdValue >> 6) & 0x7FF);  // Rfu 0 and the upper 11 bits
  fig += Format("%02lx", ((mjdValue & 0x3F) << 2) | static_cast<long>(lsi << 1) | conf);
  fig += Format("%03lx", (longForm ? 0x800L : 0L) | (std::stol(hour) << 6) | std::stol(minutes));
  // Six bits of seconds stand above ten bits of milliseconds; these two bytes raise the length
  // from 5 to 7.
  if (longForm) fig += Format("%04lx", seconds * 1024 + millis);
  return true;
}

CFigList* CDateTimeCoder::Encode(CDateTimeValues& v) {
  std::string fig;
  if (!BuildFig(v, fig)) return nullptr;
  if (ItemVanished(v.m_pItem)) return nullptr;
  // One flag serves all coder objects. The exchange lets a single caller see false, even with
  // several threads, and a refused FIG returns above without using up the message.
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) Show(kDateTimeNotStoredText);
  return nullptr;
}

int CDateTimeCoder::Decode(CFigItem* item, CDateTimeValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  // An item without text counts as success, but the date fields keep what they held before.
  if (fig.empty()) return 0;
  // Rfu, MJD (17 bits), LSI, confidence, UTC flag, hours, minutes [, seconds, milliseconds]
  v.m_strMjd = Format("%06lu", Bits(fig, 2, 6, 17));
  v.m_nLsiSel = static_cast<int>(Bits(fig, 4, 5, 1));
  v.m_nConfSel = static_cast<int>(Bits(fig, 4, 4, 1));
  v.m_nUtcSel = static_cast<int>(Bits(fig, 4, 3, 1));
  // The hour crosses a byte boundary. In 050a3a98031e, byte 4 is 03 and byte 5 is 1e: the low bits
  // 011 and the top bits 00 join to 01100, which is 12.
  v.m_strHour = Format("%02lu", Bits(fig, 4, 2, 5));
  v.m_strMinutes = Format("%02lu", Bits(fig, 5, 5, 6));
  if (v.m_nUtcSel) {
    v.m_strSeconds = Format("%02lu", Bits(fig, 6, 7, 6));
    v.m_strMilliSeconds = Format("%03lu", Bits(fig, 6, 1, 10));
  } else {
    // Values reused from a long form would otherwise keep its seconds beside a short-form time.
    v.m_strSeconds.clear();
    v.m_strMilliSeconds.clear();
  }
  return 0;
}

// ---- FIG 0/20 --------------------------------------------------------------------------

CFigList* CComponentTriggerCoder::Encode(CComponentTriggerValues& v) {
  std::string body = "14";
  if (v.m_bLongForm) {
    const int packet = v.m_nPacketFlagSel == 1 ? 1 : 0;
    Put(body, 7, 1, 1);
    Put(body, 6, 0, 2);
    Put(body, 4, static_cast<unsigned long>(packet), 1);
    // -1 means that the selected line names no SCId.
    if (v.m_nLineScId < 0) {
      Show(kInvalidScIdText);
      return nullptr;
    }
    Put(body, 3, static_cast<unsigned long>(v.m_nLineScId), 12);
    if (packet) {
      std::string dscty = v.m_strScTy;
      if (!Check(dscty, 2, 0x3F, 0, 'x', "DSCTy")) return nullptr;
      Put(body, 7, 0, 2);
      Put(body, 5, static_cast<unsigned long>(HexValueAt(dscty, 0, 2)), 6);
      if (v.m_nLineSubChId < 0 || v.m_nLineSubChId > 63) {
        Show(kInvalidSubChIdText);
        return nullptr;
      }
      if (v.m_nLinePacketAddress < 0 || v.m_nLinePacketAddress > 1023) {
        Show(kInvalidPacketAddressText);
        return nullptr;
      }
      Put(body, 7, static_cast<unsigned long>(v.m_nLineSubChId), 6);
      Put(body, 1, static_cast<unsigned long>(v.m_nLinePacketAddress), 10);
    }
  } else {
    const int fic = v.m_nMscFicSel == 1 ? 1 : 0;
    // The same six bits carry a FIDCId for FIC and a SubChId for MSC, so the message below follows
    // the same choice.
    const int id = fic ? v.m_nLineFidcId : v.m_nLineSubChId;
    Put(body, 7, 0, 1);
    Put(body, 6, static_cast<unsigned long>(fic), 1);
    if (id < 0 || id > 63) {
      Show(fic ? kInvalidFidcIdText : kInvalidSubChIdText);
      return nullptr;
    }
    Put(body, 5, static_cast<unsigned long>(id), 6);
    std::string scty = v.m_strScTy;
    if (!Check(scty, 2, 0x3F, 0, 'x', "SCTy")) return nullptr;
    Put(body, 7, 0, 2);
    Put(body, 5, static_cast<unsigned long>(HexValueAt(scty, 0, 2)), 6);
  }
  Put(body, 7, v.m_bTimePresent ? 1 : 0, 1);
  Put(body, 6, v.m_nLfnInterpretationSel == 1 ? 1 : 0, 1);
  Put(body, 5, v.m_bSugPresent ? 1 : 0, 1);
  std::string lfn = v.m_strLfn;
  if (!Check(lfn, 4, 0x1FFF, 0, 'x', "LFN")) return nullptr;
  Put(body, 4, static_cast<unsigned long>(HexValueAt(lfn, 0, 4)), 13);
  if (v.m_bTimePresent) {
    Put(body, 7, v.m_bTimeEffective ? 1 : 0, 1);
    std::string hours = v.m_strHours, minutes = v.m_strMinutes;
    if (!Check(hours, 2, 23, 0, 'd', "Hours")) return nullptr;
    Put(body, 6, static_cast<unsigned long>(std::stol(hours)), 5);
    if (!Check(minutes, 2, 59, 0, 'd', "Minutes")) return nullptr;
    // The minutes start in the last two bits of the hours' byte and end in the top four of the
    // next; one zero bit and the three bits of the CAId fill that byte.
    Put(body, 1, static_cast<unsigned long>(std::stol(minutes)), 6);
    Put(body, 3, 0, 1);
    if (!v.m_bCaSelected) {
      Show(kSelectCaIdText);
      return nullptr;
    }
    std::string caid = First(v.m_strCaLine, 1);
    if (!Check(caid, 1, 2, 0, 'x', "CAId")) return nullptr;
    Put(body, 2, static_cast<unsigned long>(HexValueAt(caid, 0, 1)), 3);
    std::string scca = v.m_strScca;
    if (!Check(scca, 4, 0xFFFF, 0, 'x', "SCCA")) return nullptr;
    body += scca;
  }
  if (v.m_bSugPresent) {
    unsigned long sug = 0;
    // The scan needs a hex number at the start of the line and ignores what follows it. The mask
    // keeps 32 bits where unsigned long is wider, so that exactly eight digits are added.
    if (std::sscanf(v.m_strSugLine.c_str(), "%lx", &sug) != 1) {
      Show(kInvalidSugText);
      return nullptr;
    }
    body += Format("%08lx", sug & 0xFFFFFFFFUL);
  }
  // The type is 0, so the header byte is the bare length. The longest body, a packet component
  // with time and user group, has 1 + 5 + 2 + 4 + 4 = 16 bytes, which fits the five length bits.
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 20);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

// Parts that the FIG lacks leave their members untouched. The ids go into m_nScId, m_nSubChId and
// m_nPacketAddress, whereas Encode reads the m_nLine members, which the caller has to set before
// coding again.
int CComponentTriggerCoder::Decode(CFigItem* item, CComponentTriggerValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_bLongForm = Bits(fig, 2, 7, 1) == 1;
  int rest = 4;  // the byte after the component part
  if (v.m_bLongForm) {
    v.m_bLongPacket = Bits(fig, 2, 4, 1) == 1;
    v.m_nPacketFlagSel = v.m_bLongPacket ? 1 : 0;
    v.m_nScId = static_cast<int>(Bits(fig, 2, 3, 12));
    if (v.m_bLongPacket) {
      v.m_strScTy = HexBits(fig, 4, 5, 6);
      v.m_nSubChId = static_cast<int>(Bits(fig, 5, 7, 6));
      v.m_nPacketAddress = static_cast<int>(Bits(fig, 5, 1, 10));
      rest = 7;
    }
  } else {
    v.m_bFic = Bits(fig, 2, 6, 1) == 1;
    v.m_nMscFicSel = v.m_bFic ? 1 : 0;
    // Holds the FIDCId when m_bFic is set.
    v.m_nSubChId = static_cast<int>(Bits(fig, 2, 5, 6));
    v.m_strScTy = HexBits(fig, 3, 5, 6);
  }
  v.m_bTimePresent = Bits(fig, rest, 7, 1) == 1;
  v.m_bEndOfService = Bits(fig, rest, 6, 1) == 1;
  v.m_nLfnInterpretationSel = v.m_bEndOfService ? 1 : 0;
  v.m_bSugPresent = Bits(fig, rest, 5, 1) == 1;
  v.m_strLfn = HexBits(fig, rest, 4, 13);
  // Skips the three flags and the 13-bit LFN. A packet component with time gives rest 7, at 9, and
  // the user group at byte 13.
  int at = rest + 2;
  if (v.m_bTimePresent) {
    v.m_bTimeEffective = Bits(fig, at, 7, 1) == 1;
    v.m_strHours = Format("%d", static_cast<int>(Bits(fig, at, 6, 5)));
    v.m_strMinutes = Format("%d", static_cast<int>(Bits(fig, at, 1, 6)));
    v.m_nCaId = static_cast<int>(Bits(fig, at + 1, 2, 3));
    v.m_strScca = HexBits(fig, at + 2, 7, 16);
    at += 4;
  }
  if (v.m_bSugPresent) {
    // HexDigits is given a digit position, two per byte. Fewer than eight digits make the group
    // invalid, with value 0.
    const std::string digits = HexDigits(fig, static_cast<size_t>(at) * 2, 8);
    long sug = 0;
    v.m_bSugValid = digits.size() == 8 && ParseNumberStrict(digits, sug, 'x');
    v.m_nSug = v.m_bSugValid ? static_cast<unsigned long>(sug) : 0;
  }
  return 0;
}

}  // namespace vyd::figencoding
