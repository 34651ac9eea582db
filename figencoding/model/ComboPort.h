#pragma once
// What the lookups of the FIG-encoding program's model see of a dialog's controls: a
// control that can be enabled, shown and given a text; a check box with its state; a
// combo box with its lines and selection. The dialogs hand their controls over as these
// ports (the dialog kit's widgets behind them); tests use fakes.
//
// Combo lines are numbered from 0; CB_ERR (-1) is "none" (no selection, a line index
// that does not exist, a count that cannot be had).
#include <string>
#include <string_view>

namespace vyd::figencoding {

inline constexpr int kComboNone = -1;  // CB_ERR

class IControlPort {
 public:
  virtual ~IControlPort() = default;
  virtual void Enable(bool enable) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() const = 0;
  // The window text (the edit field of a drop-down combo, the caption of a static).
  virtual std::string GetText() const = 0;
  virtual void SetText(std::string_view text) = 0;
};

class ICheckPort : public virtual IControlPort {
 public:
  // 0 unchecked, 1 checked.
  virtual int GetCheck() const = 0;
  virtual void SetCheck(int state) = 0;
};

class IComboPort : public virtual IControlPort {
 public:
  // Removes every line (and so the selection).
  virtual void ResetContent() = 0;
  // Appends a line (it selects nothing); its index.
  virtual int AddString(std::string_view text) = 0;
  virtual int GetCount() const = 0;
  // The text of a line; empty for an index that does not exist.
  virtual std::string GetLBText(int index) const = 0;
  virtual int GetCurSel() const = 0;
  // Selects the line; an index outside the lines (kComboNone included) clears the
  // selection and gives kComboNone.
  virtual int SetCurSel(int index) = 0;
  // Scrolls the list so that the line is the first one shown; a port that shows no list
  // ignores it.
  virtual void SetTopIndex(int /*index*/) {}
};

// The text of the selected line, empty without a selection.
inline std::string SelectedLineText(const IComboPort& combo) {
  const int sel = combo.GetCurSel();
  return sel < 0 ? std::string() : combo.GetLBText(sel);
}

}  // namespace vyd::figencoding
