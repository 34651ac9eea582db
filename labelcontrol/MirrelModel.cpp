/*
 * Keeps the control's properties in plain fields and its label in the items of an optional window.
 * Building the items is the central step: creating the window, loading and resetting go through
 * BuildAsCreated, while the setters that change the layout call BuildItems. A build starts from
 * blank items, so a label that should survive must be read before it and written back after it.
 * One property list in DoPropExchange serves saving, loading and resetting; the label and its
 * selection are not part of it.
 */
#include "labelcontrol/MirrelModel.h"

namespace vyd::labelcontrol {

// The window must exist before BuildAsCreated, which dereferences it. Calling this with a window
// already there replaces it, and its label goes with it.
void MirrelModel::CreateWindow() {
  window_.emplace();
  BuildAsCreated();
}

void MirrelModel::BuildAsCreated() {
  window_->list.SetColumnWidth(CellWidth());
  BuildItems();
}

void MirrelModel::BuildItems() { window_->list.Build(Characters(), showHexcode_, 2 * fontSize_); }

void MirrelModel::SetFontSize(int16_t points) {
  fontSize_ = points;
  SetModifiedFlag();
}

void MirrelModel::SetLabelLength(int16_t length) {
  labelLength_ = length;
  if (!window_) return;
  BuildItems();
  SetModifiedFlag();
}

void MirrelModel::SetShortLabelLength(int16_t length) {
  shortLabelLength_ = length;
  if (!window_) return;
  LabelList& list = window_->list;
  size_t kept = 0;
  for (size_t c = 0; c < list.Characters(); ++c) {
    if (!list.At(c).selected) continue;
    // The sign test comes first because a negative length cast to size_t would become huge and
    // keep everything. Marks are kept from the left: with ten marked characters and a length of 8,
    // the last two marks are cleared.
    if (length >= 0 && kept < static_cast<size_t>(length))
      ++kept;
    else
      list.Select(c, false);
  }
}

std::string MirrelModel::GetHexLabel() const {
  if (!window_) return HexLabelOf(std::vector<uint8_t>(Characters(), kSpaceCode));
  return HexLabelOf(window_->list.Codes());
}

void MirrelModel::SetHexLabel(std::string_view hexLabel) {
  if (!window_) return;
  LabelList& list = window_->list;
  const HexLabelCodes label = ReadHexLabel(hexLabel, list.Characters());
  for (size_t c = 0; c < list.Characters(); ++c) list.SetCode(c, label.codes[c]);
  SetModifiedFlag();
}

// With 32 characters, marking the first one sets bit 31, so the result is negative; callers should
// treat it as a bit pattern, not a number.
int32_t MirrelModel::GetSelctedChars() const {
  if (!window_) return 0;
  return static_cast<int32_t>(MaskOf(window_->list.Selection()));
}

void MirrelModel::SetSelctedChars(int32_t mask) {
  if (!window_) return;
  LabelList& list = window_->list;
  // The mask replaces the old selection. Marks are taken from the left until ShortLabelLength is
  // reached: 16 characters, mask 0xE000 and a length of 2 select characters 0 and 1, and the mark
  // on character 2 is dropped.
  list.DeselectAll();
  const size_t n = list.Characters();
  size_t selected = 0;
  for (size_t c = 0; c < n && shortLabelLength_ >= 0 && selected < static_cast<size_t>(shortLabelLength_); ++c) {
    if (!MaskMarks(static_cast<uint32_t>(mask), c, n)) continue;
    list.Select(c, true);
    ++selected;
  }
}

void MirrelModel::SetCharacterSet(int16_t characterSet) {
  characterSet_ = characterSet;
  SetModifiedFlag();
}

void MirrelModel::SetShowHexcode(bool show) {
  if (!window_) {
    showHexcode_ = show;
    return;
  }
  // Leaving early on an unchanged value spares the selection, which a rebuild would clear.
  if (show == showHexcode_) return;
  // The label has to be read before BuildItems blanks the items; SetHexLabel puts it back
  // afterwards.
  const std::string label = GetHexLabel();
  showHexcode_ = show;
  window_->list.SetColumnWidth(CellWidth());
  BuildItems();
  SetHexLabel(label);
  SetModifiedFlag();
}

void MirrelModel::SetBackColor(uint32_t colour) {
  backColor_ = colour;
  SetModifiedFlag();
}

void MirrelModel::SetForeColor(uint32_t colour) {
  foreColor_ = colour;
  SetModifiedFlag();
}

void MirrelModel::SetEnabled(bool enabled) {
  enabled_ = enabled;
  SetModifiedFlag();
}

std::string MirrelModel::GetStringLabel(std::string_view hexLabel) const {
  return labelcontrol::GetStringLabel(hexLabel);
}

std::string MirrelModel::GetLabel() const { return window_ ? PlainView(window_->list.Codes()) : std::string(); }

std::string MirrelModel::GetShortLabel() const {
  return window_ ? PlainView(window_->list.SelectedCodes()) : std::string();
}

std::u16string MirrelModel::GetUnicodeLabel() const {
  return window_ ? UnicodeView(window_->list.Codes(), characterSet_) : std::u16string();
}

std::u16string MirrelModel::GetUnicodeShortLabel() const {
  return window_ ? UnicodeView(window_->list.SelectedCodes(), characterSet_) : std::u16string();
}

void MirrelModel::DoPropExchange(PropExchange& px) {
  // A local takes part in the exchange, so a loaded version is read and then dropped, while saving
  // writes kPropertyVersion.
  uint32_t version = kPropertyVersion;
  px.ExchangeULong("_Version", version, kPropertyVersion);
  px.ExchangeULong("BackColor", backColor_, kDefaultBackColor);
  px.ExchangeULong("ForeColor", foreColor_, kDefaultForeColor);
  px.ExchangeBool("Enabled", enabled_, true);
  px.ExchangeBool("ShowHexcode", showHexcode_, true);
  px.ExchangeShort("LabelLength", labelLength_, kDefaultLabelLength);
  px.ExchangeShort("ShortLabelLength", shortLabelLength_, kDefaultShortLabelLength);
  px.ExchangeShort("CharacterSet", characterSet_, kDefaultCharacterSet);
  px.ExchangeBool("ShowToolTip", showToolTip_, true);
  px.ExchangeString("ToolTipText", toolTipText_, kDefaultToolTipText);
  px.ExchangeShort("FontSize", fontSize_, kDefaultFontSize);
  // The build waits until the last property is in, since it depends on LabelLength, ShowHexcode
  // and FontSize together. A reset also reports IsLoading, so it comes through here too.
  if (px.IsLoading() && window_) BuildAsCreated();
}

void MirrelModel::Save(PropertyBag& bag) {
  SavingExchange px(bag);
  DoPropExchange(px);
  SetModifiedFlag(false);
}

void MirrelModel::Load(const PropertyBag& bag) {
  LoadingExchange px(bag);
  DoPropExchange(px);
  SetModifiedFlag(false);
}

void MirrelModel::ResetState() {
  ResetExchange px;
  DoPropExchange(px);
}

// With the defaults of 16 characters and size 10, the hex row gives 325 x 49 pixels; without it
// the extent is 165 x 29.
Extent MirrelModel::InitialExtent() const {
  const int64_t n = labelLength_;
  const int64_t f = fontSize_;
  if (showHexcode_) return {n * f * 2 + 2 * kEdgeWidth + 1, 3 * (kEdgeHeight + kBorderHeight) + 4 * f};
  return {n * f + 2 * kEdgeWidth + 1, 2 * f + 3 * (kBorderHeight + kEdgeHeight)};
}

}  // namespace vyd::labelcontrol
