#pragma once
// The list pattern of the FIG-encoding program's id and label lists: heap entries that
// the list owns, kept in the order in which they were appended (nothing is sorted), found
// by a linear search from the head that stops at the first match. Emptying or destroying
// the list deletes its entries. Callers walk a list from head to tail:
//
//   for (const CRdsPiEntry& entry : list) ...
//
// A new entry that cannot be had for want of memory shows "Not enough memory to proceed
// !" and leaves the list as it was.
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "figencoding/model/MessageHolder.h"

namespace vyd::figencoding {

template <class Entry>
class COwnedList {
  using Container = std::vector<std::unique_ptr<Entry>>;

 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = Entry*;
    using reference = Entry&;

    Iterator() = default;
    explicit Iterator(typename Container::const_iterator it) : it_(it) {}
    Entry& operator*() const { return **it_; }
    Entry* operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }

   private:
    typename Container::const_iterator it_;
  };

  COwnedList() { m_entries.reserve(10); }
  virtual ~COwnedList() = default;
  COwnedList(const COwnedList&) = delete;
  COwnedList& operator=(const COwnedList&) = delete;

  Iterator begin() const { return Iterator(m_entries.cbegin()); }
  Iterator end() const { return Iterator(m_entries.cend()); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  bool IsEmpty() const { return m_entries.empty(); }
  // The entry at a position from the head, null outside the list.
  Entry* GetAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_entries.size()
               ? m_entries[static_cast<size_t>(index)].get()
               : nullptr;
  }

  // Deletes every entry; 1 when the list was empty already, else 0.
  int RemoveAll() {
    const bool wasEmpty = m_entries.empty();
    m_entries.clear();
    return wasEmpty ? 1 : 0;
  }

 protected:
  template <class Pred>
  Entry* FindFirst(Pred pred) const {
    for (const auto& e : m_entries)
      if (pred(*e)) return e.get();
    return nullptr;
  }

  // A new entry from make() (which sets its fields), appended at the tail; null on a
  // memory shortage.
  template <class Make>
  Entry* AppendNew(Make make) {
    try {
      std::unique_ptr<Entry> entry = std::make_unique<Entry>();
      make(*entry);
      m_entries.push_back(std::move(entry));
      return m_entries.back().get();
    } catch (const std::bad_alloc&) {
      ShowNotEnoughMemory();
      return nullptr;
    }
  }

  // Takes the entry out of the list and deletes it; false when the list does not hold it.
  bool Delete(const Entry* entry) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
      if (it->get() == entry) {
        m_entries.erase(it);
        return true;
      }
    return false;
  }

 private:
  Container m_entries;
};

}  // namespace vyd::figencoding
