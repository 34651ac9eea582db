#pragma once
// The page "Limits" of the profile sheet: the channel capacity, the FIC rate, the service components and the
// numbers of MCIs and FIG files the device stores.
#include "profiles/kestrin_gui/ProfilePage.h"

namespace vyd::profiles {

class CPP_OtherLimits final : public CProfilePage {
 public:
  explicit CPP_OtherLimits(Profile profile) : CProfilePage(219, "Limits", std::move(profile), false) {}

 protected:
  void Fill() override { FillOtherLimitsPage(GetProfile(), *this); }
};

}  // namespace vyd::profiles
