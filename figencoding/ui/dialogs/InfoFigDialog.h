#pragma once
// What the service information dialogs of FIG 0 (0/5, 0/9, 0/10, 0/13, 0/16, 0/17, 0/20,
// 0/24) share beside the FIG dialog frame: their document's coding context, data lists
// and service list, and small reaches into their controls by id (show, enable, texts,
// checks, combos and lists). Every reach into a missing control does nothing and reads as
// empty.
#include <initializer_list>
#include <string>
#include <string_view>

#include "figencoding/ui/FigDialog.h"

class QCheckBox;

namespace vyd::platform {
class ComboBox;
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CDataLists;
class CServiceList;
class INeloCodingContext;

class CInfoFigDialog : public CFigDialog {
 public:
  using CFigDialog::CFigDialog;

 protected:
  // The coders' document (null without a view).
  INeloCodingContext* Context() const;
  CDataLists* DataLists() const;
  CServiceList* Services() const;
  // The current service of the FIG browser and the forced-OE mask of the document.
  const class CServiceEntry* CurrentService() const;
  bool OeForced(int extension) const;

  void ShowIds(std::initializer_list<int> ids, bool show);
  void EnableIds(std::initializer_list<int> ids, bool enable);
  bool Shown(int id);
  platform::ComboBox* ComboAt(int id);
  platform::ListBox* ListAt(int id);
  QCheckBox* CheckAt(int id);
  std::string TextOf(int id);
  // Sets the text of a control as the program does (an edit's change notification follows).
  void SetTextOf(int id, std::string_view text);
  bool IsChecked(int id);
  void SetChecked(int id, bool on);
  // The text of the selected line of a combo (empty without a selection).
  std::string SelectedText(int id);
};

}  // namespace vyd::figencoding
