#pragma once
// What the editor's frame, view and dialogs use of the FIG-encoding program's document:
// its modes and flags, the import, export and cancel of the FIG file, the profile view,
// the coders' document (libraries, data lists, ensemble data), and the small services
// the view calls after a FIG has been coded. The program binds it to its document; tests
// give a document of their own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::figencoding {

class CFigLibrary;
class CFigList;
class CServiceEntry;
class INeloCodingContext;

// The work mode of the document: coding, show (the dialogs show "Close" and code
// nothing), server (the setting "application_mode" "qvn_server").
inline constexpr int kWorkModeCoding = 1;
inline constexpr int kWorkModeShow = 2;
inline constexpr int kWorkModeServer = 6;
// The provider mode: the service provider's installation, or the ensemble provider's.
inline constexpr int kProviderModeSp = 1;
inline constexpr int kProviderModeEp = 2;
// The FIG file type after an import: static ("NOCOND"), conditional ("COND"); 0 before.
inline constexpr int kFigFileStatic = 1;
inline constexpr int kFigFileConditional = 2;

class INeloDocument {
 public:
  virtual ~INeloDocument() = default;

  virtual int GetWorkMode() const = 0;
  virtual int GetProviderMode() const = 0;
  // In the EP installation: who provided the received FIG file, 0 the ensemble provider,
  // 1 a service provider (the frame then says "Mode: SP deputy").
  virtual int GetFigFileProvider() const = 0;
  // The import said "Mode=" "FIGFILE_GENERATE": export at once.
  virtual bool IsGenerate() const = 0;
  virtual int GetFigFileType() const = 0;
  virtual bool HasError() const = 0;
  virtual bool HasMessages() const = 0;

  virtual void ReadSettings() = 0;
  virtual void ApplyNewMciToImportFile() = 0;
  virtual void ImportFigFile() = 0;
  // Imports the text received from the ensemble controller (the frame's received text).
  virtual void ImportReceivedFigFile() = 0;
  // A FIG file of more lines than the link keeps: it is refused whole, the operator and
  // the ensemble controller are told (the frame's received text holds its first lines).
  virtual void RefuseReceivedFigFile(size_t lines, size_t kept) = 0;
  virtual void ExportFigFile() = 0;
  virtual void CancelFigFile() = 0;
  // The profile view of the loaded profile.
  virtual void ShowProfile() = 0;

  // The coders' document: libraries, data lists, ensemble data, character set.
  virtual INeloCodingContext& CodingContext() = 0;
  // Gives the item last added to the list the current service's SId when it has none.
  virtual int ApplyCurrentServiceKey(CFigList* list) = 0;
  // The FIG browser has gone: no current service.
  virtual void ClearCurrentService() = 0;
  // A coded FIG's hex text for the region label list (taken when it is a FIG 1/3).
  virtual void AddRegionLabelFromFig(std::string_view figText) = 0;
  // Where the exchange files lie (the station folder).
  virtual std::filesystem::path GetFolder() const = 0;
  // The ensemble ECC of the settings (the country and ensemble combos of the dialogs).
  virtual int GetEnsembleEcc() const = 0;
  // The extended-label coding setting, taken from NELO_ExtendedLabelEncodingFlag when the
  // settings load: 0 UTF-8, 1 UCS-2, any other value the operator's choice.
  virtual int GetExtLabelCoding() const = 0;

  // --- what the tool windows (FIG browser, FIG list, Status, EGD, Test) read and set ------
  // A document that does not give them shows no name, has no profile (every FIG allowed),
  // no exemptions, no messages and no ensemble global data.
  virtual std::string GetFigFileName() const { return std::string(); }
  // The profile name of the Status dialog: in the EP installation the one of the last
  // received FIG file, in the SP installation the import file's.
  virtual std::string GetProfileName() const { return std::string(); }
  // The settings' test mode ([application] "test_mode").
  virtual bool IsTestMode() const { return false; }
  // The library chosen in the FIG browser (the Service Info or the Ensemble Info library).
  virtual CFigLibrary* GetCurrentLibrary() const { return nullptr; }
  virtual void SetCurrentLibrary(CFigLibrary* /*library*/) {}
  // The service chosen in the FIG browser (null: none); ClearCurrentService sets none.
  virtual const CServiceEntry* GetCurrentService() const { return nullptr; }
  virtual void SetCurrentService(const CServiceEntry* /*service*/) {}
  // Whether the loaded profile allows the FIG key (type x 100 + extension).
  virtual bool IsFigAllowed(int /*key*/) const { return true; }
  // The FIG-key exemption mask of FIG type 0 or 1 (bit e for extension e): a FIG the
  // profile refuses is offered all the same when its bit is set.
  virtual uint32_t GetExemptMask(int /*figType*/) const { return 0; }
  // The exemption-used masks (FIG 0: the document's force-OE mask); the bit is set.
  virtual uint32_t GetExemptUsed(int /*figType*/) const { return 0; }
  virtual void MarkExemptUsed(int /*figType*/, int /*bit*/) {}
  // The force-OE mask (CNeloDoc::m_dwForceOeMask, bit n for FIG 0/n): the dialogs of FIG
  // 0/6, 0/16, 0/17, 0/21 and 0/23 force their "Other Ensemble" on while their bit is set.
  uint32_t GetForceOeMask() const { return GetExemptUsed(0); }
  // The status, error and warning texts, in order.
  virtual std::vector<std::string> GetMessages() const { return {}; }
  // The ensemble global data text of the profile database; false when there is none.
  virtual bool GetEnsembleGlobalData(std::string& /*text*/) { return false; }
  // The FIG checker on one FIG hex record; its warning goes to the messages.
  virtual void CheckFig(std::string_view /*hex*/) {}
};

}  // namespace vyd::figencoding
