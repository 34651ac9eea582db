/*
 * Lets the operator choose the legal extensions of one FIG type through check boxes backed by a
 * 64-bit mask. Show combines the mask with the profile's blocking and sets the boxes, and
 * ReadBoxes carries the ticks back into the mask when the page is left. The base class does all
 * the work; the derived pages supply only a template, a FIG type and a table of boxes.
 */
#include "figverify/PP_LegalFigs.h"

#include <QCheckBox>

namespace vyd::figverify {

namespace {

// FIG 0: extensions 0 to 4, 7, 8, 10, 14 and 15 have no box.
const std::vector<ExtensionBox> kFig0Boxes = {
    {5, 1000, "0/05 Service Component Language"},
    {6, 1001, "0/06 Service Linking Information"},
    {9, 1002, "0/09 Country, LTO and Int. table"},
    {11, 1003, "0/11 Region definition"},
    {12, 1004, "0/12 Programme Type preview"},
    {13, 1030, "0/13"},
    {16, 1005, "0/16 Programme Number"},
    {17, 1006, "0/17 Programme Type coding"},
    {18, 1007, "0/18 Announcement support"},
    {19, 1008, "0/19 Announcement switching"},
    {20, 1009, "0/20 Service Trigger"},
    {21, 1010, "0/21 Frequency information"},
    {22, 1011, "0/22 Transmitter Identification Info"},
    {23, 1012, "0/23 Local Service Area"},
    {24, 1013, "0/24 OE Service"},
    {25, 1014, "0/25 OE Announcement support"},
    {26, 1015, "0/26 OE Announcement switching"},
    {27, 1016, "0/27 FM Announcement support"},
    {28, 1017, "0/28 FM Announcement switching"},
    {29, 1018, "0/29 Satellite handover"},
    {30, 1019, "0/30 Satellite database"},
    {31, 1020, "0/31 FIC redirection"},
};
const std::vector<ExtensionBox> kFig1Boxes = {
    {0, 1021, "1/00 Ensemble Label"},
    {1, 1022, "1/01 Service Label"},
    {2, 1023, "1/02 Programme Type downloading"},
    {3, 1024, "1/03 Region Label"},
    {4, 1025, "1/04 Service Component Label"},
    {5, 1026, "1/05 Data Service Label"},
};
const std::vector<ExtensionBox> kFig5Boxes = {
    {0, 1027, "5/00 Paging"},
    {1, 1028, "5/01 Traffic Message Channel"},
    {2, 1029, "5/02 Emergence Warning System"},
};

// Callers must keep e below 64, since a wider shift of a 64-bit value is undefined.
inline bool Bit(uint64_t mask, unsigned e) { return (mask >> e & 1) != 0; }

}  // namespace

// The given mask is kept twice: m_Mask is narrowed and edited, while m_Given stays untouched for
// OnReset.
CPP_LegalFigs::CPP_LegalFigs(platform::DialogTemplate t, uint16_t figType, std::vector<ExtensionBox> boxes,
                             std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask)
    : PropertyPage(std::move(t)),
      m_FigType(figType),
      m_Boxes(std::move(boxes)),
      m_Profile(std::move(profile)),
      m_Given(mask),
      m_Mask(mask) {}

void CPP_LegalFigs::CreateControls(platform::DialogBuilder& b) {
  // two columns of boxes when there are many
  const size_t perColumn = m_Boxes.size() > 8 ? (m_Boxes.size() + 1) / 2 : m_Boxes.size();
  // The 22 boxes of FIG 0 make two columns of 11, so index 11 (extension 21) goes to column 1, row
  // 0, at x 142 and y 7. With an empty table perColumn is 0, but the loop never runs and nothing
  // is divided by it.
  for (size_t i = 0; i < m_Boxes.size(); ++i) {
    const int column = static_cast<int>(i / perColumn);
    const int row = static_cast<int>(i % perColumn);
    m_Controls[m_Boxes[i].id] = b.CheckBox(m_Boxes[i].id, m_Boxes[i].label, 7 + column * 135, 7 + row * 12, 130, 10);
  }
}

bool CPP_LegalFigs::OnSetActive() {
  if (!PropertyPage::OnSetActive()) return false;
  Show();
  return true;
}

void CPP_LegalFigs::Show() {
  uint32_t high = 0, low = 0;
  if (m_Profile) m_Profile->Get_FIGBLCK(m_FigType, &high, &low);
  uint32_t maskLow = 0, maskHigh = 0;
  // The two profile words have opposite senses: a bit set in low removes an extension, a bit set
  // in high lets one through. A mask of 0 counts as no choice yet and takes all that the profile
  // leaves open. For example, mask 0x60 with low 0x20 gives 0x40, so box 5 is disabled and
  // unchecked and box 6 is checked.
  if (m_Mask != 0) {
    maskLow = MaskLow() & ~low;
    maskHigh = high & MaskHigh();
  } else {
    maskLow = ~low;
    maskHigh = high;
  }
  m_Mask = static_cast<uint64_t>(maskHigh) << 32 | maskLow;
  for (const ExtensionBox& box : m_Boxes) {
    QCheckBox* control = m_Controls[box.id];
    if (!control) continue;
    control->setEnabled(((low >> box.extension) & 1) == 0);
    control->setChecked(Bit(m_Mask, box.extension));
  }
}

void CPP_LegalFigs::ReadBoxes() {
  // Changes only the bits of enabled boxes, so an extension without a box, such as 0/00, keeps
  // what Show gave it.
  for (const ExtensionBox& box : m_Boxes) {
    QCheckBox* control = m_Controls[box.id];
    if (!control || !control->isEnabled()) continue;
    if (control->isChecked())
      m_Mask |= uint64_t{1} << box.extension;
    else
      m_Mask &= ~(uint64_t{1} << box.extension);
  }
}

bool CPP_LegalFigs::OnKillActive() {
  if (!PropertyPage::OnKillActive()) return false;
  // Before the window exists there are no boxes to read. Reading them here matters because Show
  // starts from m_Mask and would otherwise lose the ticks when the page is shown again.
  if (IsWindowCreated()) ReadBoxes();
  return true;
}

void CPP_LegalFigs::OnReset() {
  m_Mask = m_Given;
  PropertyPage::OnReset();
}

// The FIG type passed here selects the blocking that Show asks for, so it must belong to the same
// type as the table.
CPP_FIG_0::CPP_FIG_0(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask)
    : CPP_LegalFigs({106, "Legal 0-FIGs", 280, 150}, 0, kFig0Boxes, std::move(profile), mask) {}
CPP_FIG_1::CPP_FIG_1(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask)
    : CPP_LegalFigs({108, "Legal 1-FIGs", 280, 150}, 1, kFig1Boxes, std::move(profile), mask) {}
CPP_FIG_5::CPP_FIG_5(std::shared_ptr<profiles::IProviderProfile> profile, uint64_t mask)
    : CPP_LegalFigs({109, "Legal 5-FIGs", 280, 150}, 5, kFig5Boxes, std::move(profile), mask) {}

}  // namespace vyd::figverify
