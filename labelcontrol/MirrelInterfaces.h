#pragma once
// The label control's interfaces as its hosts (the FIG-encoding program and the
// configuration editor) drive it: the dispatch interface _DMirrel with its dispatch ids,
// the event interface _DMirrelEvents, and the registration names and class ids by which
// the hosts find the control and its property page (see labelcontrol/Mirrel.h).
//
// Texts are Windows-1252 byte strings, except the Unicode views of the label, which are
// UTF-16 (one code unit per character, from the control's character-set table).
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::labelcontrol {

inline constexpr const char* kMirrelClassId = "{1B60A31B-59E0-11D3-9F5A-00E0292A1777}";
inline constexpr const char* kMirrelProgId = "MIRREL.MirrelCtrl.1";
inline constexpr const char* kDMirrelInterfaceId = "{1B60A319-59E0-11D3-9F5A-00E0292A1777}";
inline constexpr const char* kDMirrelEventsInterfaceId = "{1B60A31A-59E0-11D3-9F5A-00E0292A1777}";
inline constexpr const char* kMirrelTypeLibraryId = "{1B60A318-59E0-11D3-9F5A-00E0292A1777}";
inline constexpr int kMirrelTypeLibraryMajor = 1;
inline constexpr int kMirrelTypeLibraryMinor = 0;
inline constexpr const char* kMirrelPropPageProgId = "MIRREL.MirrelPropPage.1";
// The help file the control names; help calls do nothing on this system.
inline constexpr const char* kMirrelHelpFile = "MIRREL.HLP";

// Dispatch ids of _DMirrel and _DMirrelEvents.
enum MirrelDispId : int32_t {
  dispidToolTipText = 1,
  dispidShowToolTip = 2,
  dispidFontSize = 3,
  dispidLabelLength = 4,
  dispidShortLabelLength = 5,
  dispidHexLabel = 6,
  dispidSelctedChars = 7,
  dispidCharacterSet = 8,
  dispidShowHexcode = 9,
  dispidGetStringLabel = 10,
  dispidGetLabel = 11,
  dispidGetShortLabel = 12,
  dispidGetUnicodeLabel = 13,
  dispidGetUnicodeShortLabel = 14,
  DISPID_VALUE = 0,  // the default value: HexLabel
  DISPID_BACKCOLOR = -501,
  DISPID_FORECOLOR = -513,
  DISPID_ENABLED = -514,
  DISPID_ABOUTBOX = -552,
  DISPID_CLICK = -600,
  DISPID_KEYPRESS = -603,
};

class _DMirrel {
 public:
  virtual ~_DMirrel() = default;

  // 1 to 3: the tool tip's text and whether it shows; the font size in points.
  virtual std::string GetToolTipText() const = 0;
  virtual void SetToolTipText(std::string_view text) = 0;
  virtual bool GetShowToolTip() const = 0;
  virtual void SetShowToolTip(bool show) = 0;
  virtual int16_t GetFontSize() const = 0;
  virtual void SetFontSize(int16_t points) = 0;
  // 4: the number of characters N; setting it clears the label.
  virtual int16_t GetLabelLength() const = 0;
  virtual void SetLabelLength(int16_t length) = 0;
  // 5: the most characters the short label holds.
  virtual int16_t GetShortLabelLength() const = 0;
  virtual void SetShortLabelLength(int16_t length) = 0;
  // 6 (and 0, the default value): every character's code in two upper-case hex digits.
  virtual std::string GetHexLabel() const = 0;
  virtual void SetHexLabel(std::string_view hexLabel) = 0;
  std::string Get_HexLabel() const { return GetHexLabel(); }
  void Set_HexLabel(std::string_view hexLabel) { SetHexLabel(hexLabel); }
  // 7: the short-label mask, bit N - 1 - i for character i.
  virtual int32_t GetSelctedChars() const = 0;
  virtual void SetSelctedChars(int32_t mask) = 0;
  // 8: the character-set table, 0 to 2 (any other value: no conversion).
  virtual int16_t GetCharacterSet() const = 0;
  virtual void SetCharacterSet(int16_t characterSet) = 0;
  // 9: whether the hex row is shown.
  virtual bool GetShowHexcode() const = 0;
  virtual void SetShowHexcode(bool show) = 0;

  // 10 to 14.
  virtual std::string GetStringLabel(std::string_view hexLabel) const = 0;
  virtual std::string GetLabel() const = 0;
  virtual std::string GetShortLabel() const = 0;
  virtual std::u16string GetUnicodeLabel() const = 0;
  virtual std::u16string GetUnicodeShortLabel() const = 0;

  // Stock properties (colours as OLE colours) and the about box.
  virtual uint32_t GetBackColor() const = 0;
  virtual void SetBackColor(uint32_t colour) = 0;
  virtual uint32_t GetForeColor() const = 0;
  virtual void SetForeColor(uint32_t colour) = 0;
  virtual bool GetEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void AboutBox() = 0;
};

// The control's events. Both are declared for the hosts that connect to them; the control
// raises neither.
class _DMirrelEvents {
 public:
  virtual ~_DMirrelEvents() = default;
  virtual void Click() {}
  virtual void KeyPress(int16_t* KeyAscii) { (void)KeyAscii; }
};

}  // namespace vyd::labelcontrol
