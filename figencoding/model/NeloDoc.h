#pragma once
// The document of the FIG-encoding program: its FIG libraries (ensemble, service and the
// two libraries of deleted imported items), the settings that decide how the program
// works, the data lists, the ensemble data, the FIG checker, the profile check, and the
// messages of the last import or export. It gives the FIG coders their document
// (INeloCodingContext); the window side of that (FIG browser, dialog cancel) goes to the
// editor's windows when the view has put them in place.
//
// Files: nelo.ini ([NELO] INI_FILE, at most 300 characters) names the settings file,
// default nelo_sett.ini; both are looked for in the station folder (names without case).
#include <cstdint>
#include <ctime>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigVerifier.h"
#include "figencoding/model/KestrinClient.h"
#include "figencoding/model/SppCheck.h"
#include "figencoding/model/coders/NeloCodingContext.h"

namespace vyd::figencoding {

inline constexpr int PROVIDER_MODE_SP = 1;
inline constexpr int PROVIDER_MODE_EP = 2;
inline constexpr int WORK_MODE_CODING = 1;
inline constexpr int WORK_MODE_SHOW = 2;
inline constexpr int WORK_MODE_SERVER = 6;
inline constexpr uint32_t kFig0ExemptMask = 0x41A31040;
inline constexpr uint32_t kFig1ExemptMask = 0x33;
inline constexpr size_t kIniFileValueLength = 300;

// What the editor's windows do for the coders (the view implements it).
class INeloWindows {
 public:
  virtual ~INeloWindows() = default;
  virtual bool IsFigBrowserOpen() const = 0;
  virtual void RefreshBrowserServices(std::string_view sidText, int keyKind) = 0;
  virtual void ResetBrowserServiceSelection() = 0;
  virtual void CancelDialog() = 0;
  // After an import that is not exported at once: refresh the FIG browser, create its
  // window when it has none, and show the service library's group "Labels".
  virtual void ShowImportedLabels() {}
  // After a received FIG file: the same, showing FIG 0/11 of the group "Region Definition".
  virtual void ShowImportedRegions() {}
};

// What the export and cancel need of the main frame and of the peers' windows (the main
// frame implements it): the main window, hiding it, closing the FIG dialogs, the mailslot
// link's send, and the synchronous send of a WM_COMMAND to a top-level window by title.
class INeloFrame {
 public:
  virtual ~INeloFrame() = default;
  virtual bool HasMainWindow() const = 0;
  virtual void HideFrame() = 0;
  virtual void CloseAllDialogs() = 0;
  // false when the text could not be sent.
  virtual bool SendMailslotText(const std::string& text) = 0;
  virtual bool FindWindow(std::string_view title) const = 0;
  // Returns when the window has handled the command.
  virtual void SendCommand(std::string_view title, int id) = 0;
  // The FIG file text last received from the ensemble controller.
  virtual std::string ReceivedText() const { return std::string(); }
};

inline constexpr const char* kExportFileName = "neloexport.fst";
inline constexpr const char* kImportFileName = "neloimport.fst";
inline constexpr const char* kOldImportFileName = "old_neloimport.fst";
inline constexpr const char* kNeloVersionText = "V.4.5.7";
inline constexpr int kFigFileReady = 4020;
inline constexpr int kFigFileCancelled = 4021;

class CNeloDoc : public INeloCodingContext {
 public:
  // folder: where nelo.ini and the default settings file lie (the station folder).
  CNeloDoc(KestrinFactory factory, std::filesystem::path folder);
  ~CNeloDoc() override;
  CNeloDoc(const CNeloDoc&) = delete;
  CNeloDoc& operator=(const CNeloDoc&) = delete;

  // The document's reset: the settings, the shared settings, empty libraries, lists.
  void ReadSettings();
  // Gives the last item added to the list the SId and long-SId flag of the current service
  // when it has no key yet; 0. 1 (nothing changed) otherwise.
  int ApplyCurrentServiceKey(CFigList* list);
  // "\n[FIGOverView]\n", then per library its heading and "- " name "\n" of each list that
  // holds items.
  void WriteFigOverview(std::string& text) const;
  // 1 when the profile allows the item's FIG or the item is for another ensemble.
  int IsFigAllowedBySpp(const CFigItem* item) const;
  // Adds every service of the configuration's service label list to the ensemble data's
  // service list (empty label); 1 when there is no service list or no service.
  int FillServiceList();
  // Appends a warning (and with error the error flag).
  void AddMessage(const std::string& text, bool error = false);

  void SetWindows(INeloWindows* windows) { m_pWindows = windows; }
  void SetFrame(INeloFrame* frame) { m_pFrame = frame; }
  // The clock of the export's "// Date: " line (default: the system's).
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

  // --- export and cancel ----------------------------------------------------------------
  // SP: neloexport.fst in the folder (written whole under a temporary name, then renamed;
  // a refused export leaves the earlier file), then 4020 to "Mavrok". EP: the FIG file text
  // to the ensemble controller.
  void ExportFigFile();
  void CancelFigFile();
  // The EP text of the FIG file.
  std::string BuildEpFigFileText();
  // The EP text with these items (header, SPP file, overview, "[FIGFILE]" block).
  std::string EpFigFileText(const std::vector<const CFigItem*>& items) const;
  const std::filesystem::path& GetFolder() const { return m_folder; }

  // --- remapping the FIG records of neloimport.fst to a new MCI -------------------------
  // Copies neloimport.fst to old_neloimport.fst (byte for byte) and, when it has an
  // "[MCI_NEW]" section of as many lines as "[MCI]", rewrites the ids of every entry of the
  // FIG records from the old to the new configuration, with "[MCI]" holding the new one;
  // 0 when the file was rewritten, 1 when it was left as it was.
  int ApplyNewMciToImportFile();

  // --- import of the main program's exchange file ---------------------------------------
  // Reads neloimport.fst of the folder into the freshly reset document (lines read whole).
  void ImportFigFile();
  // The configuration's services into the ensemble data's service list; 1 when there is no
  // service list or no service.
  int TakeMciServices() { return FillServiceList(); }
  // The profile's linkage sets and clusters into the data lists, and its ensemble global
  // data to the region and programme-type label lists; 0.
  int FillListsFromProfile();
  // The ECC and international table of the first FIG 0/9 of the profile's ensemble global
  // data; 0 when there was one, else 1.
  int TakeEnsembleDataFromEgd();
  // An error: to the messages, the error flag, and shown.
  void ReportError(const std::string& text);

  // --- import of a FIG file text from the ensemble controller (EP installation) ---------
  void ImportReceivedFigFile();
  // A received FIG file of more lines than the link keeps (lines in all, kept of them
  // taken; the frame's received text holds those): nothing of it is imported. The
  // operator gets the error; the ensemble controller gets the FIG file back with its
  // header's name, "ERROR=Y" and no FIGs, as an export of a file that has none. Into the
  // freshly reset document; the SP installation only logs it.
  void RefuseReceivedFigFile(size_t lines, size_t kept);
  // The MCI of the SPP file (SP deputy only); 0 for an EP FIG file, 1 when the file cannot
  // be read, else the result of CDataLists::TakeConfDef.
  int ReadSppConfDef();
  // The private label definitions of the SPP file; 0 read whole, 1 stopped or not read.
  int ReadSppFigLabels();
  // The SPP file named by the received text: a path in the station folder (relative, or
  // absolute inside it, without ".."); empty when it points elsewhere.
  std::filesystem::path ResolveSppPath(const std::string& name) const;

  // --- label lines of the "[LABEL]" section ----------------------------------------------
  // Lines are kept and written with "\n" line ends (the file writer gives the file its
  // CR LF). A label line: SId (8 hex digits), 32 label digits, mask, "S" + P/D, or "C" + P/D +
  // SCIdS, and the FIG file name; 0 taken, 1 malformed.
  int ImportLabelLine(const std::string& line);
  // An extended-label line: SId, count (+ 8 for UCS-2), per segment hex text and flags,
  // "S" + P/D or P/D + SCIdS, and the FIG file name; 0 taken, 1 malformed.
  int ImportExtLabelLine(const std::string& line);
  // The builders: 0 done, 1 when a number field does not read. pd is 'P' or 'D'.
  int AddServiceLabelFig(char pd, const std::string& sid, const std::string& labelHex, const std::string& label,
                         const std::string& mask, const std::string& charset, bool otherFile);
  int AddComponentLabelFig(char pd, const std::string& sid, const std::string& labelHex, const std::string& label,
                           const std::string& mask, const std::string& charset, const std::string& scids, bool otherFile);
  int AddEnsembleLabelFig(const std::string& eid, const std::string& labelHex, const std::string& label,
                          const std::string& mask, const std::string& charset);
  int AddExtServiceLabelFigs(char pd, const std::string& sid, bool ucs2, int count,
                             const std::vector<std::string>& segmentHex, const std::vector<std::string>& segmentText,
                             const std::vector<std::string>& flags, bool otherFile);
  int AddExtComponentLabelFigs(char pd, const std::string& sid, bool ucs2, int count,
                               const std::vector<std::string>& segmentHex, const std::vector<std::string>& segmentText,
                               const std::vector<std::string>& flags, const std::string& scids, bool otherFile);
  // The "[LABEL]" section of the export, and its extended-label part.
  void WriteLabelSection(std::string& out);
  void WriteExtLabelSection(std::string& out);

  // INeloCodingContext
  CFigLibrary* GetEnsembleLibrary() override { return m_pEnsembleLibrary.get(); }
  CFigLibrary* GetServiceLibrary() override { return m_pServiceLibrary.get(); }
  CDataLists* GetDataLists() override { return &m_DataLists; }
  CEnsembleData* GetEnsembleData() override { return &m_EnsembleData; }
  int GetCharacterSet() const override { return m_nCharSet; }
  int GetDabMode() const override { return m_nDabMode; }
  int GetInternationalTableId() const override { return m_nInterTableId; }
  bool IsFigBrowserOpen() const override { return m_pWindows && m_pWindows->IsFigBrowserOpen(); }
  void RefreshBrowserServices(std::string_view sidText, int keyKind) override;
  void ResetBrowserServiceSelection() override;
  void DeleteFigItem(CFigItem* item) override;
  void CancelDialog() override;

  // members, as the document keeps them
  int m_nProviderMode = PROVIDER_MODE_EP;
  int m_nFigFileProvider = 0;
  int m_nWorkMode = WORK_MODE_CODING;
  int m_bTestMode = 0;
  int m_bGenerate = 0;
  int m_nCharSet = 0;
  int m_bError = 0;
  std::vector<std::string> m_Messages;
  int m_nDabMode = 1;
  int m_nEnsembleEcc = 0xE0;
  int m_nInterTableId = 1;
  std::string m_strFigFile;
  std::string m_strSppFile;
  std::string m_strProfileName;
  std::filesystem::path m_strSettingsFile;
  int m_nFigFileType = 1;
  std::string m_strForeignLabels;
  std::string m_strForeignExtLabels;
  int m_nExtLabelFlag = 0;
  uint32_t m_nFig0ExemptMask = kFig0ExemptMask;
  uint32_t m_nFig1ExemptMask = kFig1ExemptMask;
  // The FIG 0 exemption-used mask (bit n for FIG 0/n): the dialogs of FIG 0/6, 0/16,
  // 0/17, 0/21 and 0/23 force their "Other Ensemble" on while their bit is set.
  uint32_t m_dwForceOeMask = 0;
  uint32_t m_nFig1ExemptUsed = 0;
  std::unique_ptr<CFigLibrary> m_pEnsembleLibrary;
  std::unique_ptr<CFigLibrary> m_pServiceLibrary;
  std::unique_ptr<CFigLibrary> m_pDeletedEnsembleLibrary;
  std::unique_ptr<CFigLibrary> m_pDeletedServiceLibrary;
  CEnsembleData m_EnsembleData;
  CDataLists m_DataLists;
  CFigVerifier m_FigVerifier;
  CFigList* m_pCurrentList = nullptr;
  // The library chosen in the FIG browser.
  CFigLibrary* m_pCurrentLibrary = nullptr;
  const CServiceEntry* m_pCurrentService = nullptr;
  CSppCheck m_SppCheck;

 private:
  // The exportable items of both libraries in walk order (no blank component labels), or
  // the conditional ones.
  std::vector<const CFigItem*> ExportableItems() const;
  std::vector<const CFigItem*> ConditionalItems() const;
  std::string DateText() const;
  std::string HeadingLines() const;
  // A "FIGFILE REC" line of an import: 0 taken or dropped, 1 to stop (the error reported).
  // received: the text of the ensemble controller; conditional: the conditional section
  // with its condition.
  int TakeFigRecord(const std::string& line, bool received, bool conditional, int condition);
  // Creates an item of the text in the list of the key, checks it against the profile
  // (silently) and the FIG checker (the warning to the messages) and adds it with its key,
  // marked as imported. The stored item, or null.
  CFigItem* TakeImportedFig(CFigLibrary* library, int key, const std::string& text, long sid, int kind);

  INeloWindows* m_pWindows = nullptr;
  INeloFrame* m_pFrame = nullptr;
  std::function<std::time_t()> m_clock;
  std::filesystem::path m_folder;
};

// The settings file a folder's nelo.ini names ([NELO] INI_FILE, at most 300 characters),
// default nelo_sett.ini in the folder.
std::filesystem::path NeloSettingsFile(const std::filesystem::path& folder);

}  // namespace vyd::figencoding
