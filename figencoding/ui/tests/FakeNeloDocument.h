/*
 * Serves the UI as document and coding context in one object: CodingContext() returns the object
 * itself. Public fields feed most getters, so a test assigns a field and the next query sees the
 * new value. Most requests from the UI are appended to calls in the order they arrive, while
 * region texts and checked records go to lists of their own. Browser and dialog requests pass on
 * to the global g_pView and are dropped while it is null. The libraries, data lists and ensemble
 * data belong to this object, and callers get raw pointers to them.
 */
#pragma once
// A document for the editor's tests: real FIG libraries, data lists and ensemble data, the
// modes and flags set by the test, a profile that blocks the keys the test names, and a
// record of what the frame and the view asked of it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"

namespace vyd::figencoding::testing {

class FakeNeloDocument : public INeloDocument, public INeloCodingContext {
 public:
  FakeNeloDocument()
      : m_ensemble(BuildFigLibrary(kEnsembleLibraryKind)), m_service(BuildFigLibrary(kServiceLibraryKind)) {}

  // INeloDocument
  int GetWorkMode() const override { return workMode; }
  int GetProviderMode() const override { return providerMode; }
  int GetFigFileProvider() const override { return figFileProvider; }
  bool IsGenerate() const override { return generate; }
  int GetFigFileType() const override { return figFileType; }
  bool HasError() const override { return error; }
  // Derived from messages, so it cannot disagree with GetMessages(); a warning pushed by CheckFig
  // turns it true.
  bool HasMessages() const override { return !messages.empty(); }
  void ReadSettings() override { calls.push_back("ReadSettings"); }
  void ApplyNewMciToImportFile() override { calls.push_back("ApplyNewMciToImportFile"); }
  void ImportFigFile() override {
    calls.push_back("ImportFigFile");
    // The call is already recorded here, so whatever the hook records comes after "ImportFigFile".
    // An empty std::function would throw when called, hence the test.
    if (onImport) onImport();
  }
  void ImportReceivedFigFile() override { calls.push_back("ImportReceivedFigFile"); }
  void RefuseReceivedFigFile(size_t lines, size_t kept) override {
    // Both counts go into one entry, so 5 lines with 3 kept reads "RefuseReceivedFigFile 5 3".
    calls.push_back("RefuseReceivedFigFile " + std::to_string(lines) + " " + std::to_string(kept));
  }
  void ExportFigFile() override { calls.push_back("ExportFigFile"); }
  void CancelFigFile() override { calls.push_back("CancelFigFile"); }
  void ShowProfile() override { calls.push_back("ShowProfile"); }
  INeloCodingContext& CodingContext() override { return *this; }
  // Ignores the list and answers 1 whatever it holds; a test can check that the call came, not
  // what was applied.
  int ApplyCurrentServiceKey(CFigList*) override {
    calls.push_back("ApplyCurrentServiceKey");
    return 1;
  }
  void ClearCurrentService() override {
    calls.push_back("ClearCurrentService");
    // Unlike most recorded calls this also changes state. SetCurrentService() is not recorded, so
    // setting a service leaves no entry.
    currentService = nullptr;
  }
  void AddRegionLabelFromFig(std::string_view text) override { regionFigs.emplace_back(text); }
  std::filesystem::path GetFolder() const override { return folder; }
  int GetEnsembleEcc() const override { return ensembleEcc; }
  int GetExtLabelCoding() const override { return extLabelCoding; }
  std::string GetFigFileName() const override { return figFileName; }
  // Any provider mode other than kProviderModeEp gives the SP name.
  std::string GetProfileName() const override { return providerMode == kProviderModeEp ? epProfileName : spProfileName; }
  bool IsTestMode() const override { return testMode; }
  CFigLibrary* GetCurrentLibrary() const override { return currentLibrary; }
  void SetCurrentLibrary(CFigLibrary* library) override { currentLibrary = library; }
  const CServiceEntry* GetCurrentService() const override { return currentService; }
  void SetCurrentService(const CServiceEntry* service) override { currentService = service; }
  bool IsFigAllowed(int key) const override { return blockedKeys.count(key) == 0; }
  // The type is the index into a two-element array, so types other than 0 and 1 answer 0 instead
  // of reading past it.
  uint32_t GetExemptMask(int figType) const override { return figType == 0 || figType == 1 ? exemptMask[figType] : 0; }
  uint32_t GetExemptUsed(int figType) const override { return figType == 0 || figType == 1 ? exemptUsed[figType] : 0; }
  void MarkExemptUsed(int figType, int bit) override {
    // Bits add up and exemptMask is not consulted: bit 3 ors in 8. Bits outside 0 to 31 are
    // ignored, as such a shift is undefined.
    if ((figType == 0 || figType == 1) && bit >= 0 && bit < 32) exemptUsed[figType] |= 1u << bit;
  }
  std::vector<std::string> GetMessages() const override { return messages; }
  bool GetEnsembleGlobalData(std::string& text) override {
    // An empty text counts as no data, and the caller's string stays untouched on false.
    if (!egd || egd->empty()) return false;
    text = *egd;
    return true;
  }
  void CheckFig(std::string_view hex) override {
    checkedFigs.emplace_back(hex);
    // The result is stored as it comes, so even an empty string makes HasMessages() true; leave
    // checkWarning unset for no message.
    if (checkWarning) messages.push_back(checkWarning(hex));
  }

  // INeloCodingContext
  CFigLibrary* GetEnsembleLibrary() override { return m_ensemble.get(); }
  CFigLibrary* GetServiceLibrary() override { return m_service.get(); }
  CDataLists* GetDataLists() override { return &m_lists; }
  CEnsembleData* GetEnsembleData() override { return &m_data; }
  int GetCharacterSet() const override { return 0; }
  int GetDabMode() const override { return dabMode; }
  int GetInternationalTableId() const override { return 1; }
  bool IsFigBrowserOpen() const override { return g_pView && g_pView->IsFigBrowserOpen(); }
  void RefreshBrowserServices(std::string_view sid, int kind) override {
    if (g_pView) g_pView->RefreshBrowserServices(sid, kind);
  }
  void ResetBrowserServiceSelection() override {
    if (g_pView) g_pView->ResetBrowserServiceSelection();
  }
  void DeleteFigItem(CFigItem* item) override {
    // The owning list comes from the item itself, so the null test must stand before GetList().
    if (g_pView && item) g_pView->DeleteFigItem(item->GetList(), item);
  }
  void CancelDialog() override {
    if (g_pView) g_pView->CancelDialog();
  }

  // Libraries of the test's own making in place of the full ones.
  void ReplaceLibraries(std::unique_ptr<CFigLibrary> ensemble, std::unique_ptr<CFigLibrary> service) {
    // The assignments destroy the former libraries. Call this before taking lists or items from
    // them or setting currentLibrary.
    m_ensemble = std::move(ensemble);
    m_service = std::move(service);
  }

  int workMode = kWorkModeCoding;
  int providerMode = kProviderModeSp;
  int figFileProvider = 0;
  bool generate = false;
  int figFileType = 1;
  bool error = false;
  std::vector<std::string> messages;
  std::filesystem::path folder;
  int dabMode = 1;
  int ensembleEcc = 0xE0;
  int extLabelCoding = 2;
  std::vector<std::string> calls;
  std::vector<std::string> regionFigs;
  std::function<void()> onImport;
  std::string figFileName;
  std::string epProfileName;
  std::string spProfileName;
  bool testMode = false;
  // Borrowed, not owned: the library and the service entry must live as long as they are set here.
  CFigLibrary* currentLibrary = nullptr;
  const CServiceEntry* currentService = nullptr;
  // the profile: the keys it blocks
  std::set<int> blockedKeys;
  // Indexed by FIG type 0 or 1, one bit per exemption.
  uint32_t exemptMask[2] = {0, 0};
  uint32_t exemptUsed[2] = {0, 0};
  // the profile database's ensemble global data (none: no profile)
  std::optional<std::string> egd;
  std::vector<std::string> checkedFigs;
  // the FIG checker's warning for a record (none: the checker finds nothing)
  std::function<std::string(std::string_view)> checkWarning;

 private:
  std::unique_ptr<CFigLibrary> m_ensemble;
  std::unique_ptr<CFigLibrary> m_service;
  CDataLists m_lists;
  CEnsembleData m_data;
};

}  // namespace vyd::figencoding::testing
