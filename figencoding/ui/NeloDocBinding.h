/*
 * Puts one CNeloDoc behind three interfaces on a single object. Most document calls are inline
 * forwards to a member or method of the document, so a getter reads the document's present state
 * and nothing is cached here; calls that need more work are only declared. The binding owns
 * neither side: it keeps a reference to the document and a plain pointer to the frame, which is
 * null until SetMainFrame is called.
 */
#pragma once
// The program's document (CNeloDoc) behind the editor's document interface, and the
// editor's windows behind the document's window and frame interfaces: the frame, view and
// dialogs see the document through INeloDocument; the document reaches the FIG browser,
// the dialog being coded, the frame and the peers' windows through INeloWindows and
// INeloFrame.
#include "figencoding/model/NeloDoc.h"
#include "figencoding/ui/NeloDocument.h"

namespace vyd::figencoding {

class CMainFrame;

class CNeloDocBinding : public INeloDocument, public INeloWindows, public INeloFrame {
 public:
  // Keeps a reference to the document, not a copy, so the document has to outlive the binding.
  explicit CNeloDocBinding(CNeloDoc& document);
  ~CNeloDocBinding() override;
  CNeloDocBinding(const CNeloDocBinding&) = delete;
  CNeloDocBinding& operator=(const CNeloDocBinding&) = delete;

  // The frame stays the caller's property. Set the pointer back to null before the frame is
  // destroyed if the binding lives longer.
  void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }
  CNeloDoc& Document() { return m_doc; }

  // INeloDocument
  int GetWorkMode() const override { return m_doc.m_nWorkMode; }
  int GetProviderMode() const override { return m_doc.m_nProviderMode; }
  int GetFigFileProvider() const override { return m_doc.m_nFigFileProvider; }
  // The document keeps its flags as integers; comparing with 0 makes any nonzero value true, so 2
  // counts the same as 1.
  bool IsGenerate() const override { return m_doc.m_bGenerate != 0; }
  int GetFigFileType() const override { return m_doc.m_nFigFileType; }
  bool HasError() const override { return m_doc.m_bError != 0; }
  // Derived from the message list and not from m_bError, so messages can be present while HasError
  // is false.
  bool HasMessages() const override { return !m_doc.m_Messages.empty(); }
  void ReadSettings() override { m_doc.ReadSettings(); }
  void ApplyNewMciToImportFile() override { m_doc.ApplyNewMciToImportFile(); }
  void ImportFigFile() override { m_doc.ImportFigFile(); }
  void ImportReceivedFigFile() override { m_doc.ImportReceivedFigFile(); }
  void RefuseReceivedFigFile(size_t lines, size_t kept) override { m_doc.RefuseReceivedFigFile(lines, kept); }
  void ExportFigFile() override { m_doc.ExportFigFile(); }
  void CancelFigFile() override { m_doc.CancelFigFile(); }
  void ShowProfile() override { m_doc.m_SppCheck.ShowProfile(); }
  // Hands out the document itself as the coding context, so whatever a coder changes through it is
  // changed in the document.
  INeloCodingContext& CodingContext() override { return m_doc; }
  int ApplyCurrentServiceKey(CFigList* list) override { return m_doc.ApplyCurrentServiceKey(list); }
  void ClearCurrentService() override { m_doc.m_pCurrentService = nullptr; }
  void AddRegionLabelFromFig(std::string_view figText) override;
  std::filesystem::path GetFolder() const override { return m_doc.GetFolder(); }
  int GetEnsembleEcc() const override { return m_doc.m_nEnsembleEcc; }
  int GetExtLabelCoding() const override { return m_doc.m_nExtLabelFlag; }
  std::string GetFigFileName() const override { return m_doc.m_strFigFile; }
  std::string GetProfileName() const override;
  bool IsTestMode() const override { return m_doc.m_bTestMode != 0; }
  CFigLibrary* GetCurrentLibrary() const override { return m_doc.m_pCurrentLibrary; }
  void SetCurrentLibrary(CFigLibrary* library) override { m_doc.m_pCurrentLibrary = library; }
  const CServiceEntry* GetCurrentService() const override { return m_doc.m_pCurrentService; }
  // Only the pointer is stored. Whoever destroys the service entry must clear or replace it first,
  // because nothing here notices that the entry has gone.
  void SetCurrentService(const CServiceEntry* service) override { m_doc.m_pCurrentService = service; }
  bool IsFigAllowed(int key) const override { return m_doc.m_SppCheck.IsFigAllowed(key) != 0; }
  uint32_t GetExemptMask(int figType) const override;
  uint32_t GetExemptUsed(int figType) const override;
  void MarkExemptUsed(int figType, int bit) override;
  // Returned by value: the caller walks its own copy, which later messages do not alter.
  std::vector<std::string> GetMessages() const override { return m_doc.m_Messages; }
  bool GetEnsembleGlobalData(std::string& text) override { return m_doc.m_SppCheck.GetEgd(text) != 0; }
  void CheckFig(std::string_view hex) override;

  // INeloWindows
  bool IsFigBrowserOpen() const override;
  void RefreshBrowserServices(std::string_view sidText, int keyKind) override;
  void ResetBrowserServiceSelection() override;
  void CancelDialog() override;
  void ShowImportedLabels() override;
  void ShowImportedRegions() override;

  // INeloFrame
  bool HasMainWindow() const override;
  void HideFrame() override;
  void CloseAllDialogs() override;
  bool SendMailslotText(const std::string& text) override;
  bool FindWindow(std::string_view title) const override;
  void SendCommand(std::string_view title, int id) override;
  std::string ReceivedText() const override;

 private:
  CNeloDoc& m_doc;
  CMainFrame* m_pMainFrame = nullptr;
};

}  // namespace vyd::figencoding
