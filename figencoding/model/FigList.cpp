/*
 * Holds items in a doubly linked chain ordered by sequence number, and lets an alias list stand in
 * for another list. Public calls first go through Resolve, so reading or changing an alias acts on
 * the list that holds the items; Clear is the exception. Link and Unlink only change the chain,
 * while Counted keeps the list's count and the library's total in step, so each insertion or
 * removal needs both. Items taken in belong to the list, which deletes them on replacement or
 * removal.
 */
#include "figencoding/model/FigList.h"

#include <cstring>

#include "figencoding/model/FigLibrary.h"

namespace vyd::figencoding {

CFigList::~CFigList() { Clear(); }

// The target is only pointed to, not owned. A null target makes the list read as empty and refuse
// new items.
void CFigList::SetAlias(CFigList* target) {
  m_pAlias = target;
  m_nKind = kFigListAlias;
}

// Follows the aliases to the list that holds the items; a list that is no alias returns itself.
// Null means a broken or circular chain, and callers treat it as an empty list or a failure.
CFigList* CFigList::Resolve() {
  CFigList* list = this;
  for (int hops = 0; list && list->m_nKind == kFigListAlias; ++hops) {
    if (hops > 64) return nullptr;  // a chain that turns in a circle holds nothing
    list = list->m_pAlias;
  }
  return list;
}

const CFigList* CFigList::Resolve() const { return const_cast<CFigList*>(this)->Resolve(); }

int CFigList::GetCount() const {
  const CFigList* list = Resolve();
  return list ? list->m_nCount : 0;
}

CFigItem* CFigList::GetFirstItem() const {
  const CFigList* list = Resolve();
  return list ? list->m_pFirst : nullptr;
}

CFigItem* CFigList::GetLastItem() const {
  const CFigList* list = Resolve();
  return list ? list->m_pLast : nullptr;
}

CFigItem* CFigList::GetLastAddedItem() const {
  const CFigList* list = Resolve();
  return list ? list->m_pLastAdded : nullptr;
}

CFigLibrary* CFigList::Library() const { return m_pGroup ? m_pGroup->GetLibrary() : nullptr; }

// Must be called on the resolved list, since an alias would change its own count and perhaps
// another library's total. Without a group or library only the list's count moves.
void CFigList::Counted(int delta) {
  m_nCount += delta;
  if (CFigLibrary* library = Library()) library->m_nTotal += delta;
}

// Puts the item in front of the given one, or at the end for null. The caller picks a place that
// keeps the sequence order, and does the counting.
void CFigList::Link(CFigItem* item, CFigItem* before) {
  item->m_pList = this;
  m_pLastAdded = item;
  item->m_pNext = before;
  item->m_pPrev = before ? before->m_pPrev : m_pLast;
  if (item->m_pPrev) {
    item->m_pPrev->m_pNext = item;
  } else {
    m_pFirst = item;
  }
  if (before) {
    before->m_pPrev = item;
  } else {
    m_pLast = item;
  }
}

void CFigList::Unlink(CFigItem* item) {
  // The item is often deleted right after this, so the last-added pointer must not keep it.
  if (m_pLastAdded == item) m_pLastAdded = nullptr;
  if (item->m_pPrev) {
    item->m_pPrev->m_pNext = item->m_pNext;
  } else {
    m_pFirst = item->m_pNext;
  }
  if (item->m_pNext) {
    item->m_pNext->m_pPrev = item->m_pPrev;
  } else {
    m_pLast = item->m_pPrev;
  }
  item->m_pNext = item->m_pPrev = nullptr;
}

// The new item takes over the old one's key, sequence number and place, but keeps its own text and
// other values. One item leaves and one enters, so no count changes. The old item is deleted, and
// pointers to it become invalid.
int CFigList::ReplaceItem(CFigItem* oldItem, CFigItem* newItem) {
  CFigList* list = Resolve();
  if (!list || !oldItem || !newItem || oldItem->m_pList != list) return 1;
  newItem->m_nKey = oldItem->m_nKey;
  newItem->m_nKeyKind = oldItem->m_nKeyKind;
  newItem->m_nSequence = oldItem->m_nSequence;
  // Unlink clears the old item's links, so its successor has to be read first.
  CFigItem* before = oldItem->m_pNext;
  list->Unlink(oldItem);
  list->Link(newItem, before);
  delete oldItem;
  return 0;
}

// Adds one FIG, with no two items of the same text. In a list numbered 1, 3, 5, a new text with
// number 3 replaces the second item, 4 goes in before 5, 9 goes to the end, and -1 goes to the end
// as 6.
int CFigList::AddItem(CFigItem* item) {
  CFigList* list = Resolve();
  if (!list || !item) return 1;
  if (item->m_nRepetition == -1) item->m_nRepetition = list->m_nRepetition;
  item->m_pList = list;
  if (!list->m_pFirst) {
    if (item->m_nSequence == -1) item->m_nSequence = 1;
    list->Link(item, nullptr);
    list->Counted(1);
    return 0;
  }
  // The text is compared before the number, so a FIG already present keeps its old place and
  // number even if the new item brings another number. Adding the very item that is already linked
  // changes nothing.
  if (CFigItem* same = list->FindByText(item->Text())) {
    if (same != item) list->ReplaceItem(same, item);
    return 0;
  }
  // The last number is at least the wanted one here, so the search below ends at an item, the
  // first that is not lower.
  if (item->m_nSequence != -1 && item->m_nSequence <= list->m_pLast->m_nSequence) {
    CFigItem* at = list->m_pFirst;
    while (at && at->m_nSequence < item->m_nSequence) at = at->m_pNext;
    if (at && at->m_nSequence == item->m_nSequence) {
      list->ReplaceItem(at, item);
      return 0;
    }
    list->Link(item, at);
    list->Counted(1);
    return 0;
  }
  if (item->m_nSequence == -1) item->m_nSequence = list->m_pLast->m_nSequence + 1;
  list->Link(item, nullptr);
  list->Counted(1);
  return 0;
}

// Adds FIGs of records that may span several items, so equal texts and shared numbers are allowed,
// unlike in AddItem. The first item of an empty list gets number 1 whatever it brought.
int CFigList::AppendItem(CFigItem* item) {
  CFigList* list = Resolve();
  if (!list || !item) return 1;
  if (item->m_nRepetition == -1) item->m_nRepetition = list->m_nRepetition;
  item->m_pList = list;
  if (!list->m_pFirst) {
    item->m_nSequence = 1;
    list->Link(item, nullptr);
    list->Counted(1);
    return 0;
  }
  if (item->m_nSequence != -1) {
    // A given number must already exist. On refusal the item is neither linked nor deleted, so it
    // stays with the caller.
    if (!list->FindItem(item->m_nSequence)) {
      item->m_pList = nullptr;
      return 1;
    }
    // A first FIG replaces the whole record of its number. With numbers 1, 2, 2, 3, a flag 1 item
    // numbered 2 removes both old ones and lands before 3; flag 2 items numbered 2 then follow
    // behind it.
    if (item->m_nContinuation == 1) list->RemoveRecord(item);
    CFigItem* at = list->m_pFirst;
    while (at && at->m_nSequence <= item->m_nSequence) at = at->m_pNext;
    list->Link(item, at);
    list->Counted(1);
    return 0;
  }
  // Flag 1 opens a new number; any other flag joins the last item's number. After a last number of
  // 4 that gives 5 or 4.
  item->m_nSequence = list->m_pLast->m_nSequence + (item->m_nContinuation == 1 ? 1 : 0);
  list->Link(item, nullptr);
  list->Counted(1);
  return 0;
}

int CFigList::RemoveItem(const CFigItem* probe) {
  CFigList* list = Resolve();
  if (!list || !probe) return 1;
  // The probe supplies just the sequence number, so it may be a separate object. Of several items
  // sharing the number, the first is removed.
  CFigItem* item = list->FindItem(probe->m_nSequence);
  if (!item) return 1;
  list->Unlink(item);
  list->Counted(-1);
  delete item;
  return 0;
}

// Removes the first item of the probe's number whatever its flag, then its followers until the
// number changes or a flag 1 starts another record.
int CFigList::RemoveRecord(const CFigItem* probe) {
  CFigList* list = Resolve();
  if (!list || !probe) return 1;
  const int sequence = probe->m_nSequence;
  CFigItem* item = list->FindItem(sequence);
  if (!item) return 1;
  // the probe may be an item of the record itself: nothing of it is read from here on
  do {
    CFigItem* next = item->m_pNext;
    list->Unlink(item);
    list->Counted(-1);
    delete item;
    item = next;
  } while (item && item->m_nContinuation != 1 && item->m_nSequence == sequence);
  return 0;
}

CFigItem* CFigList::FindItem(int sequence) const {
  for (CFigItem* item = GetFirstItem(); item; item = item->m_pNext) {
    if (item->m_nSequence == sequence) return item;
  }
  return nullptr;
}

// The comparison is exact, including letter case, and an alias searches its target's items.
CFigItem* CFigList::FindByText(std::string_view text) const {
  for (CFigItem* item = GetFirstItem(); item; item = item->m_pNext) {
    if (text == item->Text()) return item;
  }
  return nullptr;
}

CFigItem* CFigList::FindByKeyText(std::string_view keyText) const {
  for (CFigItem* item = GetFirstItem(); item; item = item->m_pNext) {
    if (keyText == item->KeyText()) return item;
  }
  return nullptr;
}

void CFigList::Clear() {
  // an alias holds no items of its own: clearing it leaves its target alone
  int removed = 0;
  for (CFigItem* item = m_pFirst; item;) {
    CFigItem* next = item->m_pNext;
    delete item;
    item = next;
    ++removed;
  }
  m_pFirst = m_pLast = m_pLastAdded = nullptr;
  // The removals are reported in one step, which brings the list's count to zero and takes the
  // same amount off the library's total.
  if (removed) Counted(-removed);
}

}  // namespace vyd::figencoding
