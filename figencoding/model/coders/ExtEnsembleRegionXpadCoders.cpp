/*
 * Encodes long labels as one FIG per segment and rebuilds a label from the stored items. The three
 * coders share the same path: check the fields, build the texts, delete the items found under the
 * identity and segment count remembered in the values, add the new items, then remember the new
 * identity. Decoding must therefore fill the same identity fields, since the next encode uses them
 * to find what it replaces. Each coder supplies its own field layout and matching rule to the
 * shared helpers.
 */
#include "figencoding/model/coders/ExtEnsembleRegionXpadCoders.h"

#include <new>
#include <vector>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/MessageHolder.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;

namespace {

// The items of a list, or the item alone when it is in none.
template <class Match>
CFigItem* FindIn(const CFigList* list, Match&& match) {
  // A null list yields no match; the decoders handle an item outside a list themselves. Items with
  // empty text are passed over, and the first match wins.
  for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) {
    if (item->Text()[0] != '\0' && match(std::string_view(item->Text()))) return item;
  }
  return nullptr;
}

// Bits 6 to 4 of byte 1 hold the index: 0x36 gives 3.
int SegmentIndexOf(std::string_view fig) { return static_cast<int>(Bits(fig, 1, 6, 3)); }

// One FIG per used segment of the label: the fields before the coding byte, then the
// coding byte, the flag field and the segment's bytes; the length counts every byte after
// the header (the fixed bytes and the segment's).
template <class Head>
std::vector<std::string> SegmentFigs(const CExtLabel& label, int fixedBytes, Head&& head) {
  // A label without segments gives no FIGs, so encoding it just removes the stored ones.
  std::vector<std::string> figs;
  const int coding = ExtLabelCodingByte(label);
  for (size_t i = 0; i < label.GetSegmentCount(); ++i) {
    const std::string bytes = ToLowerAscii(label.GetSegmentHex(i));
    const int length = fixedBytes + static_cast<int>(bytes.size() / 2);
    // 0x40 puts type 2 in the top three bits and the length takes the lower five: 6 fixed bytes
    // and 16 label bytes make 22, header 0x56.
    std::string fig = Format("%02x", 0x40 | (length & 0x1F));
    fig += head(static_cast<int>(i));
    fig += Format("%02x%04x", coding, label.GetSegmentFlags(i) & 0xFFFF);
    fig += bytes;
    figs.push_back(std::move(fig));
  }
  return figs;
}

// Adds the FIGs as new items with the list's repetition period and no sequence number;
// the items added.
std::vector<CFigItem*> AddFigs(CFigList* list, const std::vector<std::string>& figs) {
  std::vector<CFigItem*> added;
  for (const std::string& fig : figs) {
    CFigItem* item = new (std::nothrow) CFigItem;
    if (!item) {
      ShowNotEnoughMemory();
      // Stops here but still returns the items already added, so the caller can go on with them.
      break;
    }
    item->SetRepetitionFromList(list->Resolve());
    item->SetText(fig.c_str());
    item->SetSequence(-1);
    // A non-zero result means the list did not take the item, so it is deleted here; otherwise the
    // list holds it.
    if (list->AddItem(item) != 0) {
      delete item;
      continue;
    }
    added.push_back(item);
  }
  return added;
}
CFigItem* FirstOf(const std::vector<CFigItem*>& items) { return items.empty() ? nullptr : items.front(); }

// The label of the stored records: count segments of the coding, each from the record of
// its index that `find` gives (bytes from digit `bytesAt`, flags at byte `flagsAt`), empty
// with flag field 0 when there is none. The current item becomes each found record in turn
// (null for a missing one).
template <class Find>
void ReadSegments(CExtLabel& label, CFigItem*& current, bool ucs2, int count, size_t bytesAt, int flagsAt, Find&& find) {
  label = CExtLabel(kExtLabelCapacity);
  label.SetEncoding(ucs2);
  label.SetSegmentCount(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CFigItem* found = find(i);
    // After the loop this is the item of the last segment, so a record that lacks it leaves the
    // caller with null even though decoding returns 0.
    current = found;
    if (found) {
      const std::string_view fig = found->Text();
      label.SetSegmentHex(static_cast<size_t>(i), HexDigits(fig, bytesAt, 32));
      label.SetSegmentFlags(static_cast<size_t>(i), static_cast<uint32_t>(Bits(fig, flagsAt, 7, 16)));
    } else {
      label.SetSegmentHex(static_cast<size_t>(i), "");
      label.SetSegmentFlags(static_cast<size_t>(i), 0);
    }
  }
}

}  // namespace

int ExtLabelCodingByte(const CExtLabel& label) {
  // A count of 0 is treated as 1 so that count - 1 cannot wrap. Three UCS-2 segments give 0x80 | 2
  // << 4 = 0xA0, and decoding adds the 1 back.
  const size_t count = label.GetSegmentCount() == 0 ? 1 : label.GetSegmentCount();
  return (label.IsUcs2() ? 0x80 : 0) | static_cast<int>(((count - 1) & 0x7) << 4);
}

// ---- FIG 2/0 ---------------------------------------------------------------------------

CFigItem* CExtEnsembleLabelCoder::FindSegmentItem(const CFigList* list, const std::string& ensembleId, int segment) {
  return FindIn(list, [&](std::string_view fig) {
    return HexDigits(fig, 4, 4) == ensembleId && SegmentIndexOf(fig) == segment;
  });
}

CFigList* CExtEnsembleLabelCoder::Encode(CExtEnsembleLabelValues& v) {
  // every field is checked before the stored label is touched
  std::string country = First(First(v.m_strCountryCombo, 20), 1);
  if (!Check(country, 1, 0xF, 0, 'x', "EId: Country Id")) return nullptr;
  std::string reference = v.m_strEnsembleRef;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "EId: Ensemble Reference")) return nullptr;
  v.m_strEnsembleRef = reference;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, kExtEnsembleLabelKey);
  if (!list) return nullptr;
  const std::string eid = country + reference;
  const int oe = v.m_nOtherEnsembleCheck ? 1 : 0;
  const std::vector<std::string> figs = SegmentFigs(v.m_label, 6, [&](int i) {
    // Segment 2 with the other-ensemble flag gives 2 << 4 | 1 << 3 = 0x28, followed by the
    // ensemble id.
    return Format("%02x", (i & 0x7) << 4 | oe << 3 | 0) + eid;
  });

  // Searches under the old id and old segment count, not the new ones; otherwise a changed id or a
  // shorter label would leave stale items behind.
  for (int i = 0; i < v.m_nStoredSegments; ++i) {
    CFigItem* stored = FindSegmentItem(list, v.m_strEnsembleId, i);
    if (!stored) continue;
    // Cleared before the deletion so the values do not keep a pointer to a deleted item.
    if (stored == v.m_pItem) v.m_pItem = nullptr;
    m_pContext->DeleteFigItem(stored);
  }
  v.m_pItem = FirstOf(AddFigs(list, figs));
  // These assignments record what was just stored and form the search key of the next encode.
  v.m_strEnsembleId = eid;
  v.m_bOtherEnsemble = oe;
  v.m_nStoredSegments = static_cast<int>(v.m_label.GetSegmentCount());
  return list;
}

int CExtEnsembleLabelCoder::Decode(CFigItem* item, CExtEnsembleLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  const std::string eid = HexDigits(fig, 4, 4);
  const int oe = static_cast<int>(Bits(fig, 1, 3, 1));
  const bool ucs2 = Bits(fig, 4, 7, 1) == 1;
  const int count = static_cast<int>(Bits(fig, 4, 6, 3)) + 1;
  v.m_nStoredSegments = count;
  const CFigList* list = item->GetList();
  // Label text starts at digit 14: header, byte 1, two id bytes, coding byte and two flag bytes
  // make seven bytes.
  ReadSegments(v.m_label, v.m_pItem, ucs2, count, 14, 5, [&](int i) {
    // Without a list just the segment that this item carries can be filled in; the others stay
    // empty.
    if (!list) return SegmentIndexOf(fig) == i ? item : nullptr;
    return FindSegmentItem(list, eid, i);
  });
  v.m_bOtherEnsemble = oe;
  v.m_strEnsembleId = eid;
  return 0;
}

// ---- FIG 2/3 ---------------------------------------------------------------------------

CFigItem* CExtRegionLabelCoder::FindSegmentItem(const CFigList* list, int regionLower, int segment) {
  return FindIn(list, [&](std::string_view fig) {
    return SegmentIndexOf(fig) == segment && HexValueAt(fig, 4, 2) == regionLower;
  });
}

CFigList* CExtRegionLabelCoder::Encode(CExtRegionLabelValues& v) {
  std::string lower = v.m_strRegionLower;
  if (!Check(lower, 2, 0x3F, 0, 'x', "Region Id")) return nullptr;
  v.m_strRegionLower = lower;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, kExtRegionLabelKey);
  if (!list) return nullptr;
  const int region = static_cast<int>(HexValueAt(lower, 0, 2));
  const std::vector<std::string> figs = SegmentFigs(v.m_label, 5, [&](int i) {
    return Format("%02x%02x", (i & 0x7) << 4 | 3, region & 0x3F);
  });

  for (int i = 0; i < v.m_nStoredSegments; ++i) {
    // The remembered region is searched, so changing the region id moves the label instead of
    // adding a second one.
    CFigItem* stored = FindSegmentItem(list, v.m_nRegionId, i);
    if (!stored) continue;
    if (stored == v.m_pItem) v.m_pItem = nullptr;
    m_pContext->DeleteFigItem(stored);
  }
  v.m_pItem = FirstOf(AddFigs(list, figs));
  v.m_nRegionId = region;
  v.m_nStoredSegments = static_cast<int>(v.m_label.GetSegmentCount());
  return list;
}

int CExtRegionLabelCoder::Decode(CFigItem* item, CExtRegionLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  const long region = HexValueAt(fig, 4, 2);
  const bool ucs2 = Bits(fig, 3, 7, 1) == 1;
  const int count = static_cast<int>(Bits(fig, 3, 6, 3)) + 1;
  v.m_nStoredSegments = count;
  const CFigList* list = item->GetList();
  // With one id byte the label text begins at digit 12 and the flags at byte 4.
  ReadSegments(v.m_label, v.m_pItem, ucs2, count, 12, 4, [&](int i) {
    if (!list) return SegmentIndexOf(fig) == i ? item : nullptr;
    return FindSegmentItem(list, static_cast<int>(region), i);
  });
  v.m_nRegionId = region < 0 ? 0 : static_cast<int>(region & 0x3F);
  return 0;
}

// ---- FIG 2/6 ---------------------------------------------------------------------------

namespace {

struct XpadIdentity {
  int dataService = 0;
  int scids = 0;
  long sid = -1;
  int appType = 0;
  int typeByte = 5;  // the byte of the application type
};

XpadIdentity IdentityOf(std::string_view fig) {
  XpadIdentity id;
  id.dataService = static_cast<int>(Bits(fig, 2, 7, 1));
  id.scids = static_cast<int>(Bits(fig, 2, 3, 4));
  // The top bit of byte 2 selects an 8-digit or 4-digit service id, which moves the application
  // type to byte 7 or byte 5 and everything after it likewise.
  const size_t digits = id.dataService ? 8 : 4;
  id.sid = HexValueAt(fig, 6, digits);
  id.typeByte = 3 + static_cast<int>(digits / 2);
  id.appType = static_cast<int>(Bits(fig, id.typeByte, 4, 5));
  return id;
}

}  // namespace

CFigItem* CExtXpadLabelCoder::FindSegmentItem(const CFigList* list, int dataService, int scids, unsigned long sid,
                                              int appType, int segment) {
  return FindIn(list, [&](std::string_view fig) {
    const XpadIdentity id = IdentityOf(fig);
    // An unreadable service id is negative; testing that before the cast keeps it from matching a
    // large unsigned id.
    return SegmentIndexOf(fig) == segment && id.dataService == (dataService ? 1 : 0) && id.scids == scids &&
           id.sid >= 0 && static_cast<unsigned long>(id.sid) == sid && id.appType == appType;
  });
}

CFigList* CExtXpadLabelCoder::Encode(CExtXpadLabelValues& v) {
  // every field is checked before the stored label is touched
  std::string scids = v.m_strSCIdSEdit;
  if (!Check(scids, 1, 0xF, 0, 'x', "SCIdS")) return nullptr;
  v.m_strSCIdSEdit = scids;
  // The flag picks the id layout: two country-code digits, one country digit and five reference
  // digits, or one and three.
  const bool longSid = v.m_bDataServiceCheck != 0;
  std::string sidText;
  if (longSid) {
    std::string ecc = First(v.m_strEccCombo, 2);
    if (!Check(ecc, 2, 0xFF, 0, 'x', "Extent.Country Code")) return nullptr;
    sidText = ecc;
  }
  std::string country = First(v.m_strCountryCombo, 1);
  if (!Check(country, 1, 0xF, 1, 'x', "Country Id")) return nullptr;
  sidText += country;
  std::string reference = v.m_strServiceRef;
  if (!Check(reference, longSid ? 5 : 3, longSid ? 0xFFFFF : 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  sidText += reference;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, kExtXpadLabelKey);
  if (!list) return nullptr;
  const int scidsValue = static_cast<int>(HexValueAt(scids, 0, 1));
  // No selection counts as type 0; the mask keeps the type within the five bits that decoding
  // reads.
  const int appType = v.m_nXpadTypeSelection < 0 ? 0 : (v.m_nXpadTypeSelection & 0x1F);
  const std::vector<std::string> figs = SegmentFigs(v.m_label, longSid ? 10 : 8, [&](int i) {
    return Format("%02x%02x", (i & 0x7) << 4 | 6, (longSid ? 0x80 : 0) | scidsValue) + sidText +
           Format("%02x", appType);
  });

  long storedScids = 0, storedSid = 0;
  // Deletion needs both remembered texts to parse as hex; if either does not, the new items are
  // added without removing any.
  if (ParseNumberStrict(v.m_strSCIdS, storedScids, 'x') && ParseNumberStrict(v.m_strServiceId, storedSid, 'x')) {
    for (int i = 0; i < v.m_nStoredSegments; ++i) {
      CFigItem* stored = FindSegmentItem(list, v.m_bDataService, static_cast<int>(storedScids),
                                         static_cast<unsigned long>(storedSid), v.m_nXpadAppType, i);
      if (!stored) continue;
      if (stored == v.m_pItem) v.m_pItem = nullptr;
      m_pContext->DeleteFigItem(stored);
    }
  }
  const std::vector<CFigItem*> added = AddFigs(list, figs);
  for (CFigItem* item : added) item->SetKey(sidText.c_str(), longSid ? 1 : 0);
  v.m_pItem = FirstOf(added);
  v.m_bDataService = longSid ? 1 : 0;
  v.m_strSCIdS = Format("%01x", scidsValue);
  v.m_strServiceId = sidText;
  v.m_nXpadAppType = appType;
  v.m_nStoredSegments = static_cast<int>(v.m_label.GetSegmentCount());
  return list;
}

int CExtXpadLabelCoder::Decode(CFigItem* item, CExtXpadLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  const XpadIdentity id = IdentityOf(fig);
  const bool ucs2 = Bits(fig, id.typeByte + 1, 7, 1) == 1;
  const int count = static_cast<int>(Bits(fig, id.typeByte + 1, 6, 3)) + 1;
  v.m_nStoredSegments = count;
  const CFigList* list = item->GetList();
  // Coding byte, flags and label text follow the type byte, so the text starts at digit 18 for a
  // short id and 22 for a long one.
  ReadSegments(v.m_label, v.m_pItem, ucs2, count, static_cast<size_t>(id.typeByte + 4) * 2, id.typeByte + 2,
               [&](int i) -> CFigItem* {
                 // An unreadable service id cannot be matched in the list, so the item is used
                 // alone.
                 if (!list || id.sid < 0) return SegmentIndexOf(fig) == i ? item : nullptr;
                 return FindSegmentItem(list, id.dataService, id.scids, static_cast<unsigned long>(id.sid), id.appType, i);
               });
  v.m_strSCIdS = Format("%01x", id.scids);
  const unsigned long sid = id.sid < 0 ? 0 : static_cast<unsigned long>(id.sid);
  // Zero-padded to 8 or 4 digits, which also guarantees that the cut below has enough characters.
  v.m_strServiceId = id.dataService ? Format("%08lx", sid) : Format("%04lx", sid & 0xFFFF);
  v.m_strServiceRef = v.m_strServiceId.substr(v.m_strServiceId.size() - (id.dataService ? 5 : 3));
  // Uses the item passed in, as v.m_pItem may have changed or become null while the segments were
  // read.
  item->SetKey(v.m_strServiceId.c_str(), id.dataService);
  v.m_nXpadAppType = id.appType;
  v.m_bOtherEnsemble = 0;
  v.m_bDataService = id.dataService;
  return 0;
}

}  // namespace vyd::figencoding
