/*
 * Codes the values of the frequency information FIG 0/21 and the transmitter identification FIG
 * 0/22 as hex text, and reads stored FIGs back. A frequency list may need several FIGs: Encode
 * splits it by the limits from LayoutOf, builds and checks each FIG, stores them as one record and
 * finally runs Decode on the first stored item to refresh the values. That Decode joins the pieces
 * into one list again. FIG 0/22 is always a single FIG, whose main id is followed either by
 * subfield lines or by coordinates.
 */
#include "figencoding/model/coders/FrequencyTiiCoders.h"

#include "common/Format.h"
#include "figencoding/model/coders/CoderText.h"
#include "platform/MessageService.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::HexBits;
using coding::Put;

namespace {

// Limits that keep a FIG within the 30 data bytes of a FIB. With 17 one-byte elements there are 1
// header byte, 1 flag byte, 2 region bytes, 3 x 3 list header bytes and 17 element bytes, 30 in
// all. A list never exceeds 7 bytes, the most its 3-bit length field can hold.
struct RmLayout {
  size_t digits;     // hex digits of one element
  int perFig;        // elements of one FIG
  int perList[3];    // elements of the 1st, 2nd and 3rd FI list of a FIG
};

bool LayoutOf(int rm, RmLayout& layout) {
  switch (rm) {
    case 0:
    case 1: layout = {6, 5, {2, 2, 1}}; return true;
    case 8:
    case 9:
    case 10: layout = {2, 17, {7, 7, 3}}; return true;
    case 12: layout = {4, 8, {3, 3, 2}}; return true;
    default: return false;
  }
}

}  // namespace

// ---- FIG 0/21 --------------------------------------------------------------------------

CFigList* CFrequencyInfoCoder::Encode(CFrequencyInfoValues& v) {
  const std::string& fi = v.m_strFiList;
  // The first six digits are the list header, so a text of this length has no frequencies to code.
  if (fi.size() <= 6) return nullptr;
  const long rm = HexValueAt(fi, 4, 1);
  RmLayout layout{};
  if (rm < 0 || !LayoutOf(static_cast<int>(rm), layout)) {
    Show(kWrongRmText);
    return nullptr;
  }
  const long header = HexValueAt(fi, 0, 6);
  const int elements = static_cast<int>((fi.size() - 6) / layout.digits);
  // Rounds up: 20 one-byte elements give (20 + 16) / 17 = 2 FIGs, the first with lists of 7, 7 and
  // 3 and the second with one list of 3. Digits that do not fill an element were dropped by the
  // division above.
  const int figs = (elements + layout.perFig - 1) / layout.perFig;
  // every FIG is built and checked before any is stored
  std::vector<std::string> texts;
  int element = 0;
  for (int f = 0; f < figs; ++f) {
    std::string body;
    // C/N is 0 on the first FIG of the record and 1 on those that continue it.
    Put(body, 7, f == 0 ? 0 : 1, 1);
    Put(body, 6, v.m_bOtherEnsemble ? 1 : 0, 1);
    Put(body, 5, 0, 1);
    Put(body, 4, 21, 5);
    // Asked on the first FIG only, so that a long list does not repeat the question. Any answer
    // but yes ends the coding before anything is stored.
    if (f == 0 && !v.m_bOtherEnsemble && rm > 2) {
      if (platform::AfxMessageBox(kFmAmNoteText, platform::MB_YESNO) != platform::IDYES) return nullptr;
    }
    std::string upper = v.m_strRegionUpper, lower = v.m_strRegionLower;
    if (!Check(upper, 2, 0x1F, 0, 'x', "Region Id (Upper Part)")) return nullptr;
    if (!Check(lower, 2, 0x3F, 0, 'x', "Region Id (Lower Part)")) return nullptr;
    std::string lists;
    for (int l = 0; l < 3 && element < elements; ++l) {
      const int n = std::min(layout.perList[l], elements - element);
      const size_t pieceDigits = static_cast<size_t>(n) * layout.digits;
      // Each list repeats the identifier, R&M and flag bits of the entered header; only the low
      // three bits change, to the byte count of this piece.
      const long listHeader = (header & ~0x7L) | static_cast<long>(pieceDigits / 2);
      lists += Format("%06lx", listHeader) + fi.substr(6 + static_cast<size_t>(element) * layout.digits, pieceDigits);
      element += n;
    }
    // Upper part, lower part and list length are packed into 16 bits as 5 + 6 + 5. Upper 0x01,
    // lower 0x12 and 10 list bytes give 0x0a4a. The length is known only now, which is why the
    // lists are built first.
    Put(body, 7, static_cast<unsigned long>(HexValueAt(upper, 0, 2)), 5);
    Put(body, 2, static_cast<unsigned long>(HexValueAt(lower, 0, 2)), 6);
    Put(body, 4, static_cast<unsigned long>(lists.size() / 2), 5);
    body += lists;
    // The type bits of a type 0 FIG are zero, so the header byte is just the body length.
    const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
    texts.push_back(fig);
  }
  if (texts.empty()) return nullptr;
  // Every FIG of the record repeats the same region, R&M and identifier, so their key texts agree
  // and the first one can stand for the record in the duplicate search.
  const std::vector<std::string> keyTexts = RecordKeyTexts(texts);
  CFigList* list = RecordList(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 21, v.m_pItem,
                              keyTexts.front(), kFrequencyDuplicateText);
  if (!list) return nullptr;
  // the regions of the record being replaced are withdrawn, those of the new one registered
  if (v.m_pItem) Dispatch(v.m_pItem, 1);
  const std::vector<CFigItem*> stored = StoreRecord(list, texts, keyTexts, v.m_pItem);
  if (stored.empty()) {
    if (v.m_pItem) Dispatch(v.m_pItem, 0);  // still stored: its regions stay
    return nullptr;
  }
  for (size_t f = 0; f < stored.size(); ++f)
    if (f == 0 || !v.m_pItem) Dispatch(stored[f], 0);
  // Must come after the loop above, which still uses the old m_pItem to tell an edited record from
  // a new one; Decode sets it to the first new FIG.
  Decode(stored.front(), v);
  return list;
}

int CFrequencyInfoCoder::Decode(CFigItem* item, CFrequencyInfoValues& v) {
  v.m_pItem = item;
  // Only the first FIG of a record is accepted, since the walk below goes forward from it.
  if (!item || item->GetContinuation() != 1 || item->Text()[0] == '\0') return 1;
  const std::string head = item->Text();
  v.m_bOtherEnsemble = Bits(head, 1, 6, 1) == 1;
  v.m_strRegionUpper = HexBits(head, 2, 7, 5);
  v.m_strRegionLower = HexBits(head, 2, 2, 6);
  v.m_strFiList.clear();
  int figs = 0;
  for (CFigItem* at = item; at && figs < kMaxFrequencyFigs; at = at->GetNext(), ++figs) {
    // Continuation 1 on a later item marks the start of the next record.
    if (at != item && at->GetContinuation() == 1) break;
    const std::string fig = at->Text();
    // The FI lists start behind four bytes: header, flags and the two region bytes.
    size_t digit = 8;
    for (int l = 0; l < 3; ++l) {
      const std::string listHeader = HexDigits(fig, digit, 6);
      if (listHeader.size() < 6) break;
      const long value = HexValueAt(listHeader, 0, 6);
      if (value < 0) break;
      // The first list header is kept once with its length cleared, and the later ones are
      // skipped. Lists of 7, 7 and 3 bytes thus give 6 + 34 = 40 digits, the form Encode takes.
      if (v.m_strFiList.empty()) v.m_strFiList = Format("%06lx", value & ~0x7L);
      const size_t pieceDigits = static_cast<size_t>(value & 0x7) * 2;
      if (pieceDigits == 0) break;
      v.m_strFiList += HexDigits(fig, digit + 6, pieceDigits);
      digit += 6 + pieceDigits;
    }
  }
  return 0;
}

// ---- FIG 0/22 --------------------------------------------------------------------------

CFigList* CTransmitterIdCoder::Encode(CTransmitterIdValues& v) {
  std::string body;
  Put(body, 7, v.m_bContinuation ? 1 : 0, 1);
  Put(body, 6, 0, 2);
  Put(body, 4, 22, 5);
  std::string mainId = v.m_strMainId;
  // Mode 3 limits the main id to 5, the others to 69; without a context mode 1 is assumed.
  const int dabMode = m_pContext ? m_pContext->GetDabMode() : 1;
  if (!Check(mainId, 2, dabMode == 3 ? 5 : 69, 0, 'd', "Main Id")) return nullptr;
  v.m_strMainId = mainId;
  if (v.m_bSubIdentifier) {
    Put(body, 7, 1, 1);
    // The number check above has to pass first, because stol throws on text that is not a number.
    Put(body, 6, static_cast<unsigned long>(std::stol(mainId)), 7);
    if (v.m_subfieldLines.empty()) {
      Show(kSubfieldListEmptyText);
      return nullptr;
    }
    body += Format("%02x", static_cast<unsigned>(v.m_subfieldLines.size()));
    for (const std::string& line : v.m_subfieldLines) body += line;
  } else {
    Put(body, 7, 0, 1);
    Put(body, 6, static_cast<unsigned long>(std::stol(mainId)), 7);
    std::string latCoarse = v.m_strLatCoarse, longCoarse = v.m_strLongCoarse;
    std::string latFine = v.m_strLatFine, longFine = v.m_strLongFine;
    if (!Check(latCoarse, 4, 0xFFFF, 0, 'x', "Latitude Coarse")) return nullptr;
    if (!Check(longCoarse, 4, 0xFFFF, 0, 'x', "Longitude Coarse")) return nullptr;
    if (!Check(latFine, 1, 0xF, 0, 'x', "Latitude Fine")) return nullptr;
    if (!Check(longFine, 1, 0xF, 0, 'x', "Longitude Fine")) return nullptr;
    // Both fine parts are one digit and share a byte. With the flag byte, the main id byte and two
    // coarse values of two bytes, the body has 7 bytes.
    body += latCoarse + longCoarse + latFine + longFine;
  }
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 22);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

int CTransmitterIdCoder::Decode(CFigItem* item, CTransmitterIdValues& v) {
  v.m_pItem = item;
  v.m_bNewFig = false;
  if (!item) return 1;
  const std::string fig = item->Text();
  // An empty text counts as read: the result is 0 and the remaining fields keep their earlier
  // contents.
  if (fig.empty()) return 0;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  v.m_bSubIdentifier = Bits(fig, 2, 7, 1) == 1;
  v.m_strMainId = Format("%d", static_cast<int>(Bits(fig, 2, 6, 7)));
  if (v.m_bSubIdentifier) {
    // Four bytes precede the subfields: header, flags, main id and the subfield count.
    v.m_strSubfields = fig.size() > 8 ? fig.substr(8) : std::string();
  } else {
    v.m_strLatCoarse = HexBits(fig, 3, 7, 16);
    v.m_strLongCoarse = HexBits(fig, 5, 7, 16);
    v.m_strLatFine = HexBits(fig, 7, 7, 4);
    v.m_strLongFine = HexBits(fig, 7, 3, 4);
  }
  return 0;
}

}  // namespace vyd::figencoding
