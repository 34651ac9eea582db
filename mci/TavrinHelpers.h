#pragma once
// Helpers shared by the operations of CTavrin: the refusals and the id lists.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/Format.h"
#include "mci/TavrinInterfaces.h"
#include "platform/Status.h"

namespace vyd::mci::detail {

using platform::E_FAIL;
using platform::FAILED;
using platform::E_POINTER;
using platform::S_OK;

// A refusal: the message becomes the error information of the thread.
inline HRESULT Fail(std::string_view message) {
  platform::SetErrorInfo(message, kTavrinProgId);
  return E_FAIL;
}
inline HRESULT TooBig(const char* field, const char* range) {
  return Fail(Format(kTooBigFormat, field, range));
}
inline HRESULT TooSmall(const char* field, const char* range) {
  return Fail(Format(kTooSmallFormat, field, range));
}

inline constexpr const char* kErrorInParameter = "Error in the parameter !";
inline constexpr const char* kNotEnoughMemoryInParameter = "Not enough momory in the parameter !";
inline constexpr const char* kNotEnoughIds = "Not enough Ids !";

// The 32-bit elements of an id list, at most `count` of them (the caller's count, never
// beyond the array); nothing when the variant holds no array of 32-bit elements.
inline std::optional<std::vector<uint32_t>> ReadIds(const IdVariant& ids, uint16_t count) {
  std::vector<uint32_t> out;
  if (const auto* s = std::get_if<std::vector<int32_t>>(&ids)) {
    const size_t n = std::min<size_t>(count, s->size());
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>((*s)[i]));
    return out;
  }
  if (const auto* u = std::get_if<std::vector<uint32_t>>(&ids)) {
    const size_t n = std::min<size_t>(count, u->size());
    out.assign(u->begin(), u->begin() + static_cast<std::ptrdiff_t>(n));
    return out;
  }
  return std::nullopt;
}

// Writes an id list: an array of exactly *PNumber places, refused when `needed` places do
// not fit, else the ids from the first place on and their number in *PNumber.
template <typename Element>
HRESULT WriteIds(IdVariant* PIds, uint16_t* PNumber, size_t needed,
                 const std::vector<uint32_t>& ids) {
  if (!PIds || !PNumber) return Fail(kErrorInParameter);
  std::vector<Element> places(*PNumber, Element{0});
  if (needed > places.size() || ids.size() > places.size()) {
    *PIds = std::move(places);
    return Fail(kNotEnoughMemoryInParameter);
  }
  for (size_t i = 0; i < ids.size(); ++i) places[i] = static_cast<Element>(ids[i]);
  *PNumber = static_cast<uint16_t>(ids.size());
  *PIds = std::move(places);
  return S_OK;
}

}  // namespace vyd::mci::detail
