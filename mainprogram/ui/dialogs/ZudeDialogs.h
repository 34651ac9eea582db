#pragma once
// The dialogs of what the ensemble multiplexer (ZUDE) stores for the service provider:
//
// CZudeDatabaseDlg, dialog 9137 "MCIs and FIG Files stored on the Ensemble Multiplexer":
//   tree 1128 of the profiles with their stored MCIs and FIG files, buttons 1306 "Request
//   MCI", 1305 "Request FF", 1308 "Request List", 1319 "NEXT MCI", 1388 "Del. Unused",
//   1395 "Try to Del. All" and OK. It ends with 0 (OK), 1 (a FIG file to request), 2 (an
//   MCI or "NEXT"), 3 (the lists) or 4 (deletions).
// CZudeFigFilesDlg, dialog 9135: the sorted list box 1295 of the stored FIG files, or in
//   MCI mode "CURRENT", "NEXT" and the stored MCIs, with 1305 "Request FF"/"Request MCI",
//   1308 "Request List" and OK; it ends with 0, 1 (the chosen text) or 2.
//
// The dialogs only choose; the document sends the requests. "Try to Del. All" asks first
// and then has the document delete everything it stores on the multiplexer.
#include <functional>
#include <string>
#include <vector>

#include "mainprogram/config/MavrokDialogs.h"
#include "platform/ui/Dialog.h"

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vyd::mainprogram {

inline constexpr int IDD_ZUDE_DATABASE = 9137;
inline constexpr int IDD_ZUDE_FIG_FILES = 9135;
inline constexpr int IDC_ZUDE_TREE = 1128;
inline constexpr int IDC_REQUEST_MCI = 1306;
inline constexpr int IDC_REQUEST_FF = 1305;
inline constexpr int IDC_REQUEST_LIST = 1308;
inline constexpr int IDC_NEXT_MCI = 1319;
inline constexpr int IDC_DEL_UNUSED = 1388;
inline constexpr int IDC_DEL_ALL = 1395;
inline constexpr int IDC_ZUDE_LIST = 1295;
inline constexpr const char* kMsgDeleteAllStored =
    "Do you really want to delete all MCIs and FIG Files stored on the Ensemble Multiplexer ?";

// One item of the tree store.
struct ZudeTreeItem {
  enum Kind { kProfile = 0, kMci = 1, kFigFile = 2 };
  std::string key;
  std::string text;
  std::string entryName;  // the map entry's stored name (empty for a profile)
  int kind = kProfile;
  int image = 0;
  bool bold = false;
  std::vector<ZudeTreeItem> children;
};

// The text of a map entry: "[%s] %s" of the prefix and the name, with the activation time
// "   ( %s )" (MCI) or "    ( %s )" (FIG file) in "%H:%M:%S %d.%m.%Y" unless it is the
// maps' initial time.
std::string ZudeEntryText(const std::string& storedName, std::time_t activation, bool figFile);
// The tree of dialog 9137 as OnInitDialog builds it (steps 2 to 7).
std::vector<ZudeTreeItem> BuildZudeTree(const ZudeDatabaseView& view, CfgIdMng& ids);

class CZudeDatabaseDlg : public platform::Dialog {
 public:
  // deleteAll: the document's DeleteUnusedStuff(TRUE, none); none: no document.
  CZudeDatabaseDlg(ZudeDatabaseView view, std::function<void()> deleteAll, QWidget* parent = nullptr);
  ~CZudeDatabaseDlg() override;

  std::string m_strResult;
  std::vector<std::string> m_mciDeletes;
  std::vector<std::string> m_figFileDeletes;

  QTreeWidget* Tree() const { return m_tree; }
  const std::vector<ZudeTreeItem>& Store() const { return m_store; }
  // Selects the tree item whose key is the text (tests, as a click would).
  bool SelectKey(const std::string& key);
  // A button ended the dialog (2 also ends it on Escape and the close box).
  bool EndedByButton() const { return m_bButton; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnSelChanged();
  const ZudeTreeItem* Selected() const;
  void OnRequestFf();
  void OnRequestMci();
  void OnDelUnused();
  void OnDelAll();

  ZudeDatabaseView m_view;
  CfgIdMng m_ids;
  void EndByButton(int result) {
    m_bButton = true;
    EndDialog(result);
  }
  std::function<void()> m_deleteAll;
  bool m_bButton = false;
  std::vector<ZudeTreeItem> m_store;
  QTreeWidget* m_tree = nullptr;
};

class CZudeFigFilesDlg : public platform::Dialog {
 public:
  CZudeFigFilesDlg(std::vector<CFFMapEntry> figFiles, std::vector<CMCIMapEntry> mcis, bool mciMode,
                   QWidget* parent = nullptr);
  ~CZudeFigFilesDlg() override;

  std::string m_strSelected;
  QListWidget* List() const { return m_list; }
  // The tab stop of the list in dialog units.
  int TabStop() const { return m_tabStop; }
  bool EndedByButton() const { return m_bButton; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnRequest();
  void EnableRequest();

  std::vector<CFFMapEntry> m_figFiles;
  std::vector<CMCIMapEntry> m_mcis;
  void EndByButton(int result) {
    m_bButton = true;
    EndDialog(result);
  }
  bool m_bMciMode;
  bool m_bButton = false;
  QListWidget* m_list = nullptr;
  int m_tabStop = 0;
};

// The runs the document's dialogs interface gives (IMavrokDialogs).
StoredDataChoice RunZudeDatabaseDialog(const ZudeDatabaseView& view, std::function<void()> deleteAll,
                                       QWidget* parent = nullptr);
StoredDataChoice RunZudeFigFilesDialog(const std::vector<CFFMapEntry>& figFiles, QWidget* parent = nullptr);
StoredDataChoice RunZudeMciDialog(const std::vector<CMCIMapEntry>& mcis, QWidget* parent = nullptr);

}  // namespace vyd::mainprogram
