#pragma once
// The items of one FIG key, kept in ascending order of sequence number (figencoding/model/
// FigItem.h). A list that holds its own items has kind 1; a list of kind 2 only stands for
// another list (its alias target), and every operation on it acts on the list that holds
// the items at the end of the alias chain; an alias without a target fails every operation.
// The list owns its items; adding and removing keeps the list's count and the library's
// total in step.
#include <string_view>

#include "figencoding/model/FigItem.h"
#include "figencoding/model/SimpleString.h"

namespace vyd::figencoding {

class CFigGroup;
class CFigLibrary;

inline constexpr int kFigListOwnItems = 1;
inline constexpr int kFigListAlias = 2;

class CFigList {
 public:
  CFigList() = default;
  ~CFigList();
  CFigList(const CFigList&) = delete;
  CFigList& operator=(const CFigList&) = delete;

  void SetName(const char* name) { m_strName = name ? name : ""; }
  const char* GetName() const { return m_strName.GetText(); }
  void SetType(int type) { m_nType = type; }
  void SetExtension(int extension) { m_nExtension = extension; }
  int GetType() const { return m_nType; }
  int GetExtension() const { return m_nExtension; }
  // type x 100 + extension; -1 while either is unset.
  int GetKey() const { return m_nType < 0 || m_nExtension < 0 ? -1 : m_nType * 100 + m_nExtension; }
  void SetRepetition(int milliseconds) { m_nRepetition = milliseconds; }
  int GetRepetition() const { return m_nRepetition; }
  int GetKind() const { return m_nKind; }
  bool IsAlias() const { return m_nKind == kFigListAlias; }
  CFigList* GetAliasTarget() const { return m_pAlias; }
  // Makes the list an alias of the target.
  void SetAlias(CFigList* target);
  // The list that holds the items: this one, or the end of the alias chain; null for an
  // alias without a target.
  CFigList* Resolve();
  const CFigList* Resolve() const;

  // The item count of the list that holds the items.
  int GetCount() const;
  CFigItem* GetFirstItem() const;
  CFigItem* GetLastItem() const;
  // The item that entered the list last (added, appended or put in another's place), null
  // when it has left again.
  CFigItem* GetLastAddedItem() const;

  // Adds a FIG that forms a record of its own; 0, or 1 for a null item or an alias without
  // target (the list is then unchanged and the caller keeps the item).
  int AddItem(CFigItem* item);
  // Adds one FIG of a record that may span several FIGs; 0, or 1 (null item, alias
  // without target, or a sequence number that the list does not hold).
  int AppendItem(CFigItem* item);
  // The new item takes the old one's place, key value, key kind and sequence number; the
  // old one is destroyed. 1 when the old item is not in this list.
  int ReplaceItem(CFigItem* oldItem, CFigItem* newItem);
  // Destroys the first item with the probe's sequence number; 1 when there is none.
  int RemoveItem(const CFigItem* probe);
  // Destroys the record that begins with the first item of the probe's sequence number:
  // that item and the continuation FIGs behind it (items of the same sequence number up to
  // the next first FIG); 1 when there is none.
  int RemoveRecord(const CFigItem* probe);
  CFigItem* FindItem(int sequence) const;
  CFigItem* FindByText(std::string_view text) const;
  CFigItem* FindByKeyText(std::string_view keyText) const;
  // Destroys every item.
  void Clear();

  CFigList* GetNext() const { return m_pNext; }
  CFigList* GetPrevious() const { return m_pPrev; }
  CFigGroup* GetGroup() const { return m_pGroup; }

 private:
  friend class CFigGroup;
  void Link(CFigItem* item, CFigItem* before);  // before null: at the end
  void Unlink(CFigItem* item);
  void Counted(int delta);
  CFigLibrary* Library() const;

  CFigList* m_pAlias = nullptr;
  int m_nType = -1;
  int m_nExtension = -1;
  int m_nRepetition = -1;
  int m_nCount = 0;
  CFigList* m_pPrev = nullptr;
  CFigList* m_pNext = nullptr;
  CFigItem* m_pFirst = nullptr;
  CFigItem* m_pLast = nullptr;
  CFigItem* m_pLastAdded = nullptr;
  CFigGroup* m_pGroup = nullptr;
  int m_nKind = kFigListOwnItems;
  CSimpleString m_strName;
};

}  // namespace vyd::figencoding
