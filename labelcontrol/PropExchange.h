#pragma once
// The property exchange of the label control: the persisted properties go to or come
// from a store one by one, by name, each with its default, in the order the control
// exchanges them. A store that lacks a property (or holds it as another kind of value)
// gives the default when loading; resetting is a load in which every property takes its
// default.
//
// PropertyBag is the store the hosts keep the control's initial properties in (the
// properties their dialogs set up the control with) and the tests compare.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vyd::labelcontrol {

class PropExchange {
 public:
  virtual ~PropExchange() = default;
  virtual bool IsLoading() const = 0;
  // 32-bit unsigned (versions, colours), 16-bit, BOOL and text values.
  virtual void ExchangeULong(std::string_view name, uint32_t& value, uint32_t defaultValue) = 0;
  virtual void ExchangeShort(std::string_view name, int16_t& value, int16_t defaultValue) = 0;
  virtual void ExchangeBool(std::string_view name, bool& value, bool defaultValue) = 0;
  virtual void ExchangeString(std::string_view name, std::string& value, const std::string& defaultValue) = 0;
};

// Named values in the order they were written. Numbers (BOOL as 0 or 1) are kept as
// 64-bit integers and read back into whichever width is asked for; texts are
// Windows-1252 byte strings.
class PropertyBag {
 public:
  using Value = std::variant<int64_t, std::string>;

  void Write(std::string_view name, Value value);
  // The value of the name (compared without regard to case), or nullptr.
  const Value* Find(std::string_view name) const;
  const std::vector<std::pair<std::string, Value>>& Entries() const { return entries_; }
  std::vector<std::string> Names() const;
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

// Writes every property into the bag (a property written again replaces its value).
class SavingExchange final : public PropExchange {
 public:
  explicit SavingExchange(PropertyBag& bag) : bag_(bag) {}
  bool IsLoading() const override { return false; }
  void ExchangeULong(std::string_view name, uint32_t& value, uint32_t defaultValue) override;
  void ExchangeShort(std::string_view name, int16_t& value, int16_t defaultValue) override;
  void ExchangeBool(std::string_view name, bool& value, bool defaultValue) override;
  void ExchangeString(std::string_view name, std::string& value, const std::string& defaultValue) override;

 private:
  PropertyBag& bag_;
};

// Reads every property from the bag; a missing one, or a number out of the width asked
// for, takes its default.
class LoadingExchange final : public PropExchange {
 public:
  explicit LoadingExchange(const PropertyBag& bag) : bag_(bag) {}
  bool IsLoading() const override { return true; }
  void ExchangeULong(std::string_view name, uint32_t& value, uint32_t defaultValue) override;
  void ExchangeShort(std::string_view name, int16_t& value, int16_t defaultValue) override;
  void ExchangeBool(std::string_view name, bool& value, bool defaultValue) override;
  void ExchangeString(std::string_view name, std::string& value, const std::string& defaultValue) override;

 private:
  const PropertyBag& bag_;
};

// Gives every property its default.
class ResetExchange final : public PropExchange {
 public:
  bool IsLoading() const override { return true; }
  void ExchangeULong(std::string_view, uint32_t& value, uint32_t defaultValue) override { value = defaultValue; }
  void ExchangeShort(std::string_view, int16_t& value, int16_t defaultValue) override { value = defaultValue; }
  void ExchangeBool(std::string_view, bool& value, bool defaultValue) override { value = defaultValue; }
  void ExchangeString(std::string_view, std::string& value, const std::string& defaultValue) override {
    value = defaultValue;
  }
};

}  // namespace vyd::labelcontrol
