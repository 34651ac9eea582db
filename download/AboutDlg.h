#pragma once
// The About box of the download program (dialog 100): the program's title, version and
// year and the maker's address painted on a white box with a blue band fading in from
// the left, two animated pictures, and the maker's web and e-mail address as links.
#include <QBitmap>
#include <QPixmap>
#include <string>

#include "download/AnimatedBitmap.h"
#include "download/LinkLabel.h"
#include "platform/ui/Dialog.h"

namespace vyd::download {

inline constexpr int IDC_ABOUT_WEB = 1000;
inline constexpr int IDC_ABOUT_MAIL = 1001;
inline constexpr int IDC_ABOUT_ADDRESS = 1022;
inline constexpr int IDC_ABOUT_TITLE = 1023;
inline constexpr int IDC_ABOUT_PICTURE1 = 1024;
inline constexpr int IDC_ABOUT_PICTURE2 = 1025;

inline constexpr const char* kAboutCaption =
    "Info \xFC"
    "ber Download";
inline constexpr const char* kProgramTitle = "KORVA Firmware Download Tool";
inline constexpr const char* kProgramVersion = "1.19";
inline constexpr const char* kProgramYear = "2009";
// The maker as the box shows it.
inline constexpr const char* kMakerAddress = "Vandrel Rundfunktechnik\nAm Sendeturm 4\nD-99999 Senderstadt";
inline constexpr const char* kMakerWeb = "http://www.vandrel.example";
inline constexpr const char* kMakerWebShown = "www.vandrel.example";
inline constexpr const char* kMakerMail = "info@vandrel.example";

// The four pictures of the box: two strips of three frames and their masks.
struct AboutBitmaps {
  QPixmap strip131;
  QBitmap mask132;
  QPixmap strip133;
  QBitmap mask134;
};
AboutBitmaps MakeAboutBitmaps();

class CAboutDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 100;
  explicit CAboutDlg(QWidget* parent = nullptr);

  // The nine texts; the title, version and year are set, the others stay empty.
  std::string m_title = kProgramTitle;
  std::string m_version = kProgramVersion;
  std::string m_year = kProgramYear;
  std::string m_text4, m_text5, m_text6, m_text7, m_text8, m_text9;

  CLinkLabel* Web() const { return web_; }
  CLinkLabel* Mail() const { return mail_; }
  CAnimatedBitmap& Picture1() { return picture1_; }
  CAnimatedBitmap& Picture2() { return picture2_; }
  // The text painted in static 1023: "%s Version %s" and the year on a second line.
  std::string TitleText() const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CLinkLabel* web_ = nullptr;
  CLinkLabel* mail_ = nullptr;
  CAnimatedBitmap picture1_;
  CAnimatedBitmap picture2_;
  AboutBitmaps bitmaps_;
};

}  // namespace vyd::download
