#pragma once
// The property sheet of the profile editor: a sheet without parent and without Apply
// that stays on top of other windows and paints a logo text (the editor gives "SPP")
// between the left edge of its tabs and its OK button, in bold italic, once in the
// light and once, a pixel up and left of it, in the dark shade of the buttons. OK and
// Cancel stand at the right edge, where Cancel and Help stand in a sheet with Help.
#include <QFont>
#include <string>
#include <string_view>

#include "platform/ui/PropertySheet.h"

namespace vyd::profiles {

class CPropertySheetWithLogoDlg : public platform::PropertySheet {
 public:
  // The first page is shown first.
  explicit CPropertySheetWithLogoDlg(std::string_view caption);

  void SetLogoText(std::string_view text);
  const std::string& LogoText() const { return logo_; }
  // The font of the logo (the sheet's set-up makes it Arial, 24 pixels, bold, italic).
  void SetLogoFont(std::string_view face, int height, int weight, bool italic, bool underline);
  const QFont& LogoFont() const { return logoFont_; }
  // Where the logo is drawn: from the tabs' left edge to the OK button, as high as it.
  QRect LogoRect() const;

 protected:
  void OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string logo_;
  QFont logoFont_;
};

}  // namespace vyd::profiles
