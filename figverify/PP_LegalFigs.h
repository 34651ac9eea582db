#pragma once
// The legal-extension pages of the define sheet: one check box per extension the operator
// may choose. Shown, a page narrows the mask it was given by the profile's FIG blocking of
// its type (a blocked extension is never legal) and shows it: a box is enabled when its
// extension is not blocked and checked when it is in the mask. OK reads the enabled boxes
// back into the mask (a disabled box keeps its bit); Cancel puts back the mask the page was
// given.
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PropertyPage.h"
#include "profiles/profile/ProfileInterfaces.h"

#include <QCheckBox>

namespace vyd::figverify {

struct ExtensionBox {
  unsigned extension;
  int id;
  const char* label;
};

class CPP_LegalFigs : public platform::PropertyPage {
 public:
  CPP_LegalFigs(platform::DialogTemplate t, uint16_t figType, std::vector<ExtensionBox> boxes,
                std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask);

  uint16_t FigType() const { return m_FigType; }
  // The mask the page holds: bit e set, extension e is legal.
  uint64_t Mask() const { return m_Mask; }
  uint32_t MaskLow() const { return static_cast<uint32_t>(m_Mask); }
  uint32_t MaskHigh() const { return static_cast<uint32_t>(m_Mask >> 32); }

  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnReset() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;

 private:
  void Show();
  void ReadBoxes();

  uint16_t m_FigType;
  std::vector<ExtensionBox> m_Boxes;
  std::shared_ptr<profiles::IProviderProfile> m_Profile;
  uint64_t m_Given;
  uint64_t m_Mask;
  std::map<int, QPointer<QCheckBox>> m_Controls;
};

class CPP_FIG_0 final : public CPP_LegalFigs {
 public:
  CPP_FIG_0(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask);
};
class CPP_FIG_1 final : public CPP_LegalFigs {
 public:
  CPP_FIG_1(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask);
};
class CPP_FIG_5 final : public CPP_LegalFigs {
 public:
  CPP_FIG_5(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask);
};

}  // namespace vyd::figverify
