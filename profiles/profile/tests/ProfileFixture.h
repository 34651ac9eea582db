#pragma once
// A profile object and its four query interfaces, with helpers that read range arrays and
// id lists as plain numbers.
//
// Built a second time with VYD_PROFILE_OVER_BUS, every test of the fixture runs against a
// profile object served on a private bus of the test's own (each test's object made for
// its creation request, as the profile database hands its profiles out) and called
// through the generated stand-ins: the same answers must come back over the bus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component/Interface.h"
#include "profiles/profile/ProviderProfile.h"

#ifdef VYD_PROFILE_OVER_BUS
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#define ProfileTest ProfileOverBusTest
#endif

namespace vyd::profiles::testing {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_OK;

#ifdef VYD_PROFILE_OVER_BUS
inline constexpr bool kOverBus = true;
#else
inline constexpr bool kOverBus = false;
#endif

// An empty VARIANT crosses the bus as an array of no elements of the declared form; in
// process it stays empty.
inline VariantArray NoRanges() {
  return kOverBus ? VariantArray::Rows(2, {}) : VariantArray();
}
inline VariantArray NoList() {
  return kOverBus ? VariantArray::List({}) : VariantArray();
}
// What an array of ids that is empty gets where PNumber asks for ids: the object refuses
// a variant that holds no array (E_FAIL); over the bus it arrives as an array too short.
inline constexpr HRESULT kNoArrayStatus = kOverBus ? E_INVALIDARG : E_FAIL;

inline VariantArray Ranges(std::vector<std::pair<uint32_t, uint32_t>> ranges) {
  std::vector<int32_t> e;
  for (auto [low, high] : ranges) {
    e.push_back(static_cast<int32_t>(low));
    e.push_back(static_cast<int32_t>(high));
  }
  return VariantArray::Rows(2, std::move(e));
}
inline VariantArray Ids(std::vector<uint32_t> ids) {
  std::vector<int32_t> e(ids.begin(), ids.end());
  return VariantArray::List(std::move(e));
}
// The rows of a range array as (low, high) of unsigned ids.
inline std::vector<std::pair<uint32_t, uint32_t>> RowsOf(const VariantArray& v) {
  std::vector<std::pair<uint32_t, uint32_t>> rows;
  if (v.Dimensions() != 2 || v.Columns() != 2) return rows;
  for (size_t r = 0; r < v.Count(); ++r)
    rows.emplace_back(static_cast<uint32_t>(v.At(r, 0)), static_cast<uint32_t>(v.At(r, 1)));
  return rows;
}

class ProfileTest : public ::testing::Test {
 public:
  void SetUp() override {
#ifdef VYD_PROFILE_OVER_BUS
    ASSERT_TRUE(bus_.Running()) << bus_.Failure();
    ASSERT_EQ(component::Runtime::Create(Options("/ProfileTest"), &server_), S_OK);
    ASSERT_EQ(server_->AddPerRequestClass("/ProfileTest",
                                          [](std::shared_ptr<component::IUnknown>* object) {
                                            std::shared_ptr<CProviderProfile> made;
                                            const HRESULT hr = CProviderProfile::CreateInstance(&made);
                                            *object = made;
                                            return hr;
                                          }),
              S_OK);
    ASSERT_EQ(server_->StartServing("com.vandrel.ProfileTest", 600000, []{}), S_OK);
    ASSERT_EQ(component::Runtime::Create(Options(""), &client_), S_OK);
#endif
    profile = NewProfile();
    ASSERT_TRUE(profile);
    ASSERT_EQ(component::Query(profile, &capacity), S_OK);
    ASSERT_EQ(component::Query(profile, &streams), S_OK);
    ASSERT_EQ(component::Query(profile, &ids), S_OK);
    ASSERT_EQ(component::Query(profile, &memory), S_OK);
  }
  void TearDown() override {
    profile.reset();
    capacity.reset();
    streams.reset();
    ids.reset();
    memory.reset();
#ifdef VYD_PROFILE_OVER_BUS
    for (auto* r : {&client_, &server_})
      if (*r) (*r)->Shutdown();
#endif
  }

  // A new, empty profile object.
  std::shared_ptr<IProviderProfile> NewProfile() {
    std::shared_ptr<IProviderProfile> made;
#ifdef VYD_PROFILE_OVER_BUS
    EXPECT_EQ(client_->CreateInstance("com.vandrel.ProfileTest", &made), S_OK);
#else
    EXPECT_EQ(CreateProviderProfile(&made), S_OK);
#endif
    return made;
  }

  std::string Block() {
    std::string text = "unread";
    EXPECT_EQ(profile->Get(&text), S_OK);
    return text;
  }
  std::vector<std::pair<uint32_t, uint32_t>> Valid(const std::string& type) {
    VariantArray v = VariantArray::List({7});
    uint32_t n = 99;
    EXPECT_EQ(profile->Get_Valid_IDs(type, &v, &n), S_OK);
    auto rows = RowsOf(v);
    EXPECT_EQ(n, rows.size());
    return rows;
  }
  std::vector<std::pair<uint32_t, uint32_t>> Locked(const std::string& type) {
    VariantArray v = VariantArray::List({7});
    uint32_t n = 99;
    EXPECT_EQ(profile->Get_Locked_Ids(type, &v, &n), S_OK);
    auto rows = RowsOf(v);
    EXPECT_EQ(n, rows.size());
    return rows;
  }
  // Lock_IDs or Unlock_IDs of one range; the PIsOk.
  int32_t Lock(const std::string& type, uint32_t low, uint32_t high) {
    int32_t ok = -1;
    EXPECT_EQ(profile->Lock_IDs(type, Ranges({{low, high}}), 1, &ok), S_OK);
    return ok;
  }
  int32_t Unlock(const std::string& type, uint32_t low, uint32_t high) {
    int32_t ok = -1;
    EXPECT_EQ(profile->Unlock_IDs(type, Ranges({{low, high}}), 1, &ok), S_OK);
    return ok;
  }
  // A propget of IProviderIDLimits.
  int32_t Count(HRESULT (IProviderIDLimits::*get)(int32_t*)) {
    int32_t v = -1;
    EXPECT_EQ(((*ids).*get)(&v), S_OK);
    return v;
  }

  std::shared_ptr<IProviderProfile> profile;
  std::shared_ptr<IProviderCapacity> capacity;
  std::shared_ptr<IProviderStreamLimits> streams;
  std::shared_ptr<IProviderIDLimits> ids;
  std::shared_ptr<IMemoryLimits> memory;

#ifdef VYD_PROFILE_OVER_BUS
 private:
  static component::Runtime::Options Options(const std::string& prefix) {
    component::Runtime::Options o;
    o.apartment = component::Apartment::Multi;
    o.exportPrefix = prefix;
    return o;
  }
  vyd::testing::PrivateBus bus_{vyd::testing::PrivateBus::Options { {}, false }};
  std::shared_ptr<component::Runtime> server_, client_;
#endif
};

}  // namespace vyd::profiles::testing
