/*
 * Holds what the FIG coders share: reading hex digits, deriving key texts, checking fields and
 * putting finished FIGs into a list. For a record, RecordKeyTexts gives the key texts, RecordList
 * refuses a vanished item or a duplicate, and StoreRecord then takes the list and the key texts; a
 * single FIG goes through StoreSingle. FIG texts hold two hex digits per byte, so digit offsets
 * here are twice the byte offsets. A new item belongs to the storing function until the list
 * accepts it, and is deleted there if the list refuses.
 */
#include "figencoding/model/coders/FigCoder.h"

#include <new>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/MessageHolder.h"

namespace vyd::figencoding {

std::string HexDigits(std::string_view text, size_t first, size_t count) {
  // substr throws when the start lies beyond the end, so this test comes first; a range that only
  // runs over the end is cut short instead.
  if (first >= text.size()) return std::string();
  return std::string(text.substr(first, count));
}

long HexValueAt(std::string_view text, size_t first, size_t count) {
  const std::string digits = HexDigits(text, first, count);
  long value = 0;
  // The length test makes a cut field fail: with "d3" left of a four-digit SId the result is -1
  // and not 0xd3.
  if (digits.size() != count || !ParseNumberStrict(digits, value, 'x')) return -1;
  return value;
}

int BuildListKeyText(std::string& keyText, std::string_view fig) {
  keyText.clear();
  const int key = GetFigKeyOfText(fig);
  if (key < 0) return -1;
  // Digit 2 is the upper half of byte 1, where C/N is 8, OE is 4 and P/D is 2. P/D set means a
  // 32-bit SId.
  const auto pd = [&]() { return (HexValueAt(fig, 2, 1) & 0x2) != 0; };
  switch (key) {
    case 13:
      // A FIG too short for its identifier gives 0 with an empty key text, while digits that do
      // not read give -1. Nine digits reach the SCIdS behind a 16-bit SId; the 32-bit form moves
      // it to digit 12 and needs thirteen.
      if (fig.size() < 9) return 0;
      if (pd()) {
        if (fig.size() < 13) return 0;
        const long sid = HexValueAt(fig, 4, 8), scids = HexValueAt(fig, 12, 1);
        if (sid < 0 || scids < 0) return -1;
        keyText = Format("Service= %08lx, SCIdS= %02d", static_cast<unsigned long>(sid), static_cast<int>(scids));
      } else {
        const long sid = HexValueAt(fig, 4, 4), scids = HexValueAt(fig, 8, 1);
        if (sid < 0 || scids < 0) return -1;
        keyText = Format("Service= %04x, SCIdS= %02d", static_cast<unsigned>(sid), static_cast<int>(scids));
      }
      return 0;
    case 18:
    case 27: {
      if (fig.size() <= 7) return 0;
      const long sid = HexValueAt(fig, 4, 4);
      if (sid < 0) return -1;
      keyText = Format("Service= %04x", static_cast<unsigned>(sid));
      return 0;
    }
    case 21: {
      if (fig.size() <= 15) return 0;
      const long word = HexValueAt(fig, 4, 4), id = HexValueAt(fig, 8, 4), rm = HexValueAt(fig, 12, 1);
      if (word < 0 || id < 0 || rm < 0) return -1;
      // The word holds the region id in its upper 11 bits and a length in the lower 5. For 0x0a4a
      // the shift gives 0x52, which splits into upper part 0x01 and lower part 0x12, shown as
      // "01/12".
      const long region = (word >> 5) & 0x7FF;
      keyText = Format("Region= %02x/%02x, R&M= %01x, Id= %04x", static_cast<unsigned>(region >> 6),
                       static_cast<unsigned>(region & 0x3F), static_cast<unsigned>(rm), static_cast<unsigned>(id));
      return 0;
    }
    case 24: {
      if (fig.size() <= 7) return 0;
      if (pd()) {
        const long sid = HexValueAt(fig, 4, 8);
        if (sid < 0) return -1;
        keyText = Format("Service= %08lx", static_cast<unsigned long>(sid));
      } else {
        const long sid = HexValueAt(fig, 4, 4);
        if (sid < 0) return -1;
        keyText = Format("Service= %04x", static_cast<unsigned>(sid));
      }
      return 0;
    }
    default:
      return 0;
  }
}

bool IsListFigExtension(int extension) {
  return extension == 13 || extension == 18 || extension == 21 || extension == 24 || extension == 27;
}

bool CFigCoder::ItemVanished(const CFigItem* current) const {
  // A null item stands for a new FIG and cannot have vanished.
  if (!current || current->GetSequence() >= 0) return false;
  Show(kItemVanishedText);
  if (m_pContext) m_pContext->CancelDialog();
  return true;
}

bool CFigCoder::Check(std::string& text, int width, long maximum, long minimum, char format, const char* name) {
  // The text is handed on by non-const reference, so the FIG 0/21 and 0/22 encoders pass copies of
  // the dialog's strings and go on with the copies.
  const int code = CheckNumberField(text, width, maximum, minimum, format);
  if (code == kNumberValid) return true;
  ReportValueError(code, name);
  return false;
}

void CFigCoder::Show(std::string_view text) { CMessageHolder(text).ShowStored(); }

CFigList* CFigCoder::ListOf(CFigLibrary* library, int key) {
  if (!library) return nullptr;
  CFigGroup* group = library->FindGroup(key);
  return group ? group->FindList(key) : nullptr;
}

void CFigCoder::Dispatch(CFigItem* item, int mode) const {
  if (m_pContext && m_pContext->GetEnsembleData() && item) m_pContext->GetEnsembleData()->FigCodingDispatch(item, mode);
}

CFigItem* CFigCoder::StoreSingle(CFigList* list, const std::string& text, const CFigItem* current, int condition,
                                 bool dispatch) const {
  if (!list) return nullptr;
  CFigItem* item = new (std::nothrow) CFigItem;
  if (!item) {
    ShowNotEnoughMemory();
    return nullptr;
  }
  item->SetRepetitionFromList(list->Resolve());
  item->SetText(text.c_str());
  // An edited FIG keeps its sequence number; -1 marks a new one.
  item->SetSequence(current ? current->GetSequence() : -1);
  item->SetCondition(condition);
  if (dispatch && current) Dispatch(const_cast<CFigItem*>(current), 1);
  if (list->AddItem(item) != 0) {
    delete item;
    return nullptr;
  }
  if (dispatch) Dispatch(item, 0);
  return item;
}

std::vector<std::string> CFigCoder::RecordKeyTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> keyTexts;
  for (const std::string& text : texts) {
    std::string keyText;
    // The result code is not needed: a text that does not read leaves an empty key text, so there
    // is still one entry per FIG, as StoreRecord requires.
    BuildListKeyText(keyText, text);
    keyTexts.push_back(keyText);
  }
  return keyTexts;
}

CFigList* CFigCoder::RecordList(CFigLibrary* library, int key, const CFigItem* current, const std::string& keyText,
                                const char* duplicateText) const {
  if (ItemVanished(current)) return nullptr;
  CFigList* list = ListOf(library, key);
  if (!list) return nullptr;
  // An edited record would find its own key text in the list, so the search runs for new records
  // only.
  if (!current && list->FindByKeyText(keyText)) {
    Show(duplicateText);
    return nullptr;
  }
  return list;
}

std::vector<CFigItem*> CFigCoder::StoreRecord(CFigList* list, const std::vector<std::string>& texts,
                                              const std::vector<std::string>& keyTexts, const CFigItem* current) {
  if (!list || texts.empty() || keyTexts.size() != texts.size()) return {};
  std::vector<CFigItem*> items;
  for (size_t k = 0; k < texts.size(); ++k) {
    CFigItem* item = new (std::nothrow) CFigItem;
    if (!item) {
      // All items are made before the list is touched, so running out of memory here needs no more
      // than deleting those already made.
      for (CFigItem* made : items) delete made;
      ShowNotEnoughMemory();
      return {};
    }
    item->SetRepetitionFromList(list->Resolve());
    item->SetText(texts[k].c_str());
    item->SetKeyText(keyTexts[k].c_str());
    item->SetContinuation(k == 0 ? 1 : 2);
    item->SetSequence(k == 0 && current ? current->GetSequence() : -1);
    items.push_back(item);
  }
  // the first FIG takes the edited record's place (or fails with the list untouched) ...
  if (list->AppendItem(items[0]) != 0) {
    for (CFigItem* item : items) delete item;
    return {};
  }
  // ... the others follow it under its number, which the list now holds
  for (size_t k = 1; k < items.size(); ++k) {
    items[k]->SetSequence(items[0]->GetSequence());
    if (list->AppendItem(items[k]) != 0) {
      list->RemoveRecord(items[0]);  // destroys the FIGs stored so far
      // Items from k on never entered the list and are still owned here. If the third of four FIGs
      // is refused, RemoveRecord covers the first two and this loop deletes the other two.
      for (size_t rest = k; rest < items.size(); ++rest) delete items[rest];
      return {};
    }
  }
  return items;
}

}  // namespace vyd::figencoding
