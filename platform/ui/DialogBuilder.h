#pragma once
// Dialog templates of the dialog kit (see DialogKit.h): the size and font of a dialog or
// page, and the builder that places its controls in dialog units, as a dialog resource
// lays them out.
//
// A dialog unit is a quarter of the font's average character width horizontally and an
// eighth of its height vertically, so a layout keeps its proportions with whatever font
// the desktop gives for the template's face (faces the desktop lacks fall back to its
// sans-serif font at the same size).
#include <QFont>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/Controls.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace vyd::platform {

class ComboBox;
class DialogHost;
class ListBox;

// The head of a dialog resource: id, caption, size in dialog units and font.
struct DialogTemplate {
  int id = 0;
  std::string caption;
  int cx = 0;
  int cy = 0;
  std::string fontFace = "MS Sans Serif";
  int fontPoints = 8;
  // A dialog with a sizing border (WS_THICKFRAME); the others keep the template's size.
  bool resizable = false;
};

QFont TemplateFont(const DialogTemplate& t);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }
  int X(int dlu) const;
  int Y(int dlu) const;
  QRect Map(int x, int y, int cx, int cy) const;
  QSize Map(int cx, int cy) const;

 private:
  int baseX_;
  int baseY_;
};

// Styles the builder understands (the others of a resource have no meaning here).
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_GROUP = 0x00020000;  // a radio button that begins a group
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_NUMBER = 0x2000;  // digits only may be typed
inline constexpr uint32_t TBS_AUTOTICKS = 0x0001;
inline constexpr uint32_t TBS_VERT = 0x0002;
inline constexpr uint32_t TBS_TOP = 0x0004;  // ticks above (left of a vertical slider)
inline constexpr uint32_t TBS_BOTH = 0x0008;
inline constexpr uint32_t TBS_NOTICKS = 0x0010;

// Notification codes that the builder's controls send to their dialog with their id.
inline constexpr int BN_CLICKED = 0;      // button, check box: clicked
inline constexpr int CBN_SELCHANGE = 1;   // combo box: the operator chose an entry
inline constexpr int EN_CHANGE = 0x0300;  // edit: the text changed (also when set by the program)

// Makes the controls of one dialog or page. Controls are made in the order of the
// calls, which is also their tab order; each one is a child of the dialog, named by its
// id, and sends its notifications to the dialog's command map.
class DialogBuilder {
 public:
  // The property that marks the controls a builder made.
  static constexpr const char* kControlProperty = "vydControl";

  DialogBuilder(QWidget* dialog, DialogHost* host, const DialogTemplate& t);
  const DialogUnits& Units() const { return units_; }

  QGroupBox* GroupBox(std::string_view text, int x, int y, int cx, int cy, int id = IDC_STATIC);
  // Static text (LTEXT, CTEXT, RTEXT by SS_LEFT, SS_CENTER, SS_RIGHT).
  QLabel* Text(std::string_view text, int x, int y, int cx, int cy, uint32_t style = SS_LEFT,
               int id = IDC_STATIC);
  QLineEdit* Edit(int id, int x, int y, int cx, int cy, uint32_t style = ES_AUTOHSCROLL);
  QCheckBox* CheckBox(int id, std::string_view text, int x, int y, int cx, int cy, uint32_t style = 0);
  // cy is the height of the dropped list, as in a resource; the box itself is one line
  // high. items are the resource's initial entries (added with AddString).
  ComboBox* Combo(int id, int x, int y, int cx, int cy, uint32_t comboStyle,
                  std::initializer_list<std::string_view> items = {});
  QSlider* Slider(int id, int x, int y, int cx, int cy, uint32_t style = TBS_AUTOTICKS);
  // A list box (LISTBOX); listStyle takes LBS_SORT (ListBox.h). The operator's choice of
  // a line sends LBN_SELCHANGE, a double click LBN_DBLCLK, the loss of the focus
  // LBN_KILLFOCUS.
  platform::ListBox* List(int id, int x, int y, int cx, int cy, uint32_t listStyle = 0x0001);
  QPushButton* PushButton(int id, std::string_view text, int x, int y, int cx, int cy,
                          bool isDefault = false, uint32_t style = 0);
  // An auto radio button. Consecutive radio buttons form a group in which one is checked
  // at a time; a button with WS_GROUP, or the first after another kind of control, begins
  // a new group. A click sends BN_CLICKED.
  QRadioButton* RadioButton(int id, std::string_view text, int x, int y, int cx, int cy, uint32_t style = 0);
  // A control of a kind the builder does not make (a list, a date picker, a custom control:
  // a CONTROL line of a resource), made by the caller: made a child of the dialog if it is
  // not one, placed, named by its id and removed with the others. The dialog connects its
  // notifications itself (SendCommand with the id).
  template <class T>
  T* Control(T* control, int id, int x, int y, int cx, int cy, uint32_t style = 0) {
    PlaceControl(control, id, x, y, cx, cy, style);
    return control;
  }
  // The dialog the controls are made in.
  QWidget* Dialog() const { return dialog_; }

 private:
  void Place(QWidget* control, int id, QRect dlu, uint32_t style);
  void PlaceControl(QWidget* control, int id, int x, int y, int cx, int cy, uint32_t style);

  QWidget* dialog_;
  DialogHost* host_;
  DialogUnits units_;
  QButtonGroup* radioGroup_ = nullptr;  // the group the next radio button joins
};

}  // namespace vyd::platform
