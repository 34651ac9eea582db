#pragma once
// The linkage pages of the profile sheet (LIH, LIS, LNH, LNS): the usable linkage set
// ranges of the type, sorted by their row numbers.
#include "profiles/kestrin_gui/ProfilePage.h"

namespace vyd::profiles {

class CPP_LinkagePage : public CProfilePage {
 public:
  // type: the caption and type word.
  CPP_LinkagePage(int id, const char* type, Profile profile);

 protected:
  void Fill() override;

 private:
  const char* type_;
};

class CPP_LIH final : public CPP_LinkagePage {
 public:
  explicit CPP_LIH(Profile profile) : CPP_LinkagePage(209, "LIH", std::move(profile)) {}
};
class CPP_LIS final : public CPP_LinkagePage {
 public:
  explicit CPP_LIS(Profile profile) : CPP_LinkagePage(210, "LIS", std::move(profile)) {}
};
class CPP_LNH final : public CPP_LinkagePage {
 public:
  explicit CPP_LNH(Profile profile) : CPP_LinkagePage(211, "LNH", std::move(profile)) {}
};
class CPP_LNS final : public CPP_LinkagePage {
 public:
  explicit CPP_LNS(Profile profile) : CPP_LinkagePage(212, "LNS", std::move(profile)) {}
};

}  // namespace vyd::profiles
