/*
 * Stores named values in a list and implements the saving and loading sides of the exchange on top
 * of it. Saving widens numbers and flags to 64-bit integers; loading sets the default first and
 * replaces it when a usable value is found. Names are matched through SameName for both writing
 * and finding, so the two agree on what counts as the same property.
 */
#include "labelcontrol/PropExchange.h"

#include <limits>

#include "common/Cp1252.h"

namespace vyd::labelcontrol {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerCp1252(a[i]) != ToLowerCp1252(b[i])) return false;
  return true;
}

// T must be at most 32 bits wide or signed, so that its limits fit into int64_t. An out-of-range
// number is not clamped: 40000 read as a 16-bit value gives the default.
template <typename T>
void LoadNumber(const PropertyBag& bag, std::string_view name, T& value, T defaultValue) {
  value = defaultValue;
  const PropertyBag::Value* stored = bag.Find(name);
  if (!stored) return;
  const int64_t* number = std::get_if<int64_t>(stored);
  if (!number) return;
  if (*number < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      *number > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return;
  value = static_cast<T>(*number);
}

}  // namespace

void PropertyBag::Write(std::string_view name, Value value) {
  // A replaced value keeps its place in the order and the spelling of the name from its first
  // write.
  for (auto& entry : entries_) {
    if (SameName(entry.first, name)) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::move(value));
}

// The pointer refers into the bag's own storage; a Write that adds an entry, or Clear, can
// invalidate it.
const PropertyBag::Value* PropertyBag::Find(std::string_view name) const {
  for (const auto& entry : entries_)
    if (SameName(entry.first, name)) return &entry.second;
  return nullptr;
}

std::vector<std::string> PropertyBag::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

// The value is written even when it equals the default. Widening keeps it positive: 0x80000005 is
// stored as 2147483653.
void SavingExchange::ExchangeULong(std::string_view name, uint32_t& value, uint32_t) {
  bag_.Write(name, static_cast<int64_t>(value));
}
void SavingExchange::ExchangeShort(std::string_view name, int16_t& value, int16_t) {
  bag_.Write(name, static_cast<int64_t>(value));
}
void SavingExchange::ExchangeBool(std::string_view name, bool& value, bool) {
  bag_.Write(name, int64_t{value ? 1 : 0});
}
void SavingExchange::ExchangeString(std::string_view name, std::string& value, const std::string&) {
  bag_.Write(name, value);
}

void LoadingExchange::ExchangeULong(std::string_view name, uint32_t& value, uint32_t defaultValue) {
  LoadNumber(bag_, name, value, defaultValue);
}
void LoadingExchange::ExchangeShort(std::string_view name, int16_t& value, int16_t defaultValue) {
  LoadNumber(bag_, name, value, defaultValue);
}
void LoadingExchange::ExchangeBool(std::string_view name, bool& value, bool defaultValue) {
  // Any stored number other than 0 reads as true; a stored text leaves the default.
  value = defaultValue;
  if (const PropertyBag::Value* stored = bag_.Find(name))
    if (const int64_t* number = std::get_if<int64_t>(stored)) value = *number != 0;
}
void LoadingExchange::ExchangeString(std::string_view name, std::string& value, const std::string& defaultValue) {
  value = defaultValue;
  if (const PropertyBag::Value* stored = bag_.Find(name))
    if (const std::string* text = std::get_if<std::string>(stored)) value = *text;
}

}  // namespace vyd::labelcontrol
