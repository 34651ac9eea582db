/*
 * Draws the About box and its small animated pictures in code. CreateControls lays out the box;
 * OnInitDialog makes the picture strips, attaches them to their statics, starts both animations
 * and gives the link labels their targets. The title and address are not set as text of their
 * statics: paintEvent draws them at the statics' places, over the white ground and the blue band
 * it paints first.
 */
#include "download/AboutDlg.h"

#include <QPainter>
#include <QPainterPath>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::download {
namespace {

constexpr int kFrame = 32;  // pixels of one frame

// A mast with one, two or three waves on either side, frame by frame.
void DrawMast(QPainter& p, int frame, const QColor& mast, const QColor& waves) {
  const int x0 = frame * kFrame;
  QPen pen(mast, 2);
  p.setPen(pen);
  p.drawLine(x0 + 16, 10, x0 + 10, 30);
  p.drawLine(x0 + 16, 10, x0 + 22, 30);
  p.drawLine(x0 + 12, 24, x0 + 20, 24);
  p.setBrush(mast);
  p.drawEllipse(QPoint(x0 + 16, 9), 2, 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(waves, 2));
  // Frame 0 gets one pair of waves of radius 5, frame 2 three pairs of 5, 9 and 13. The largest
  // reaches from x0 + 3 to x0 + 29 and so stays inside its own 32 pixels.
  for (int w = 0; w <= frame; ++w) {
    const int r = 5 + 4 * w;
    // Angles are in sixteenths of a degree, counted from three o'clock: -45 to 45 is the right
    // side, 135 to 225 the left.
    p.drawArc(QRect(x0 + 16 - r, 9 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    p.drawArc(QRect(x0 + 16 - r, 9 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
  }
}

// The device: a rack unit with three lamps, one of which is lit per frame.
void DrawDevice(QPainter& p, int frame, const QColor& body, const QColor& lamp, bool forMask) {
  const int x0 = frame * kFrame;
  p.setPen(QPen(forMask ? QColor(Qt::color1) : QColor(Qt::black), 1));
  p.setBrush(body);
  p.drawRoundedRect(QRect(x0 + 2, 10, 28, 14), 2, 2);
  for (int l = 0; l < 3; ++l) {
    // In the mask the unlit lamps are color1 like the body, so they leave no holes in it.
    p.setBrush(l == frame ? lamp : (forMask ? QColor(Qt::color1) : QColor(60, 60, 60)));
    p.drawEllipse(QPoint(x0 + 8 + 8 * l, 17), 2, 2);
  }
}

}  // namespace

AboutBitmaps MakeAboutBitmaps() {
  AboutBitmaps b;
  b.strip131 = QPixmap(3 * kFrame, kFrame);
  b.strip131.fill(Qt::white);
  b.mask132 = QBitmap(3 * kFrame, kFrame);
  b.mask132.fill(Qt::color0);
  b.strip133 = QPixmap(3 * kFrame, kFrame);
  b.strip133.fill(Qt::white);
  b.mask134 = QBitmap(3 * kFrame, kFrame);
  b.mask134.fill(Qt::color0);
  {
    // The scope ends both painters before b is returned; a pixmap must not be destroyed or
    // replaced while a painter is active on it. Only the strip is smoothed, since a one-bit mask
    // has no half tones.
    QPainter strip(&b.strip131);
    strip.setRenderHint(QPainter::Antialiasing);
    QPainter mask(&b.mask132);
    for (int f = 0; f < CAnimatedBitmap::kFrames; ++f) {
      DrawMast(strip, f, QColor(40, 40, 120), QColor(0, 90, 220));
      DrawMast(mask, f, Qt::color1, Qt::color1);
    }
  }
  {
    QPainter strip(&b.strip133);
    strip.setRenderHint(QPainter::Antialiasing);
    QPainter mask(&b.mask134);
    for (int f = 0; f < CAnimatedBitmap::kFrames; ++f) {
      DrawDevice(strip, f, QColor(170, 175, 185), QColor(40, 200, 40), false);
      DrawDevice(mask, f, Qt::color1, Qt::color1, true);
    }
  }
  return b;
}

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog({IDD, kAboutCaption, 290, 124}, parent) {}

std::string CAboutDlg::TitleText() const {
  return Format("%s Version %s\n%s", m_title.c_str(), m_version.c_str(), m_year.c_str());
}

void CAboutDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("", 34, 6, 250, 22, platform::SS_CENTER, IDC_ABOUT_TITLE);
  b.Text("", 44, 38, 24, 24, platform::SS_LEFT, IDC_ABOUT_PICTURE1);
  b.Text("", 74, 32, 180, 34, platform::SS_CENTER, IDC_ABOUT_ADDRESS);
  b.Text("", 260, 38, 24, 24, platform::SS_LEFT, IDC_ABOUT_PICTURE2);
  web_ = new CLinkLabel(this);
  web_->setAlignment(Qt::AlignCenter);
  web_->setText(ToQString(kMakerWebShown));
  b.Control(web_, IDC_ABOUT_WEB, 74, 72, 180, 10);
  mail_ = new CLinkLabel(this);
  mail_->setAlignment(Qt::AlignCenter);
  mail_->setText(ToQString(kMakerMail));
  b.Control(mail_, IDC_ABOUT_MAIL, 74, 84, 180, 10);
  b.PushButton(platform::IDOK, "OK", 139, 102, 50, 14, true);
}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Attach is given the addresses of these members, so they must hold their pictures before it is
  // called.
  bitmaps_ = MakeAboutBitmaps();
  picture1_.Attach(IDC_ABOUT_PICTURE1, &bitmaps_.strip131, &bitmaps_.mask132, this);
  picture2_.Attach(IDC_ABOUT_PICTURE2, &bitmaps_.strip133, &bitmaps_.mask134, this);
  picture1_.StartAnimation(400);
  picture2_.StartAnimation(600);
  for (CLinkLabel* label : {web_, mail_}) {
    label->SetFontName("Arial");
    label->SetFontSize(14);
    label->SetBkColor(Qt::white);  // on the box's white
    label->SetLinkCursor(0);
  }
  web_->SetLink(true, kMakerWeb);
  mail_->SetLink(true, std::string("mailto:") + kMakerMail);
  return true;
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  p.fillRect(rect(), Qt::white);
  // the band over the left 5/48: from pure blue at the left edge to white at its right end
  const int band = w * 5 / 48;
  // A 64th of the band, but at least 1, since a step of 0 would never end the loop. At w = 580 the
  // band is 60 and the strip 1, with levels from 0 to 250.
  const int strip = std::max(1, w * 5 / 3072);
  for (int x = 0; x < band; x += strip) {
    const int level = band > 0 ? 255 * x / band : 255;
    p.fillRect(QRect(x, 0, strip, height()), QColor(level, level, 255));
  }
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(Qt::black);
  // The static only lends its rectangle; if it is not found, the text is left out.
  if (QWidget* address = platform::FindControl(this, IDC_ABOUT_ADDRESS))
    p.drawText(address->geometry(), Qt::AlignCenter, ToQString(kMakerAddress));
  if (QWidget* title = platform::FindControl(this, IDC_ABOUT_TITLE))
    p.drawText(title->geometry(), Qt::AlignCenter, ToQString(TitleText()));
}

}  // namespace vyd::download
