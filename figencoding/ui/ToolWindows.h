#pragma once
// The view's tool windows as the view drives them: the FIG browser, the FIG list, the
// Status and Statistics dialogs (modal), the Ensemble Global Data and the Test dialog.
// Their classes implement these interfaces; the view owns one object of each and keeps
// the browser and the list in step through them.
#include <string>
#include <string_view>

namespace vyd::figencoding {

class CFigList;

// A modeless window of the view: its object lives as long as the view, its window comes
// and goes (destroyed by the view on the window's close message).
class IToolWindow {
 public:
  virtual ~IToolWindow() = default;
  virtual bool HasWindow() const = 0;
  // Creates the window (it shows itself); nothing when it has one.
  virtual void CreateWindow() = 0;
  virtual void DestroyWindow() = 0;
  virtual void BringToForeground() = 0;
};

class IFigBrowserWindow : public IToolWindow {
 public:
  // The signalling combo refilled with "Service Info" and "Ensemble Info", the first selected.
  virtual void RefillSignallingCombo() = 0;
  virtual void OnSelchangeSignalling() = 0;
  virtual void OnSelchangeCategory() = 0;
  // Refills the "Service" combo 1007 from the document's service list.
  virtual void RefreshServiceCombo() = 0;
  // After RefreshServiceCombo: selects line 0 (an empty SId text) or the service's line.
  virtual void SelectServiceText(std::string_view sidText, int keyKind) = 0;
  // The "Service" combo back to its first entry.
  virtual void ResetServiceSelection() = 0;
  virtual void SelectLibrary(int library) = 0;
  virtual void SelectService(long sid, int longFlag, int notify) = 0;
  virtual void SelectCategory(int group) = 0;
  virtual void ShowKey(int key) = 0;
  virtual void ShowFig(int key, int group) = 0;
  virtual void SelectItem(int sequence) = 0;
  // Refills the item list for the list.
  virtual void ShowItems(CFigList* list) = 0;
};

class IFigListWindow : public IToolWindow {
 public:
  virtual void Refresh() = 0;
  virtual void SelectHeader(std::string_view name) = 0;
  virtual void SelectItem(std::string_view name, int sequence) = 0;
  // Whether a line is selected; the FIG browser, when it opens, has the list announce its
  // selection again (OnSelchangeList) so that both show the same FIG.
  virtual bool HasSelectedLine() const { return false; }
  virtual void OnSelchangeList() {}
};

// The Status and Statistics dialogs: run modally.
class IModalToolDialog {
 public:
  virtual ~IModalToolDialog() = default;
  virtual int DoModal() = 0;
};

}  // namespace vyd::figencoding
