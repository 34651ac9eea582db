#pragma once
// The page "Stream Limits" of the profile sheet: the most streams of each kind and their rates (FIB and PMC
// only where the profile gives them).
#include "profiles/kestrin_gui/ProfilePage.h"

namespace vyd::profiles {

class CPP_StreamLimits final : public CProfilePage {
 public:
  explicit CPP_StreamLimits(Profile profile)
      : CProfilePage(214, "Stream Limits", std::move(profile), false) {}

 protected:
  void Fill() override { FillStreamLimitsPage(GetProfile(), *this); }
};

}  // namespace vyd::profiles
