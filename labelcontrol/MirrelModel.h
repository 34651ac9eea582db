#pragma once
// What the label control Mirrel holds and does, without its drawing: the properties with
// their defaults and persistence, the label in the items of the control's window
// (labelcontrol/LabelList.h) and the conversions of labelcontrol/LabelText.h on them.
// CMirrelCtrl (labelcontrol/MirrelCtrl.h) is the widget around it.
//
// The label lives only in the window's items: a control without a window answers with the
// empty or default form (HexLabel N times "20", SelctedChars 0, the label texts empty),
// and its setters only store their value. With a window, setting LabelLength or
// ShowHexcode builds the items anew (ShowHexcode writes the label back, but the short
// label is lost). No value is range-tested: a CharacterSet outside 0 to 2 means no
// conversion, a ShortLabelLength above LabelLength never limits, a negative LabelLength
// is a label of no characters.
//
// The short-label mask SelctedChars marks character i with bit N - 1 - i; in a label of
// more than 32 characters the first N - 32 characters have no bit, so the mask neither
// sets nor reports them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "labelcontrol/LabelEditor.h"
#include "labelcontrol/LabelList.h"
#include "labelcontrol/PropExchange.h"

namespace vyd::labelcontrol {

inline constexpr const char* kDefaultToolTipText =
    "Here you can spezify the label ! Select the shortlabel with mouse !";
inline constexpr int16_t kDefaultLabelLength = 16;
inline constexpr int16_t kDefaultShortLabelLength = 8;
inline constexpr int16_t kDefaultCharacterSet = 0;
inline constexpr int16_t kDefaultFontSize = 10;

// Colours are OLE colours: 0x00BBGGRR, or a system colour index with the high bit set.
inline constexpr uint32_t kSystemColour = 0x80000000u;
inline constexpr uint32_t COLOR_WINDOW = 5;
inline constexpr uint32_t COLOR_WINDOWTEXT = 8;
inline constexpr uint32_t kDefaultBackColor = kSystemColour | COLOR_WINDOW;
inline constexpr uint32_t kDefaultForeColor = kSystemColour | COLOR_WINDOWTEXT;

// The version the properties are exchanged with: 1.0.
inline constexpr uint32_t kPropertyVersion = 0x00010000u;

// The system metrics of the control's extent: a 3D edge and a border, in pixels.
inline constexpr int kEdgeWidth = 2;
inline constexpr int kEdgeHeight = 2;
inline constexpr int kBorderWidth = 1;
inline constexpr int kBorderHeight = 1;

struct Extent {
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const Extent&) const = default;
};

class MirrelModel {
 public:
  // The window: made by the widget when it is created (the items built, insert mode on),
  // destroyed with it; the properties stay.
  void CreateWindow();
  void DestroyWindow() { window_.reset(); }
  bool HasWindow() const { return window_.has_value(); }
  LabelList* List() { return window_ ? &window_->list : nullptr; }
  const LabelList* List() const { return window_ ? &window_->list : nullptr; }
  LabelEditor* Editor() { return window_ ? &window_->editor : nullptr; }
  const LabelEditor* Editor() const { return window_ ? &window_->editor : nullptr; }

  // Whether the persisted state changed since it was last loaded or saved.
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  // The number of characters, N.
  size_t Characters() const { return labelLength_ > 0 ? static_cast<size_t>(labelLength_) : 0; }

  const std::string& GetToolTipText() const { return toolTipText_; }
  void SetToolTipText(std::string_view text) { toolTipText_ = std::string(text); }
  bool GetShowToolTip() const { return showToolTip_; }
  void SetShowToolTip(bool show) { showToolTip_ = show; }
  int16_t GetFontSize() const { return fontSize_; }
  void SetFontSize(int16_t points);
  int16_t GetLabelLength() const { return labelLength_; }
  void SetLabelLength(int16_t length);
  int16_t GetShortLabelLength() const { return shortLabelLength_; }
  void SetShortLabelLength(int16_t length);
  std::string GetHexLabel() const;
  void SetHexLabel(std::string_view hexLabel);
  int32_t GetSelctedChars() const;
  void SetSelctedChars(int32_t mask);
  int16_t GetCharacterSet() const { return characterSet_; }
  void SetCharacterSet(int16_t characterSet);
  bool GetShowHexcode() const { return showHexcode_; }
  void SetShowHexcode(bool show);

  // Stock properties.
  uint32_t GetBackColor() const { return backColor_; }
  void SetBackColor(uint32_t colour);
  uint32_t GetForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t colour);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Methods.
  std::string GetStringLabel(std::string_view hexLabel) const;
  std::string GetLabel() const;
  std::string GetShortLabel() const;
  std::u16string GetUnicodeLabel() const;
  std::u16string GetUnicodeShortLabel() const;

  // The property exchange: the version, the stock properties BackColor, ForeColor and
  // Enabled, then "ShowHexcode", "LabelLength", "ShortLabelLength", "CharacterSet",
  // "ShowToolTip", "ToolTipText", "FontSize". Loaded properties of a control with a
  // window build its items anew, as when it was made.
  void DoPropExchange(PropExchange& px);
  // Saves into the bag, or loads from it; either leaves the control unmodified.
  void Save(PropertyBag& bag);
  void Load(const PropertyBag& bag);
  // The persisted properties back to their defaults; with a window the items are built
  // anew (all spaces, nothing selected).
  void ResetState();

  // The extent the control starts with, in pixels: one column of FontSize x 2 pixels per
  // character with the hex row, FontSize without it, and room for the frame.
  Extent InitialExtent() const;

 private:
  struct Window {
    LabelList list;
    LabelEditor editor;
  };
  // The items as they are made with the window: the column width for the hex row, N
  // characters of item height 2 x FontSize.
  void BuildAsCreated();
  void BuildItems();
  int CellWidth() const { return showHexcode_ ? fontSize_ * 2 : fontSize_; }

  std::string toolTipText_ = kDefaultToolTipText;
  bool showToolTip_ = true;
  int16_t fontSize_ = kDefaultFontSize;
  int16_t labelLength_ = kDefaultLabelLength;
  int16_t shortLabelLength_ = kDefaultShortLabelLength;
  int16_t characterSet_ = kDefaultCharacterSet;
  bool showHexcode_ = true;
  uint32_t backColor_ = kDefaultBackColor;
  uint32_t foreColor_ = kDefaultForeColor;
  bool enabled_ = true;
  bool modified_ = false;
  std::optional<Window> window_;
};

}  // namespace vyd::labelcontrol
