#pragma once
// The view of the FIG-encoding program's document inside the main frame. It draws nothing:
// it owns every editor window (the FIG browser, the FIG list, the Status, Statistics, Test
// and Ensemble Global Data dialogs and one object per FIG dialog, made once in the
// constructor from the dialog registry), opens a FIG dialog for a new or a stored FIG,
// deletes FIG items, takes in the list a dialog has just coded, keeps the FIG browser and
// the FIG list in step without echoes (m_bListNotify, m_bBrowserNotify), answers the
// windows' close messages (WM_USER + 6 to + 51) and closes everything on request.
//
// It is also the window side of the coders' document: whether the FIG browser is open,
// its service combo, and the cancel of the dialog whose coding runs.
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "figencoding/ui/ToolWindows.h"
#include "platform/winmsg/Messages.h"

namespace vyd::figencoding {

class CFigDialog;
class CFigItem;
class CFigList;
class INeloDocument;

// Menu and toolbar commands the view handles.
inline constexpr int ID_FIG_LIST = 32779;
inline constexpr int ID_VIEW_STATISTICS = 32781;
inline constexpr int ID_CLOSE_ALL = 32799;
inline constexpr int ID_TB_STATISTICS = 32805;
inline constexpr int ID_LOCAL_SETUP = 32806;
inline constexpr int ID_FIG_BROWSER = 32807;
inline constexpr int ID_VIEW_STATUS = 32808;
inline constexpr int ID_ENSEMBLE_GLOBAL_DATA = 32809;

inline constexpr const char* kCheckedImportFile = "neloimport.fst";
inline constexpr const char* kUnableToOpenText = "Unable to open ";
inline constexpr const char* kSyntaxErrorText = "Syntax Error in ";
inline constexpr const char* kServiceLabelNotice = "You can modify service labels only\n or Add for other ensembles (OE=1)";
inline constexpr const char* kComponentLabelNotice =
    "You can modify only existing SC-labels \n or add/ delete for other ensembles (OE=1)";
inline constexpr const char* kDataServiceLabelNotice =
    "You can modify only existing service data labels \n or add/ delete for other ensembles (OE=1)";

class CNeloView : public QWidget {
 public:
  explicit CNeloView(INeloDocument* document, QWidget* parent = nullptr);
  ~CNeloView() override;
  CNeloView(const CNeloView&) = delete;
  CNeloView& operator=(const CNeloView&) = delete;

  INeloDocument* GetDocument() const { return m_pDocument; }

  // The first update places the parent frame at (m_nFrameX, m_nFrameY), 450 x 93.
  void OnInitialUpdate();

  // Menu and toolbar commands; true when the view handles the id.
  bool OnCommand(int id);

  // The close messages of the windows (the FIG dialogs' and the tool windows'): each
  // destroys its window and gives 0. Other messages give 0 and do nothing.
  platform::LRESULT SendMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

  // --- the FIG dialogs -------------------------------------------------------------------
  void OpenNewFigDialog(int key);
  void OpenStoredFig(CFigList* list, CFigItem* item);
  void DeleteFigItem(CFigList* list, CFigItem* item);
  void AcceptCodedList(CFigList* list);
  void CloseAllDialogs();
  void CheckImportFile();
  void OpenTestDialog();
  // The dialog object of a key (null for a key without one).
  CFigDialog* FigDialog(int key) const;

  // After an import that is not exported at once: the FIG browser refreshed, its window
  // created when it has none.
  void ShowImportedFigs();

  // --- synchronisation --------------------------------------------------------------------
  void RefreshFigBrowser();
  void ListSelectByName(std::string_view name);
  void ListSelectItem(std::string_view name, int sequence);
  void BrowserSelectLibrary(int library);
  void BrowserSelectService(long sid, int longFlag);
  void BrowserSelectCategory(int group);
  void BrowserShowKey(int key);
  void BrowserShowFig(int key, int group);
  void BrowserSelectItem(int sequence);

  // --- the window side of the coders' document --------------------------------------------
  bool IsFigBrowserOpen() const;
  void RefreshBrowserServices(std::string_view sidText, int keyKind);
  void ResetBrowserServiceSelection();
  // Cancels the dialog whose coding runs (as its Cancel does).
  void CancelDialog();
  // The dialog whose EncodeFig runs (set by the dialog frame around the call).
  void SetCodingDialog(CFigDialog* dialog) { m_pCodingDialog = dialog; }

  // --- the tool windows (their classes hand their objects over) ---------------------------
  void SetFigBrowser(std::unique_ptr<IFigBrowserWindow> window) { m_pFigBrowser = std::move(window); }
  void SetFigListWindow(std::unique_ptr<IFigListWindow> window) { m_pFigList = std::move(window); }
  void SetStatusDialog(std::unique_ptr<IModalToolDialog> dialog) { m_pStatus = std::move(dialog); }
  void SetStatisticsDialog(std::unique_ptr<IModalToolDialog> dialog) { m_pStatistics = std::move(dialog); }
  void SetTestDialog(std::unique_ptr<IToolWindow> window) { m_pTest = std::move(window); }
  void SetEgdDialog(std::unique_ptr<IToolWindow> window) { m_pEgd = std::move(window); }
  IFigBrowserWindow* FigBrowser() const { return m_pFigBrowser.get(); }
  IFigListWindow* FigListWindow() const { return m_pFigList.get(); }

  int m_nFrameX = 10;
  int m_nFrameY = 10;
  int m_bFramePlaced = 0;
  int m_bListNotify = 1;
  int m_bBrowserNotify = 1;

 private:
  bool BrowserOpen() const { return m_pFigBrowser && m_pFigBrowser->HasWindow(); }
  bool ListOpen() const { return m_pFigList && m_pFigList->HasWindow(); }
  // Shows a stored item in the dialog of its key (the list may be null: FIG 0/10 has none).
  void OpenStoredItem(int key, CFigList* list, CFigItem* item);
  // Runs the call with the flag cleared, then sets it back to 1.
  template <class F>
  void WithFlagCleared(int& flag, F&& call) {
    flag = 0;
    call();
    flag = 1;
  }

  INeloDocument* m_pDocument;
  std::map<int, std::unique_ptr<CFigDialog>> m_dialogs;
  std::unique_ptr<IFigBrowserWindow> m_pFigBrowser;
  std::unique_ptr<IFigListWindow> m_pFigList;
  std::unique_ptr<IModalToolDialog> m_pStatus;
  std::unique_ptr<IModalToolDialog> m_pStatistics;
  std::unique_ptr<IToolWindow> m_pTest;
  std::unique_ptr<IToolWindow> m_pEgd;
  CFigDialog* m_pCodingDialog = nullptr;
  // The FIG of the import file's first line while its dialog shows it (in no list).
  std::unique_ptr<CFigItem> m_pImportItem;
};

// The view, while one exists.
extern CNeloView* g_pView;

}  // namespace vyd::figencoding
