/*
 * Fills a linkage page by passing its caption on as the type word of the range query.
 */
#include "profiles/kestrin_gui/PP_LinkagePage.h"

namespace vyd::profiles {

CPP_LinkagePage::CPP_LinkagePage(int id, const char* type, Profile profile)
    : CProfilePage(id, type, std::move(profile), true), type_(type) {}

void CPP_LinkagePage::Fill() {
  FillLinkagePage(type_, GetProfile(), *this);
}

}  // namespace vyd::profiles
