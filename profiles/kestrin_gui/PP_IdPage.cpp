/*
 * Adds the limit field and the usage bar to the range list of a profile page, for the five id
 * types. The derived classes differ only in dialog id, caption and IdPageSpec; Fill passes the
 * spec to FillIdPage, which calls back into this page through SetLimitText, ShowUsage and
 * HideUsage.
 */
#include "profiles/kestrin_gui/PP_IdPage.h"

#include <QLabel>
#include <QLineEdit>

#include "common/QtText.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::profiles {

CPP_IdPage::CPP_IdPage(int id, const char* caption, const IdPageSpec& spec, Profile profile,
                       std::optional<uint32_t> usage)
    : CProfilePage(id, caption, std::move(profile), true), spec_(spec), usage_(usage) {}

void CPP_IdPage::CreateControls(platform::DialogBuilder& b) {
  CProfilePage::CreateControls(b);
  // ListRect ends at 7 + 100 = 107, so the limit row at 113 and the usage row at 131 lie below it.
  b.Text("ID limitation:", 7, 115, 60, 8);
  limit_ = b.Edit(IDC_LIMIT, 70, 113, 50, 12, platform::ES_READONLY);
  limit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  usageText_ = b.Text("Usage:", 7, 133, 40, 8, platform::SS_LEFT, IDC_USAGETEXT);
  bar_ = b.Control(new CUsageBar(b.Dialog()), IDC_USAGEBAR, 50, 131, 200, 12);
}

void CPP_IdPage::Fill() {
  FillIdPage(spec_, GetProfile(), usage_, *this);
}

std::string CPP_IdPage::LimitText() const {
  // The QPointer is null before CreateControls and after the widget is deleted; both give an empty
  // text.
  return limit_ ? FromQString(limit_->text()) : std::string();
}

void CPP_IdPage::SetLimitText(const std::string& text) {
  if (limit_) limit_->setText(ToQString(text));
}

void CPP_IdPage::ShowUsage(int32_t maximum, int32_t position) {
  if (!bar_) return;
  bar_->SetUsedColour(QColor(0, 0, 255));
  bar_->SetFreeColour(QColor(0, 255, 0));
  bar_->SetShowText(true);
  // The text takes the opposite colour of the part it lies on, so it stays readable across the
  // boundary.
  bar_->SetTextOverUsedColour(QColor(0, 255, 0));
  bar_->SetTextOverFreeColour(QColor(0, 0, 255));
  bar_->SetRange(0, maximum);
  bar_->SetPos(position);
  bar_->show();
  if (usageText_) usageText_->show();
}

void CPP_IdPage::HideUsage() {
  if (bar_) bar_->hide();
  if (usageText_) usageText_->hide();
}

CPP_SUB::CPP_SUB(Profile profile, std::optional<uint32_t> usage)
    : CPP_IdPage(106, "SUB", kSubPage, std::move(profile), usage) {}
CPP_SC::CPP_SC(Profile profile, std::optional<uint32_t> usage)
    : CPP_IdPage(205, "SC", kScPage, std::move(profile), usage) {}
CPP_FIDC::CPP_FIDC(Profile profile, std::optional<uint32_t> usage)
    : CPP_IdPage(208, "FIDC", kFidcPage, std::move(profile), usage) {}
CPP_PS::CPP_PS(Profile profile, std::optional<uint32_t> usage)
    : CPP_IdPage(203, "PS", kPsPage, std::move(profile), usage) {}
CPP_DS::CPP_DS(Profile profile, std::optional<uint32_t> usage)
    : CPP_IdPage(202, "DS", kDsPage, std::move(profile), usage) {}

}  // namespace vyd::profiles
