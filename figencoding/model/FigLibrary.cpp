/*
 * Keeps groups and their lists in two levels of linked chains and searches them from front to
 * back, so the first match in group order wins. The library's total is a running sum: adding a
 * group or list raises it, and lists report later changes through CFigList::Counted. CountFigs and
 * FigByteRate instead walk the items afresh and pass over alias lists. Clearing runs downwards
 * from library to group to list, and what is removed is deleted.
 */
#include "figencoding/model/FigLibrary.h"

#include <algorithm>
#include <cstring>

#include "figencoding/model/RepeatRates.h"

namespace vyd::figencoding {

CFigGroup::~CFigGroup() { Clear(); }

bool CFigGroup::HasKey(int key) const { return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end(); }

// The group becomes the list's owner, so the list must not already be in a chain.
void CFigGroup::AddList(CFigList* list) {
  if (!list) return;
  list->m_pGroup = this;
  list->m_pNext = nullptr;
  list->m_pPrev = m_pLast;
  if (m_pLast) {
    m_pLast->m_pNext = list;
  } else {
    m_pFirst = list;
  }
  m_pLast = list;
  ++m_nLists;
  // A group not yet in a library skips this, and AddGroup later adds the whole group's count.
  // Either order of building counts each item once.
  if (m_pLibrary) m_pLibrary->m_nTotal += list->m_nCount;
}

CFigList* CFigGroup::FindList(int key) const {
  if (key == -1) return nullptr;
  for (CFigList* list = m_pFirst; list; list = list->m_pNext) {
    // The type is tested as well because a list of type -1 and extension 101 would work out as 1
    // and pass for FIG 0/1.
    if (list->GetType() * 100 + list->GetExtension() == key && list->GetType() >= 0) return list;
  }
  return nullptr;
}

CFigList* CFigGroup::FindListByName(std::string_view name) const {
  for (CFigList* list = m_pFirst; list; list = list->m_pNext) {
    if (name == list->GetName()) return list;
  }
  return nullptr;
}

int CFigGroup::GetItemCount() const {
  int n = 0;
  // The list's own count is summed, not GetCount(), which would follow an alias and count its
  // target's items again.
  for (CFigList* list = m_pFirst; list; list = list->m_pNext) n += list->m_nCount;
  return n;
}

void CFigGroup::Clear() {
  m_keys.clear();
  for (CFigList* list = m_pFirst; list;) {
    CFigList* next = list->m_pNext;
    // This must come before the group link is cut, since Counted finds the library through it. The
    // list's destructor clears once more, but then finds no items.
    list->Clear();  // keeps the library's total right
    list->m_pGroup = nullptr;
    delete list;
    list = next;
  }
  m_pFirst = m_pLast = nullptr;
  m_nLists = 0;
}

CFigLibrary::~CFigLibrary() { Clear(); }

void CFigLibrary::AddGroup(CFigGroup* group) {
  if (!group) return;
  group->m_pLibrary = this;
  group->m_pNext = nullptr;
  group->m_pPrev = m_pLast;
  if (m_pLast) {
    m_pLast->m_pNext = group;
  } else {
    m_pFirst = group;
  }
  m_pLast = group;
  ++m_nGroups;
  m_nTotal += group->GetItemCount();
}

// Looks at the key sets, not at the lists, so a group can be found for a key before it has a list
// for it. With -1 an empty library still gives null.
CFigGroup* CFigLibrary::FindGroup(int key) const {
  if (key == -1) return m_pFirst;
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    if (group->HasKey(key)) return group;
  }
  return nullptr;
}

CFigList* CFigLibrary::FindList(int key) const {
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    if (CFigList* list = group->FindList(key)) return list;
  }
  return nullptr;
}

CFigList* CFigLibrary::FindListByName(std::string_view name) const {
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    if (CFigList* list = group->FindListByName(name)) return list;
  }
  return nullptr;
}

CFigGroup* CFigLibrary::FindGroupByName(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    if (name == group->GetName()) return group;
  }
  return nullptr;
}

// When the first list of that key lacks the sequence number, the search goes on in the later
// groups.
CFigItem* CFigLibrary::FindItem(int key, int sequence) const {
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    if (CFigList* list = group->FindList(key)) {
      if (CFigItem* item = list->FindItem(sequence)) return item;
    }
  }
  return nullptr;
}

int CFigLibrary::CountFigs() const {
  int n = 0;
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    for (CFigList* list = group->GetFirstList(); list; list = list->GetNext()) {
      // GetFirstItem on an alias leads to the target's items, so without this skip they would be
      // counted once more for each alias.
      if (list->IsAlias()) continue;
      for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
        if (!IsBlankComponentLabel(item)) ++n;
      }
    }
  }
  return n;
}

// Sums the load the items put on the channel. An item of 20 digits is 10 bytes; at a period of 100
// ms it adds 1000 / 100 * 10 = 100 bytes per second. A selector other than the two constants gives
// 0.
double CFigLibrary::FigByteRate(int selector) const {
  double rate = 0.0;
  if (selector != kRateAllItems && selector != kRateConditionalItems) return rate;
  for (CFigGroup* group = m_pFirst; group; group = group->m_pNext) {
    for (CFigList* list = group->GetFirstList(); list; list = list->GetNext()) {
      if (list->IsAlias()) continue;
      for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
        // Blank labels are left out for selector 1 only; under selector 2 a blank label with a
        // condition still counts.
        if (selector == kRateAllItems && IsBlankComponentLabel(item)) continue;
        if (selector == kRateConditionalItems && item->GetCondition() == -1) continue;
        int period = item->GetRepetition();
        // The period is slowed before the test below, so the value that is tested is the one used
        // as divisor.
        if (item->IsOtherEnsemble()) period = NextSlowerRate(period);
        if (period <= 0) continue;  // an item without a period is not sent
        const double bytes = static_cast<double>(std::strlen(item->Text()) / 2);
        rate += 1000.0 / period * bytes;
      }
    }
  }
  return rate;
}

void CFigLibrary::Clear() {
  for (CFigGroup* group = m_pFirst; group;) {
    // The successor is read before the group is deleted. Deleting a group lowers m_nTotal through
    // its lists, so the library's members must still be alive here.
    CFigGroup* next = group->m_pNext;
    delete group;
    group = next;
  }
  m_pFirst = m_pLast = nullptr;
  m_nGroups = 0;
  m_nTotal = 0;
}

}  // namespace vyd::figencoding
