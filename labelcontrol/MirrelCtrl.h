#pragma once
// The label control Mirrel as a widget: it edits one DAB label character by character,
// with the code of each character below it in hex, and lets the operator mark the
// characters of the short label with the mouse (or Control+Space). Hosts place it in
// their dialogs and drive it through _DMirrel (labelcontrol/MirrelInterfaces.h); they
// get it from the factory of labelcontrol/Mirrel.h, which makes its window at once.
//
// The window. The label lives in the items of the control's window (MirrelModel): until
// CreateControlWindow the control has none, answers with the empty or default forms, and
// paints a preview of itself ("Mirrel to build labels"), as at design time. With the
// window, each column shows one character in the font "Lucida Sans Unicode" at
// FontSize points (where that face is missing the desktop's font fallback gives a sans-
// serif face), with its hex code below while ShowHexcode is on; a marked character is
// drawn in BackColor on ForeColor. The columns shown are those that fit the widget; the
// caret is kept in view.
//
// Typing (LabelEditor): letters go in at the caret (insert mode, switched by Insert),
// two hex digits on the hex row give a code, Backspace and Delete remove characters; a
// click or Control+Space marks or unmarks a character, never more than ShortLabelLength
// of them. The click that brings the focus into the control only puts the caret on the
// character clicked: the operator clicks into the label to type, and no character he did
// not mean joins the short label (and travels along as he types). F1 does nothing. The tool tip shows ToolTipText while ShowToolTip is on.
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

#include "labelcontrol/MirrelInterfaces.h"
#include "labelcontrol/MirrelModel.h"
#include "platform/EventSource.h"

class QPainter;

namespace vyd::labelcontrol {

class CMirrelCtrl : public QWidget, public _DMirrel {
 public:
  explicit CMirrelCtrl(QWidget* parent = nullptr);
  ~CMirrelCtrl() override;

  // Makes the window: the font, the items (N spaces, nothing marked), insert mode on, the
  // tool tip. Again on a control with a window: made anew.
  void CreateControlWindow();
  // The window goes (the label with it); the properties stay.
  void DestroyControlWindow();
  bool HasControlWindow() const { return model_.HasWindow(); }

  // _DMirrel
  std::string GetToolTipText() const override { return model_.GetToolTipText(); }
  void SetToolTipText(std::string_view text) override;
  bool GetShowToolTip() const override { return model_.GetShowToolTip(); }
  void SetShowToolTip(bool show) override;
  int16_t GetFontSize() const override { return model_.GetFontSize(); }
  void SetFontSize(int16_t points) override;
  int16_t GetLabelLength() const override { return model_.GetLabelLength(); }
  void SetLabelLength(int16_t length) override;
  int16_t GetShortLabelLength() const override { return model_.GetShortLabelLength(); }
  void SetShortLabelLength(int16_t length) override;
  std::string GetHexLabel() const override { return model_.GetHexLabel(); }
  void SetHexLabel(std::string_view hexLabel) override;
  int32_t GetSelctedChars() const override { return model_.GetSelctedChars(); }
  void SetSelctedChars(int32_t mask) override;
  int16_t GetCharacterSet() const override { return model_.GetCharacterSet(); }
  void SetCharacterSet(int16_t characterSet) override;
  bool GetShowHexcode() const override { return model_.GetShowHexcode(); }
  void SetShowHexcode(bool show) override;
  std::string GetStringLabel(std::string_view hexLabel) const override { return model_.GetStringLabel(hexLabel); }
  std::string GetLabel() const override { return model_.GetLabel(); }
  std::string GetShortLabel() const override { return model_.GetShortLabel(); }
  std::u16string GetUnicodeLabel() const override { return model_.GetUnicodeLabel(); }
  std::u16string GetUnicodeShortLabel() const override { return model_.GetUnicodeShortLabel(); }
  uint32_t GetBackColor() const override { return model_.GetBackColor(); }
  void SetBackColor(uint32_t colour) override;
  uint32_t GetForeColor() const override { return model_.GetForeColor(); }
  void SetForeColor(uint32_t colour) override;
  bool GetEnabled() const override { return model_.GetEnabled(); }
  void SetEnabled(bool enabled) override;
  // Shows the about box (dialog 1) modally.
  void AboutBox() override;

  // The connection point of _DMirrelEvents.
  platform::EventSource<_DMirrelEvents>& EventsConnectionPoint() { return events_; }

  // Persistence (see MirrelModel::DoPropExchange); a load or reset with a window makes the
  // font, the items and the tool tip anew.
  void DoPropExchange(PropExchange& px);
  void Save(PropertyBag& bag);
  void Load(const PropertyBag& bag);
  void ResetState();
  bool IsModified() const { return model_.IsModified(); }
  void SetModifiedFlag(bool modified = true) { model_.SetModifiedFlag(modified); }

  // The initial extent (MirrelModel::InitialExtent).
  QSize sizeHint() const override;
  // Resizes the control to its initial extent; marks it modified when the size changed.
  void SizeToInitialExtent();

  // Draws the control with its window into the bounds (scaled when they differ from the
  // widget's size).
  void OnDraw(QPainter& painter, const QRect& bounds) const;
  // Draws the preview of a control without a window into the bounds: the text "Mirrel to
  // build labels" (continued with digits), cell by cell with its codes.
  void DrawPreview(QPainter& painter, const QRect& bounds) const;

  // The font the characters are drawn in.
  const QFont& LabelFont() const { return font_; }
  // The window's state, for hosts that show more of it and for tests.
  const MirrelModel& Model() const { return model_; }
  int CaretIndex() const;
  bool InsertMode() const;
  // The cell of an item in the widget (empty when the item is not shown), and the item
  // at a point (-1 for none).
  QRect ItemRect(int item) const;
  int ItemAt(const QPoint& point) const;
  // The number of whole columns the widget shows (at least 1).
  size_t VisibleColumns() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void MakeFont();
  // The properties came from a store (or their defaults): font, enabling and tool tip.
  void Loaded();
  void UpdateToolTip();
  void Redraw() { update(); }
  QRect ClientRect() const;
  void ApplyAnswer(int answer, int vk);
  void DrawItem(QPainter& painter, size_t item, const QRect& cell) const;

  MirrelModel model_;
  QFont font_;
  platform::EventSource<_DMirrelEvents> events_;
  // The focus came with a mouse button just pressed: that press only places the caret.
  bool focusedByPress_ = false;
};

}  // namespace vyd::labelcontrol
