#pragma once
// The FIG browser (template 131, "Nelo: FIG Browser"): a modeless window of the view from
// which the operator picks a FIG by signalling type (the Service Info or Ensemble Info
// library), category (a group of the library) and FIG (a list of the group), sees the
// list's stored items (optionally only those of one service of the configuration) and
// adds, modifies (or shows) and deletes items through the FIG dialogs. Only the FIGs the
// service provider's profile allows are offered, besides the exempted ones. Its choice of
// a service becomes the document's current service, which new service FIGs take.
//
// The view keeps it and the FIG list in step: every selection operation returns at once
// while the view's m_bBrowserNotify is 0, and so do the selection handlers.
#include <string>
#include <string_view>

#include "figencoding/ui/ToolDialog.h"
#include "figencoding/ui/ToolWindows.h"

class QPushButton;

namespace vyd::platform {
class ComboBox;
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CFigLibrary;
class CFigList;
class CServiceList;

inline constexpr int IDD_FIG_BROWSER = 131;
inline constexpr int IDC_BROWSER_SIGNALLING = 1003;
inline constexpr int IDC_BROWSER_CATEGORY = 1004;
inline constexpr int IDC_BROWSER_FIG = 1006;
inline constexpr int IDC_BROWSER_SERVICE = 1007;
inline constexpr int IDC_BROWSER_ITEMS = 1011;
inline constexpr int IDC_BROWSER_ADD = 1000;
inline constexpr int IDC_BROWSER_DELETE = 1012;
inline constexpr int IDC_BROWSER_MODIFY = 1022;
inline constexpr int IDC_BROWSER_GROUP = 1333;
inline constexpr int IDC_INDEX_CAPTION = 1334;

inline constexpr const char* kServiceInfoText = "Service Info";
inline constexpr const char* kEnsembleInfoText = "Ensemble Info";
inline constexpr const char* kNoCategoriesText = "[no Categories]";
inline constexpr const char* kNoFigsText = "[no FIGs]";
inline constexpr const char* kFigFileTitleText = "Contents of FIG File ";
inline constexpr const char* kConditionalOnlyText = "This FIG is only allowed in a Conditional FIG FILE !";
inline constexpr const char* kDeleteQuestionText = "Do you really want to delete this FIG item?";

// Whether the key is read-only in the windows: in the EP installation FIG 1/0, 1/1, 1/4
// and 1/5; in show mode every key.
bool IsFigKeyReadOnly(int key, int workMode, int providerMode);
// FIG 0/19 and 0/28 belong only in a conditional FIG file.
bool IsConditionalOnlyKey(int key);
// Whether the windows offer a list: the profile allows its key, or its FIG 0 or FIG 1
// extension is exempted (the exemption then counts as used in coding and show mode);
// in show mode only a list with items.
bool IsFigListOffered(INeloDocument& doc, const CFigList& list);

class CFigBrowserDlg : public CToolDialog, public IFigBrowserWindow {
 public:
  explicit CFigBrowserDlg(CNeloView* view);
  ~CFigBrowserDlg() override;

  // IToolWindow
  bool HasWindow() const override { return HasToolWindow(); }
  void CreateWindow() override { CreateToolWindow(); }
  // The window goes: first OnClosing.
  void DestroyWindow() override;
  void BringToForeground() override { BringToolWindowToForeground(); }

  // IFigBrowserWindow
  void RefillSignallingCombo() override;
  void OnSelchangeSignalling() override;
  void OnSelchangeCategory() override;
  void RefreshServiceCombo() override;
  void SelectServiceText(std::string_view sidText, int keyKind) override;
  void ResetServiceSelection() override;
  // library: kEnsembleLibraryKind for the Ensemble Info library, any other the Service Info.
  void SelectLibrary(int library) override;
  // quiet: the combo shows the service without the handler running.
  void SelectService(long sid, int longFlag, int quiet) override;
  // group: the index of the group in the current library.
  void SelectCategory(int group) override;
  void ShowKey(int key) override;
  // group: the index of the group in the library that holds the key.
  void ShowFig(int key, int group) override;
  void SelectItem(int sequence) override;
  void ShowItems(CFigList* list) override;

  // The document's current service is cleared (the window goes).
  void OnClosing();

  void OnSelchangeFig();
  void OnSelchangeService();
  void OnSelchangeItem();
  void OnAdd();
  void OnModify();
  void OnDelete();

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  bool Notify() const;
  CFigLibrary* ServiceLibrary() const;
  CFigLibrary* EnsembleLibrary() const;
  CServiceList* Services() const;
  bool ShowMode() const;
  void UpdateTitle();
  // The categories of the current library (in show mode those with items).
  void FillCategories();
  // The offered lists of the selected category; "[no FIGs]" when there is none.
  void FillFigs();
  // The list the FIG combo names (Service Info library first), null when none.
  CFigList* SelectedList() const;
  std::string SelectedFigName() const;
  // The sequence number of the selected item line.
  bool SelectedSequence(int& sequence) const;
  void SetReadOnly(bool readOnly);
  // The key's library and group selected and the categories and FIGs filled; the FIG
  // line of the key selected, then OnSelchangeFig.
  void ShowKeyInGroup(int key, int groupIndex);

  platform::ComboBox* m_comboSignalling = nullptr;
  platform::ComboBox* m_comboCategory = nullptr;
  platform::ComboBox* m_comboFig = nullptr;
  platform::ComboBox* m_comboService = nullptr;
  platform::ListBox* m_listItems = nullptr;
  QPushButton* m_buttonAdd = nullptr;
  QPushButton* m_buttonDelete = nullptr;
  QPushButton* m_buttonModify = nullptr;
};

}  // namespace vyd::figencoding
