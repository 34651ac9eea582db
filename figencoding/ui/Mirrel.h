#pragma once
// The label control in the FIG label dialogs (FIG 1/0 to 1/6): CMirrel is the host window
// of the control Mirrel (labelcontrol/Mirrel.h), created by its class id, and turns each
// property and method of the control's dispatch interface _DMirrel into a member; the
// dispatch ids stand beside the members as constants. The stored labels of the coding
// and the import are converted without any control (LabelHexToText, ExtLabelHexToText).
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

#include "labelcontrol/MirrelInterfaces.h"

namespace vyd::labelcontrol {
class CMirrelCtrl;
}

namespace vyd::figencoding {

class CMirrel : public QWidget {
 public:
  // The dispatch ids of the members.
  static constexpr int32_t kDispLabelLength = labelcontrol::dispidLabelLength;            // 4
  static constexpr int32_t kDispShortLabelLength = labelcontrol::dispidShortLabelLength;  // 5
  static constexpr int32_t kDispBackColor = labelcontrol::DISPID_BACKCOLOR;               // -501
  static constexpr int32_t kDispForeColor = labelcontrol::DISPID_FORECOLOR;               // -513
  static constexpr int32_t kDispHexLabel = labelcontrol::dispidHexLabel;                  // 6
  static constexpr int32_t kDispSelctedChars = labelcontrol::dispidSelctedChars;          // 7
  static constexpr int32_t kDispCharacterSet = labelcontrol::dispidCharacterSet;          // 8
  static constexpr int32_t kDispDefaultHexLabel = labelcontrol::DISPID_VALUE;             // 0
  static constexpr int32_t kDispGetStringLabel = labelcontrol::dispidGetStringLabel;      // 10
  static constexpr int32_t kDispGetLabel = labelcontrol::dispidGetLabel;                  // 11
  static constexpr int32_t kDispGetShortLabel = labelcontrol::dispidGetShortLabel;        // 12
  static constexpr int32_t kDispGetUnicodeLabel = labelcontrol::dispidGetUnicodeLabel;    // 13
  static constexpr int32_t kDispGetUnicodeShortLabel = labelcontrol::dispidGetUnicodeShortLabel;  // 14
  static constexpr int32_t kDispAboutBox = labelcontrol::DISPID_ABOUTBOX;                 // -552

  explicit CMirrel(QWidget* parent = nullptr);
  ~CMirrel() override;

  // Creates the control by its class id (or ProgID) inside this window, filling it;
  // false when no control answers to the name (every member then does nothing and reads
  // as empty, as a control that is not registered).
  bool CreateControl(std::string_view classId = labelcontrol::kMirrelClassId);
  // The control window's initial properties as a dialog template stores them: hex row
  // shown, label length 16, short-label length 8, character set 0, tool tip shown and its
  // text.
  void ApplyTemplateProperties();
  labelcontrol::CMirrelCtrl* Control() const { return m_pControl; }

  short GetLabelLength() const;
  void SetLabelLength(short length);
  short GetShortLabelLength() const;
  void SetShortLabelLength(short length);
  uint32_t GetBackColor() const;
  void SetBackColor(uint32_t colour);
  uint32_t GetForeColor() const;
  void SetForeColor(uint32_t colour);
  std::string GetHexLabel() const;
  void SetHexLabel(std::string_view hex);
  long GetSelctedChars() const;
  void SetSelctedChars(long mask);
  short GetCharacterSet() const;
  void SetCharacterSet(short characterSet);
  std::string Get_HexLabel() const;
  void Set_HexLabel(std::string_view hex);
  std::string GetStringLabel(std::string_view hex) const;
  std::string GetLabel() const;
  std::string GetShortLabel() const;
  std::u16string GetUnicodeLabel() const;
  std::u16string GetUnicodeShortLabel() const;
  void AboutBox();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  labelcontrol::CMirrelCtrl* m_pControl = nullptr;
};

// The tool tip the label dialogs' templates give the control.
inline constexpr const char* kMirrelToolTipText = "Here you can spezify the label ! Select the shortlabel with mouse !";

// The readable 16 characters of a stored label of 32 hex digits: 0 with the text; 1 when
// the label is not exactly 32 characters long, the text then left as it was. Each pair
// of digits is one character; a pair that is not two hex digits gives a blank, as the
// control reads it.
int LabelHexToText(std::string& text, std::string_view hexLabel, int characterSet);
// The text of one extended-label segment given as hex text; ucs2 1 for UCS-2, 0 for
// UTF-8; always 0.
int ExtLabelHexToText(std::string& text, std::string_view hexSegment, unsigned char ucs2);

}  // namespace vyd::figencoding
