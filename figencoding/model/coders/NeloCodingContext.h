#pragma once
// What the FIG coders reach of the FIG-encoding program's document and windows: the four
// libraries' two exported ones, the data lists, the ensemble data, the document's label
// character set, DAB mode and international table; the FIG browser's service combo; and
// the dialog that the coder serves, which the coder closes when the item it edits has
// vanished. The document implements the data side, the view the window side.
#include <string_view>

namespace vyd::figencoding {

class CDataLists;
class CEnsembleData;
class CFigItem;
class CFigLibrary;

class INeloCodingContext {
 public:
  virtual ~INeloCodingContext() = default;

  virtual CFigLibrary* GetEnsembleLibrary() = 0;
  virtual CFigLibrary* GetServiceLibrary() = 0;
  virtual CDataLists* GetDataLists() = 0;
  virtual CEnsembleData* GetEnsembleData() = 0;
  // The character set of labels (0 to 2), the DAB mode (1 to 4) and the international
  // table id (1 or 2).
  virtual int GetCharacterSet() const = 0;
  virtual int GetDabMode() const = 0;
  virtual int GetInternationalTableId() const = 0;

  // Whether the FIG browser's window exists.
  virtual bool IsFigBrowserOpen() const = 0;
  // Refills the FIG browser's service combo; then selects line 0 (an empty SId text) or
  // the line of the service (SelectComboService with the text and key kind).
  virtual void RefreshBrowserServices(std::string_view sidText, int keyKind) = 0;
  // Sets the FIG browser's "Service" combo back to its first entry.
  virtual void ResetBrowserServiceSelection() = 0;
  // Removes an item from its list the way the view deletes one (the dispatcher's withdraw
  // first); the item is destroyed.
  virtual void DeleteFigItem(CFigItem* item) = 0;
  // Closes the dialog the coder serves as its Cancel does.
  virtual void CancelDialog() = 0;
};

}  // namespace vyd::figencoding
