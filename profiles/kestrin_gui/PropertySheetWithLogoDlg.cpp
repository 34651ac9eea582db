/*
 * Paints a text on a property sheet in the strip left of its OK button. The setters store the text
 * and the font and ask for a repaint; paintEvent draws with both, in a rectangle it computes anew
 * from the tab bar and the button, so the text follows them when they move. The sheet's set-up
 * picks the first font and keeps the window on top.
 */
#include "profiles/kestrin_gui/PropertySheetWithLogoDlg.h"

#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "common/QtText.h"
#include "platform/MessageService.h"

namespace vyd::profiles {

CPropertySheetWithLogoDlg::CPropertySheetWithLogoDlg(std::string_view caption)
    : platform::PropertySheet(caption, nullptr, 0) {
  SetNoApplyButton();
}

void CPropertySheetWithLogoDlg::SetLogoText(std::string_view text) {
  logo_ = std::string(text);
  update();
}

void CPropertySheetWithLogoDlg::SetLogoFont(std::string_view face, int height, int weight, bool italic,
                                            bool underline) {
  QFont f(ToQString(face));
  f.setStyleHint(QFont::SansSerif);
  // QFont does not accept a pixel size of zero or less, so such a height becomes 1.
  f.setPixelSize(height > 0 ? height : 1);
  // the weights of the system (100 .. 900) are Qt's
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  f.setItalic(italic);
  f.setUnderline(underline);
  logoFont_ = f;
  update();
}

void CPropertySheetWithLogoDlg::OnInitDialog() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetLogoFont("Arial", 24, 700, true, false);
}

QRect CPropertySheetWithLogoDlg::LogoRect() const {
  const QPushButton* ok = Button(platform::IDOK);
  const QTabBar* tabs = findChild<QTabBar*>();
  // A null rectangle is not valid, and paintEvent then draws no text.
  if (!ok || !tabs) return {};
  const int left = tabs->mapTo(this, QPoint(0, 0)).x();
  const QRect button(ok->mapTo(this, QPoint(0, 0)), ok->size());
  // The corner points both belong to a QRect, hence the - 1: with OK starting at x = 300 the strip
  // ends at 299.
  return QRect(QPoint(left, button.top()), QPoint(button.left() - 1, button.bottom()));
}

void CPropertySheetWithLogoDlg::paintEvent(QPaintEvent* event) {
  platform::PropertySheet::paintEvent(event);
  if (logo_.empty()) return;
  const QRect r = LogoRect();
  if (!r.isValid()) return;
  QPainter g(this);
  g.setBackgroundMode(Qt::TransparentMode);
  g.setFont(logoFont_);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString text = ToQString(logo_);
  // The light copy goes first so that the dark one covers it where they overlap.
  g.setPen(palette().color(QPalette::Light));
  g.drawText(r.translated(1, 1), flags, text);
  g.setPen(palette().color(QPalette::Dark));
  g.drawText(r, flags, text);
}

}  // namespace vyd::profiles
