#pragma once
// The id pages of the profile sheet (SUB, SC, FIDC, PS, DS): the usable id ranges of the
// type, its id limit ("ID limitation:", field 204) and, when the sheet was given a usage
// count, the used/free bar 205 under the label 206 "Usage:" (blue for the used ids, green
// for the free ones). Without a usage count the bar and its label are hidden.
#include <QPointer>
#include <optional>

#include "profiles/kestrin_gui/ProfilePage.h"
#include "profiles/kestrin_gui/UsageBar.h"

class QLabel;
class QLineEdit;

namespace vyd::profiles {

class CPP_IdPage : public CProfilePage {
 public:
  CPP_IdPage(int id, const char* caption, const IdPageSpec& spec, Profile profile,
             std::optional<uint32_t> usage);

  const IdPageSpec& Spec() const { return spec_; }
  std::optional<uint32_t> Usage() const { return usage_; }
  CUsageBar* Bar() const { return bar_; }
  std::string LimitText() const;

  void SetLimitText(const std::string& text) override;
  void ShowUsage(int32_t maximum, int32_t position) override;
  void HideUsage() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void Fill() override;
  QRect ListRect() const override { return QRect(7, 7, kPageWidth - 14, 100); }

 private:
  const IdPageSpec& spec_;
  std::optional<uint32_t> usage_;
  QPointer<QLineEdit> limit_;
  QPointer<QLabel> usageText_;
  QPointer<CUsageBar> bar_;
};

class CPP_SUB final : public CPP_IdPage {
 public:
  CPP_SUB(Profile profile, std::optional<uint32_t> usage);
};
class CPP_SC final : public CPP_IdPage {
 public:
  CPP_SC(Profile profile, std::optional<uint32_t> usage);
};
class CPP_FIDC final : public CPP_IdPage {
 public:
  CPP_FIDC(Profile profile, std::optional<uint32_t> usage);
};
class CPP_PS final : public CPP_IdPage {
 public:
  CPP_PS(Profile profile, std::optional<uint32_t> usage);
};
class CPP_DS final : public CPP_IdPage {
 public:
  CPP_DS(Profile profile, std::optional<uint32_t> usage);
};

}  // namespace vyd::profiles
