#pragma once
// The FIG library of the FIG-encoding program: named groups (categories) of FIG lists, as
// the FIG browser shows them. A group shows a set of FIG keys; a key shown in several
// groups of one library has one list that holds the items (in the first group) and alias
// lists elsewhere, so an item counts once (figencoding/model/FigList.h). The library owns
// its groups, a group its lists, a list its items.
#include <list>
#include <string_view>

#include "figencoding/model/FigList.h"

namespace vyd::figencoding {

class CFigLibrary;

class CFigGroup {
 public:
  CFigGroup() = default;
  ~CFigGroup();
  CFigGroup(const CFigGroup&) = delete;
  CFigGroup& operator=(const CFigGroup&) = delete;

  void SetName(const char* name) { m_strName = name ? name : ""; }
  const char* GetName() const { return m_strName.GetText(); }
  void AddKey(int key) { m_keys.push_back(key); }
  const std::list<int>& GetKeys() const { return m_keys; }
  bool HasKey(int key) const;
  int GetListCount() const { return m_nLists; }

  // Appends the list (the group owns it) and adds its item count to the library's total.
  void AddList(CFigList* list);
  // The list whose type x 100 + extension is the key; null for -1 or a missing key.
  CFigList* FindList(int key) const;
  CFigList* FindListByName(std::string_view name) const;
  // The sum of the lists' own counts (an alias holds none).
  int GetItemCount() const;
  // Destroys the key set and every list.
  void Clear();

  CFigList* GetFirstList() const { return m_pFirst; }
  CFigGroup* GetNext() const { return m_pNext; }
  CFigGroup* GetPrevious() const { return m_pPrev; }
  CFigLibrary* GetLibrary() const { return m_pLibrary; }

 private:
  friend class CFigLibrary;
  int m_nLists = 0;
  std::list<int> m_keys;
  CFigGroup* m_pPrev = nullptr;
  CFigGroup* m_pNext = nullptr;
  CFigList* m_pFirst = nullptr;
  CFigList* m_pLast = nullptr;
  CFigLibrary* m_pLibrary = nullptr;
  CSimpleString m_strName;
};

// FigByteRate selectors.
inline constexpr int kRateAllItems = 1;
inline constexpr int kRateConditionalItems = 2;

class CFigLibrary {
 public:
  CFigLibrary() = default;
  ~CFigLibrary();
  CFigLibrary(const CFigLibrary&) = delete;
  CFigLibrary& operator=(const CFigLibrary&) = delete;

  void SetName(const char* name) { m_strName = name ? name : ""; }
  const char* GetName() const { return m_strName.GetText(); }

  // Appends the group (the library owns it) and adds its item count to the total.
  void AddGroup(CFigGroup* group);
  // The first group whose key set holds the key (the first group for -1); null when none.
  CFigGroup* FindGroup(int key) const;
  CFigList* FindList(int key) const;
  CFigList* FindListByName(std::string_view name) const;
  // Null for an empty name or none of that name.
  CFigGroup* FindGroupByName(std::string_view name) const;
  CFigItem* FindItem(int key, int sequence) const;
  // The items of the lists that hold their own items, blank component labels left out.
  int CountFigs() const;
  // The sum of the item counts of the lists that hold their own items.
  int GetTotalCount() const { return m_nTotal; }
  int GetGroupCount() const { return m_nGroups; }
  CFigGroup* GetFirstGroup() const { return m_pFirst; }
  // Bytes per second of the items: 1000 / period x bytes, each item once (aliases
  // skipped), an other-ensemble item at the next slower repetition class. Selector 1:
  // every item but blank component labels; 2: conditional items; other: none.
  double FigByteRate(int selector) const;
  void Clear();

 private:
  friend class CFigList;
  friend class CFigGroup;
  CFigGroup* m_pFirst = nullptr;
  CFigGroup* m_pLast = nullptr;
  int m_nGroups = 0;
  int m_nTotal = 0;
  CSimpleString m_strName;
};

}  // namespace vyd::figencoding
