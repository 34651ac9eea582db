/*
 * Looks up FIG dialogs by key in a table fixed at compile time and keeps, in a map filled at run
 * time, the functions that make them. Registration checks the key against the table first, so the
 * map never holds a maker for a key without an entry. The table needs no lock because it is
 * constant, while the map is shared and is reached only under its mutex. A maker must be
 * registered before it is looked up; until then the lookup gives an empty function.
 */
#include "figencoding/ui/FigDialogTable.h"

#include <map>
#include <mutex>

namespace vyd::figencoding {

namespace {

using G = FigGuard;

// The row count must match kFigDialogCount: a surplus row does not compile, and a missing one
// leaves a zeroed entry with key 0 and a null class name.
constexpr std::array<FigDialogEntry, kFigDialogCount> kTable{{
    {5, "CComponentLanguageDlg", 167, 35, true, G::Standard, false, false},
    {6, "CServiceLinkingDlg", 150, 15, true, G::Standard, false, false},
    {9, "CCountryLtoDlg", 169, 36, true, G::Standard, false, false},
    {10, "CDateTimeDlg", 157, 17, true, G::None, false, true},
    {11, "CRegionDefinitionDlg", 161, 37, true, G::Standard, false, false},
    {13, "CUserApplicationDlg", 181, 21, true, G::Standard, false, false},
    {16, "CProgrammeNumberDlg", 148, 14, true, G::Standard, false, false},
    {17, "CProgrammeTypeDlg", 146, 13, true, G::Standard, false, false},
    {18, "CAnnouncementSupportDlg", 135, 9, true, G::Standard, false, false},
    {19, "CAnnouncementSwitchingDlg", 140, 10, true, G::Standard, false, false},
    {20, "CComponentTriggerDlg", 183, 22, true, G::Standard, false, false},
    {21, "CFrequencyInfoDlg", 160, 38, true, G::Standard, false, false},
    {22, "CTransmitterIdDlg", 162, 39, true, G::Standard, false, false},
    {23, "CLocalServiceAreaDlg", 168, 40, true, G::Standard, false, false},
    {24, "COeServicesDlg", 158, 41, true, G::Standard, false, false},
    {25, "COeAnnouncementSupportDlg", 143, 11, true, G::Standard, false, false},
    {26, "COeAnnouncementSwitchingDlg", 144, 12, true, G::Standard, false, false},
    {27, "CFmAnnouncementSupportDlg", 165, 42, true, G::Standard, false, false},
    {28, "CFmAnnouncementSwitchingDlg", 166, 43, true, G::Standard, false, false},
    {100, "CEnsembleLabelDlg", 155, 16, true, G::Label, true, false},
    {101, "CServiceLabelDlg", 171, 18, true, G::Label, true, false},
    {102, "CPtyDownloadDlg", 184, 23, true, G::Standard, false, false},
    {103, "CRegionLabelDlg", 163, 44, true, G::Standard, false, false},
    {104, "CComponentLabelDlg", 173, 19, true, G::Label, true, false},
    {105, "CDataServiceLabelDlg", 172, 20, true, G::Label, true, false},
    // FIG 1/6 and 2/6 code only in coding mode like the others (their look stays: 1/6 is
    // show-only in show mode alone, 2/6 through its base also in the EP installation)
    {106, "CXpadLabelDlg", 190, 24, true, G::Standard, false, false},
    {200, "CExtEnsembleLabelDlg", 194, 25, true, G::Standard, false, false},
    {201, "CExtServiceLabelDlg", 191, 26, false, G::Label, true, false},
    {203, "CExtRegionLabelDlg", 195, 28, true, G::Standard, false, false},
    {204, "CExtComponentLabelDlg", 193, 29, false, G::Label, true, false},
    {205, "CExtDataServiceLabelDlg", 192, 30, false, G::Label, true, false},
    {206, "CExtXpadLabelDlg", 196, 31, true, G::Standard, true, false},
}};

// one close message per dialog
constexpr bool CloseMessagesDistinct() {
  // Each pair is compared once, rows only: the tool windows' offsets 6, 7, 50 and 51 are not
  // covered, so a new row has to avoid them by hand.
  for (size_t i = 0; i < kTable.size(); ++i)
    for (size_t j = i + 1; j < kTable.size(); ++j)
      if (kTable[i].closeOffset == kTable[j].closeOffset || kTable[i].key == kTable[j].key) return false;
  return true;
}
static_assert(CloseMessagesDistinct(), "every FIG dialog has a key and a close message of its own");
// 1024 + 35 = 1059; this also ties FIG 0/5 to the first row.
static_assert(kTable[0].CloseMessage() == 1059, "FIG 0/5 closes with WM_USER + 35");

// Kept out of kTable so that a walk over the table does not meet it; the lookup by key still finds
// it.
constexpr FigDialogEntry kFig12{12, "CFig12PlaceholderDlg", 0, 0, false, G::Standard, false, true};

struct Registry {
  std::mutex lock;
  std::map<int, FigDialogMaker> makers;
};
// Built on first call, so a dialog class may register during static initialisation, whatever the
// order of the source files.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

const std::array<FigDialogEntry, kFigDialogCount>& FigDialogTable() { return kTable; }

const FigDialogEntry* FindFigDialogEntry(int key) {
  for (const FigDialogEntry& e : kTable)
    if (e.key == key) return &e;
  if (key == kFig12.key) return &kFig12;
  return nullptr;
}

const FigDialogEntry& Fig12PlaceholderEntry() { return kFig12; }

bool RegisterFigDialog(int key, FigDialogMaker maker) {
  // Key 12 passes too, as the lookup answers it with the placeholder.
  if (!FindFigDialogEntry(key)) return false;
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> guard(r.lock);
  r.makers[key] = std::move(maker);
  return true;
}

void UnregisterFigDialog(int key) {
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> guard(r.lock);
  r.makers.erase(key);
}

FigDialogMaker FindFigDialogMaker(int key) {
  Registry& r = TheRegistry();
  const std::lock_guard<std::mutex> guard(r.lock);
  const auto it = r.makers.find(key);
  // The maker is returned as a copy, so the caller runs it after the lock is released and it may
  // use the registry itself without deadlock.
  return it == r.makers.end() ? FigDialogMaker() : it->second;
}

}  // namespace vyd::figencoding
