/*
 * Holds the state of one FIG session: settings, ensemble and service libraries, data lists,
 * messages and the profile check. The constructor only settles the settings path, repeat rates and
 * clock; ReadSettings builds the libraries and loads the lists, so methods that use them depend on
 * it having run. Window requests are passed on to m_pWindows and do nothing while it is null.
 */
#include "figencoding/model/NeloDoc.h"

#include "common/Files.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/RepeatRates.h"
#include "platform/IniFile.h"
#include "settings/VYDInitiation.h"

namespace vyd::figencoding {

// An INI_FILE value in nelo.ini wins over nelo_sett.ini: "a.ini" gives folder/a.ini, while an
// absolute path is taken as it stands. Without nelo.ini, or with an empty value, the result is
// nelo_sett.ini in the folder, whether or not it exists.
std::filesystem::path NeloSettingsFile(const std::filesystem::path& folder) {
  const auto found = FindFileNoCase(folder, "nelo_sett.ini");
  const std::filesystem::path settings = found ? *found : folder / "nelo_sett.ini";
  const auto pointer = FindFileNoCase(folder, "nelo.ini");
  if (!pointer) return settings;
  const platform::IniFile ini(*pointer);
  const std::string value = ini.GetString("NELO", "INI_FILE", settings.string(), kIniFileValueLength + 1);
  if (value.empty()) return settings;
  const std::filesystem::path named(value);
  return named.is_absolute() ? named : folder / named;
}

CNeloDoc::CNeloDoc(KestrinFactory factory, std::filesystem::path folder)
    : m_SppCheck(std::move(factory)), m_folder(std::move(folder)) {
  m_clock = [] { return std::time(nullptr); };
  m_strSettingsFile = NeloSettingsFile(m_folder);
  // Needs the settings path found just before.
  LoadRepeatRates(m_strSettingsFile);
  // creates the profile database object; a profile of no name is not there
  m_SppCheck.LoadProfile("");
}

CNeloDoc::~CNeloDoc() {
  m_pCurrentList = nullptr;
  m_pCurrentService = nullptr;
  m_pCurrentLibrary = nullptr;
  m_pEnsembleLibrary.reset();
  m_pServiceLibrary.reset();
  m_pDeletedEnsembleLibrary.reset();
  m_pDeletedServiceLibrary.reset();
  m_DataLists.Clear();
  m_Messages.clear();
}

void CNeloDoc::ReadSettings() {
  const platform::IniFile ini(m_strSettingsFile);
  // A missing key counts as "EP"; any other text selects SP.
  const std::string provider = ini.GetString("provider", "provider_mode", "EP", 100);
  m_nProviderMode = provider == "EP" ? PROVIDER_MODE_EP : PROVIDER_MODE_SP;
  // The default "ERROR" is no mode of its own: everything except "qvn_server" ends as coding.
  const std::string mode = ini.GetString("application", "application_mode", "ERROR", 100);
  m_nWorkMode = mode == "qvn_server" ? WORK_MODE_SERVER : WORK_MODE_CODING;
  m_bTestMode = ini.GetInt("application", "test_mode", 0) != 0 ? 1 : 0;
  m_nFigFileProvider = 0;
  m_bGenerate = 0;
  m_nCharSet = NELO_CharSet;
  m_nExtLabelFlag = NELO_ExtendedLabelEncodingFlag;
  m_bError = 0;
  m_Messages.clear();
  m_nDabMode = NELO_DABMode;
  m_dwForceOeMask = m_nFig1ExemptUsed = 0;
  m_nEnsembleEcc = 0xE0;
  m_nInterTableId = 1;
  m_strFigFile.clear();
  m_strSppFile.clear();
  m_strProfileName.clear();
  m_nFigFileType = 1;
  m_strForeignLabels.clear();
  m_strForeignExtLabels.clear();
  // Cleared before the resets below destroy the old libraries, so that no current pointer is left
  // pointing into them.
  m_pCurrentList = nullptr;
  m_pCurrentService = nullptr;
  m_pCurrentLibrary = nullptr;
  m_pEnsembleLibrary.reset(BuildFigLibrary(kEnsembleLibraryKind));
  m_pServiceLibrary.reset(BuildFigLibrary(kServiceLibraryKind));
  m_pDeletedEnsembleLibrary.reset(BuildFigLibrary(kEnsembleLibraryKind));
  m_pDeletedServiceLibrary.reset(BuildFigLibrary(kServiceLibraryKind));
  m_EnsembleData.Reset();
  m_DataLists.LoadFromIni(m_strSettingsFile);
  // A missing key counts as on. The verifier is given the address of m_DataLists, not a list built
  // for it.
  if (ini.GetInt("application", "halvet", 1) != 0) {
    m_FigVerifier.SetLists(&m_DataLists);
  } else {
    m_FigVerifier.ClearLists();
  }
}

int CNeloDoc::ApplyCurrentServiceKey(CFigList* list) {
  if (!m_pCurrentService || !list) return 1;
  // the item that entered the list last: an edited item keeps its place in the middle
  CFigItem* last = list->GetLastAddedItem();
  // Only an item whose key kind is still -1 gets the service's SId; a key already set is kept and
  // the result is 1.
  if (!last || last->GetKeyKind() != -1) return 1;
  last->SetKeyValue(static_cast<long>(m_pCurrentService->GetSId()), m_pCurrentService->GetLongSId());
  return 0;
}

void CNeloDoc::WriteFigOverview(std::string& text) const {
  text = "\n[FIGOverView]\n";
  const CFigLibrary* libraries[] = {m_pEnsembleLibrary.get(), m_pServiceLibrary.get()};
  const char* headings[] = {"Ensemble Related Info:", "Service Related Info:"};
  for (int l = 0; l < 2; ++l) {
    const CFigLibrary* library = libraries[l];
    // Only the group count is tested, so a library whose lists are all empty still gets its
    // heading.
    if (!library || library->GetGroupCount() == 0) continue;
    text += headings[l];
    text += "\n";
    for (CFigGroup* group = library->GetFirstGroup(); group; group = group->GetNext()) {
      for (CFigList* list = group->GetFirstList(); list; list = list->GetNext()) {
        if (list->IsAlias() || list->GetCount() == 0) continue;
        text += "- ";
        text += list->GetName();
        text += "\n";
      }
    }
  }
}

int CNeloDoc::IsFigAllowedBySpp(const CFigItem* item) const {
  if (!item) return 0;
  if (item->IsOtherEnsemble()) return 1;
  // The check takes type and extension as one number: FIG 1/4 becomes 104. Items of other
  // ensembles never get this far.
  return m_SppCheck.IsFigAllowed(item->GetFigType() * 100 + item->GetFigExtension()) ? 1 : 0;
}

int CNeloDoc::FillServiceList() {
  CServiceList* services = m_EnsembleData.GetServiceList();
  if (!services || m_DataLists.ConfServices().GetCount() == 0) return 1;
  // Adds to whatever the service list already holds, with empty labels.
  for (const CServiceLabelEntry& entry : m_DataLists.ConfServices()) services->Add(entry.GetSId(), entry.GetLongSId(), "");
  return 0;
}

void CNeloDoc::AddMessage(const std::string& text, bool error) {
  m_Messages.push_back(text);
  // Stays set through later messages that are no errors, until ReadSettings clears it.
  if (error) m_bError = 1;
}

void CNeloDoc::RefreshBrowserServices(std::string_view sidText, int keyKind) {
  if (m_pWindows) m_pWindows->RefreshBrowserServices(sidText, keyKind);
}

void CNeloDoc::ResetBrowserServiceSelection() {
  if (m_pWindows) m_pWindows->ResetBrowserServiceSelection();
}

void CNeloDoc::DeleteFigItem(CFigItem* item) {
  if (!item || !item->GetList()) return;
  // Must come before the removal, while the item is still in its list.
  m_EnsembleData.RecodeFigItem(item);
  item->GetList()->RemoveItem(item);
}

void CNeloDoc::CancelDialog() {
  if (m_pWindows) m_pWindows->CancelDialog();
}

}  // namespace vyd::figencoding
