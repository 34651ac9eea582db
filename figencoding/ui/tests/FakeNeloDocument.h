#pragma once
// A document for the editor's tests: real FIG libraries, data lists and ensemble data, the
// modes and flags set by the test, and a record of what the frame and the view asked of it.
#include <filesystem>
#include <functional>
#include <memory>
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
  bool HasMessages() const override { return !messages.empty(); }
  void ReadSettings() override { calls.push_back("ReadSettings"); }
  void ApplyNewMciToImportFile() override { calls.push_back("ApplyNewMciToImportFile"); }
  void ImportFigFile() override {
    calls.push_back("ImportFigFile");
    if (onImport) onImport();
  }
  void ImportReceivedFigFile() override { calls.push_back("ImportReceivedFigFile"); }
  void ExportFigFile() override { calls.push_back("ExportFigFile"); }
  void CancelFigFile() override { calls.push_back("CancelFigFile"); }
  void ShowProfile() override { calls.push_back("ShowProfile"); }
  INeloCodingContext& CodingContext() override { return *this; }
  int ApplyCurrentServiceKey(CFigList*) override {
    calls.push_back("ApplyCurrentServiceKey");
    return 1;
  }
  void ClearCurrentService() override { calls.push_back("ClearCurrentService"); }
  void AddRegionLabelFromFig(std::string_view text) override { regionFigs.emplace_back(text); }
  std::filesystem::path GetFolder() const override { return folder; }
  int GetEnsembleEcc() const override { return ensembleEcc; }
  int GetExtLabelCoding() const override { return extLabelCoding; }
  const CServiceEntry* GetCurrentService() const override { return currentService; }

  // INeloCodingContext
  CFigLibrary* GetEnsembleLibrary() override { return m_ensemble.get(); }
  CFigLibrary* GetServiceLibrary() override { return m_service.get(); }
  CDataLists* GetDataLists() override { return &m_lists; }
  CEnsembleData* GetEnsembleData() override { return &m_data; }
  int GetCharacterSet() const override { return 0; }
  int GetDabMode() const override { return 1; }
  int GetInternationalTableId() const override { return 1; }
  bool IsFigBrowserOpen() const override { return g_pView && g_pView->IsFigBrowserOpen(); }
  void RefreshBrowserServices(std::string_view sid, int kind) override {
    if (g_pView) g_pView->RefreshBrowserServices(sid, kind);
  }
  void ResetBrowserServiceSelection() override {
    if (g_pView) g_pView->ResetBrowserServiceSelection();
  }
  void DeleteFigItem(CFigItem* item) override {
    if (g_pView && item) g_pView->DeleteFigItem(item->GetList(), item);
  }
  void CancelDialog() override {
    if (g_pView) g_pView->CancelDialog();
  }

  int workMode = kWorkModeCoding;
  int providerMode = kProviderModeSp;
  int figFileProvider = 0;
  bool generate = false;
  int figFileType = 1;
  bool error = false;
  std::vector<std::string> messages;
  std::filesystem::path folder;
  int ensembleEcc = 0xE0;
  int extLabelCoding = 2;
  const CServiceEntry* currentService = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> regionFigs;
  std::function<void()> onImport;

 private:
  std::unique_ptr<CFigLibrary> m_ensemble;
  std::unique_ptr<CFigLibrary> m_service;
  CDataLists m_lists;
  CEnsembleData m_data;
};

}  // namespace vyd::figencoding::testing
