#pragma once
// The page "Annsend" of the profile sheet: the announcement clusters with their announcement types.
#include "profiles/kestrin_gui/ProfilePage.h"

namespace vyd::profiles {

class CPP_ANNSEND final : public CProfilePage {
 public:
  explicit CPP_ANNSEND(Profile profile) : CProfilePage(220, "Annsend", std::move(profile), true) {}

 protected:
  void Fill() override { FillAnnsendPage(GetProfile(), *this); }
};

}  // namespace vyd::profiles
