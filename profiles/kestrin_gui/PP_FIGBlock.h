#pragma once
// The page "Valid FIGs" of the profile sheet: the extensions of the FIG types 0, 1, 2, 5 and 6 that the
// profile does not block, at most 15 to a row.
#include "profiles/kestrin_gui/ProfilePage.h"

namespace vyd::profiles {

class CPP_FIGBlock final : public CProfilePage {
 public:
  explicit CPP_FIGBlock(Profile profile) : CProfilePage(217, "Valid FIGs", std::move(profile), false) {}

 protected:
  void Fill() override { FillFigBlockPage(GetProfile(), *this); }
};

}  // namespace vyd::profiles
