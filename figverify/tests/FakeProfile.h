/*
 * Answers id queries from a table in memory, so that a test decides each verdict itself. A test
 * builds the object from ranges, mostly those of TestRanges, and hands it to the engine with
 * SetProfile; the engine's queries then arrive in Check_IDs, which logs them and looks them up.
 * The two public members are the test's side of it: failing is set before a check, calls is read
 * after it.
 */
#pragma once
// A profile's id ranges as the check engine sees them (IProviderIDLimits::Check_IDs): ranges
// per kind, a record of the calls, and calls that fail on request.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::figverify::testing {

using platform::E_NOTIMPL;
using platform::HRESULT;

class FakeIdLimits final : public profiles::IProviderIDLimits {
 public:
  using Ranges = std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>;
  explicit FakeIdLimits(Ranges ranges) : ranges_(std::move(ranges)) {}

  HRESULT Check_IDs(const std::string& PKey, const component::VariantArray& PID, uint32_t PNumber,
                    int32_t* PIsOk) override {
    // Logged before anything can return, so failing and malformed calls are in the record too.
    calls.push_back(PKey);
    *PIsOk = 0;
    if (failing) return platform::E_FAIL;
    if (!PID.IsArray() || PID.Dimensions() != 1 || PID.Count() < PNumber) return platform::E_INVALIDARG;
    const auto it = ranges_.find(PKey);
    // An unknown kind is a successful call with the answer 0, not an error.
    if (it == ranges_.end()) return platform::S_OK;
    // All ids must lie inside for the answer 1; the first one outside settles it. With PNumber 0 a
    // known kind gives 1.
    for (uint32_t i = 0; i < PNumber; ++i) {
      const auto id = static_cast<uint32_t>(PID.At(i));
      bool inside = false;
      // Both bounds belong to the range, and ranges may overlap or stand in any order.
      for (const auto& [low, high] : it->second) inside = inside || (id >= low && id <= high);
      if (!inside) return platform::S_OK;
    }
    *PIsOk = 1;
    return platform::S_OK;
  }
  // The getters leave their out parameter untouched.
  HRESULT get_SUB_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_SUB_ID_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_DS_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_DS_ID_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_PS_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_PS_ID_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_SC_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_SC_ID_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_FIDC_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_FIDC_ID_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_SCS_ID_Possible(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_LIH_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_LIS_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_LNH_Usable(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_LNS_Usable(int32_t*) override { return E_NOTIMPL; }

  bool failing = false;
  std::vector<std::string> calls;

 private:
  Ranges ranges_;
};

// The ranges of the tests: SUB 0-9, SC 100-1FF, FIDC 0-4, PS C000-C0FF, DS E1000000-E10000FF,
// the four linkage kinds 0-F.
inline FakeIdLimits::Ranges TestRanges() {
  // Expected states rest on these bounds: with SUB up to F, the "SUB C-" of the FIG 0/4 case would
  // become "SUB C+".
  return {{"SUB", {{0, 9}}},
          {"SC", {{0x100, 0x1FF}}},
          {"FIDC", {{0, 4}}},
          {"PS", {{0xC000, 0xC0FF}}},
          {"DS", {{0xE1000000u, 0xE10000FFu}}},
          {"LIH", {{0, 0xF}}},
          {"LIS", {{0, 0xF}}},
          {"LNH", {{0, 0xF}}},
          {"LNS", {{0, 0xF}}}};
}

}  // namespace vyd::figverify::testing
