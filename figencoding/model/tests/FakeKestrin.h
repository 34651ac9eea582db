#pragma once
// A profile database in the test process for the profile checks: profiles by name, each
// with its FIG block masks and its rows per id kind, the EGD text, and a record of every
// call, with failures to order.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "figencoding/model/KestrinClient.h"

namespace vyd::figencoding::test {

using platform::E_FAIL;
using platform::S_OK;

class FakeProfile final : public IProviderProfile {
 public:
  // FIG type -> (high, low) mask.
  std::map<uint16_t, std::pair<uint32_t, uint32_t>> figBlocks;
  // id kind -> rows.
  std::map<std::string, std::vector<IdRow>> ids;
  // id kinds whose query fails; a failing FIG block query.
  std::set<std::string> failingKinds;
  bool failFigBlock = false;
  // Answers a number of rows larger than the rows it gives.
  std::set<std::string> shortKinds;
  std::vector<std::string> asked;

  HRESULT Get_FIGBLCK(uint16_t type, uint32_t* high, uint32_t* low) override {
    asked.push_back("FIGBLCK " + std::to_string(type));
    if (failFigBlock) return E_FAIL;
    auto it = figBlocks.find(type);
    *high = it == figBlocks.end() ? 0 : it->second.first;
    *low = it == figBlocks.end() ? 0 : it->second.second;
    return S_OK;
  }
  HRESULT Get_Valid_IDs(const std::string& type, std::vector<IdRow>* rows, uint32_t* number) override {
    asked.push_back(type);
    rows->clear();
    *number = 0;
    if (failingKinds.count(type)) return E_FAIL;
    auto it = ids.find(type);
    if (it == ids.end()) return S_OK;
    *rows = it->second;
    *number = static_cast<uint32_t>(rows->size()) + (shortKinds.count(type) ? 1 : 0);
    return S_OK;
  }
};

class FakeKestrin final : public IKestrinClient {
 public:
  std::map<std::string, std::shared_ptr<FakeProfile>> profiles;
  std::string egd;
  HRESULT insertResult = S_OK;
  bool failGetEgd = false;
  bool failSetEgd = false;  // only for a text that is not empty
  // what was called
  std::vector<std::pair<std::string, std::string>> inserted;
  std::vector<std::string> egdSet;
  std::vector<std::shared_ptr<IProviderProfile>> shown;
  int shutDowns = 0;

  HRESULT Get_Profile(const std::string& name, std::shared_ptr<IProviderProfile>* profile) override {
    profile->reset();
    auto it = profiles.find(name);
    if (it == profiles.end()) return E_FAIL;
    *profile = it->second;
    return S_OK;
  }
  HRESULT InsertProfile(const std::string& name, const std::string& block) override {
    inserted.emplace_back(name, block);
    return insertResult;
  }
  HRESULT Get_EGD(std::string* text) override {
    if (failGetEgd) return E_FAIL;
    *text = egd;
    return S_OK;
  }
  HRESULT Set_EGD(const std::string& text) override {
    egdSet.push_back(text);
    if (failSetEgd && !text.empty()) return E_FAIL;
    egd = text;
    return S_OK;
  }
  HRESULT ShowProfile(const std::shared_ptr<IProviderProfile>& profile) override {
    shown.push_back(profile);
    return S_OK;
  }
  HRESULT ShutDown() override {
    ++shutDowns;
    return S_OK;
  }
};

// The factory of a check: hands out the fake (made anew when none) and counts the
// attempts; with `fail` every attempt fails as an unregistered server does.
struct FakeFactory {
  std::shared_ptr<FakeKestrin> kestrin = std::make_shared<FakeKestrin>();
  bool fail = false;
  int attempts = 0;

  KestrinFactory Get() {
    return [this](std::shared_ptr<IKestrinClient>* client) -> HRESULT {
      ++attempts;
      if (fail) return platform::REGDB_E_CLASSNOTREG;
      *client = kestrin;
      return S_OK;
    };
  }
};

}  // namespace vyd::figencoding::test
