/*
 * Shows the about box, asks for a configuration name and runs the file dialog for configuration
 * files. The about box keeps two hidden statics purely as layout rectangles and paints its texts
 * into them itself. The file dialog loops: a chosen name is checked for length, and a refused one
 * brings the dialog up again with that name filled in. The free functions split and clean path
 * strings without touching the file system, and the two helper functions that run a dialog return
 * an empty optional unless it ends with OK.
 */
#include "mainprogram/ui/dialogs/ConfigDialogs.h"

#include <QPaintEvent>
#include <QPainter>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/ui/controls/LedStatic.h"
#include "mainprogram/ui/dialogs/DialogPictures.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

// An LED picture for CLedStatic: white outside the round shape; its mask black inside.
QPixmap LedPicture(const QColor& colour, bool mask) {
  QPixmap p(14, 14);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setPen(mask ? Qt::black : QColor(48, 48, 48));
  g.setBrush(mask ? QColor(Qt::black) : colour);
  g.drawEllipse(1, 1, 11, 11);
  return p;
}

// Removes only spaces and tabs; a string made of nothing else becomes empty, where the test of end
// stops the loop before index -1.
std::string RightTrimmed(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  return std::string(s.substr(0, end));
}

// Gives the index where the file name starts: 5 for "/cfg/a.mkt", and 0 for a bare name, so
// callers can pass either to substr.
size_t LastSeparator(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// ---- about box

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog({IDD_ABOUTBOX, "About Mavrok", 300, 225}, parent) {}

// The destructor body runs before the members are destroyed, so m_pictures, whose addresses were
// given to the LEDs, still exists during DestroyControls.
CAboutDlg::~CAboutDlg() { DestroyControls(); }

void CAboutDlg::CreateControls(platform::DialogBuilder& b) {
  // The two statics stay empty and hidden; paintEvent uses just their geometry.
  b.Text("", 40, 14, 250, 60, platform::SS_CENTER, IDC_ABOUT_TEXT1)->setVisible(false);
  b.Text("", 40, 90, 250, 80, platform::SS_CENTER, IDC_ABOUT_TEXT2)->setVisible(false);
  m_leds[0] = b.Control(new CLedStatic, IDC_ABOUT_LED1, 40, 200, 10, 10);
  m_leds[1] = b.Control(new CLedStatic, IDC_ABOUT_LED2, 56, 200, 10, 10);
  b.PushButton(platform::IDOK, "OK", 240, 200, 50, 14, true);
}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_pictures[0] = LedPicture(QColor(0, 90, 0), false);    // 228
  m_pictures[1] = LedPicture(QColor(0, 230, 0), false);   // 132
  m_pictures[2] = LedPicture(QColor(110, 0, 0), false);   // 133
  m_pictures[3] = LedPicture(QColor(255, 40, 40), false); // 134
  m_pictures[4] = LedPicture(QColor(), true);
  // Each LED gets its dark and its bright picture, and both share the one mask in m_pictures[4],
  // since the round shape is the same for every colour.
  m_leds[0]->Attach(IDC_ABOUT_LED1, &m_pictures[0], &m_pictures[1], nullptr, &m_pictures[4], this);
  m_leds[1]->Attach(IDC_ABOUT_LED2, &m_pictures[2], &m_pictures[3], nullptr, &m_pictures[4], this);
  m_leds[0]->SetState(0);
  m_leds[1]->SetState(0);
  return true;
}

// With the default members this gives "Mavrok Version 2.611", a line break and "2011". The second
// program's line goes between them, and is left out if either its name or its version is empty.
std::string CAboutDlg::ProgramText() const {
  std::string text = vyd::Format("%s Version %s", m_strName.c_str(), m_strVersion.c_str());
  if (!m_strName2.empty() && !m_strVersion2.empty())
    text += "\n" + vyd::Format("%s Version %s", m_strName2.c_str(), m_strVersion2.c_str());
  text += "\n" + m_strYear;
  return text;
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect client = rect();
  p.fillRect(client, Qt::white);
  // the band: 5/56 of the width, in steps of width/64 pixels, blue to white
  const int band = client.width() * 5 / 56;
  // At least 1, because a client narrower than 64 pixels would give a step of 0 and the loop below
  // would not advance.
  const int step = std::max(1, client.width() / 64);
  // For a width of 600 the band is 53 pixels and the step 9, so strips start at 0, 9, 18, 27, 36
  // and 45. The last is cut to 8 pixels and has c = 255 * 45 / 53 = 216, close to white.
  for (int x = 0; x < band; x += step) {
    const int c = band > 0 ? 255 * x / band : 255;
    p.fillRect(QRect(x, 0, std::min(step, band - x), client.height()), QColor(c, c, 255));
  }
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);  // 600
  p.setFont(font);
  p.setPen(Qt::black);
  p.setBackgroundMode(Qt::TransparentMode);
  if (QWidget* r = GetDlgItem(IDC_ABOUT_TEXT1))
    p.drawText(r->geometry(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, ToQString(ProgramText()));
  if (QWidget* r = GetDlgItem(IDC_ABOUT_TEXT2))
    p.drawText(r->geometry(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, ToQString(m_strInfo));
}

// ---- configuration name dialog

CConfigNameDlg::CConfigNameDlg(QWidget* parent) : Dialog({IDD_CONFIG_NAME, "Configuration Name", 186, 76}, parent) {}

CConfigNameDlg::~CConfigNameDlg() { DestroyControls(); }

void CConfigNameDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Enter a name for the new configuration :", 12, 12, 162, 8);
  b.Edit(IDC_CONFIG_NAME_EDIT, 12, 26, 162, 12);
  b.PushButton(platform::IDCANCEL, "Cancel", 68, 52, 50, 14);
  b.PushButton(platform::IDOK, "OK", 124, 52, 50, 14, true);
}

void CConfigNameDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_CONFIG_NAME_EDIT, m_strName);
  // The check has to follow the transfer, as it tests the text just placed in m_strName.
  platform::DDV_MaxChars(dx, m_strName, 12);
}

// An empty optional means the dialog did not end with OK; an empty string is not turned into that
// here, so callers must handle it themselves.
std::optional<std::string> AskNewConfigName(QWidget* parent) {
  CConfigNameDlg dialog(parent);
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_strName;
}

// ---- configuration file dialog

bool IsConfigFileNameAccepted(std::string_view fileName) {
  // "ABCDEFGHIJKLMNOP.MKT" has 20 characters and passes, while the same 16 letters plus one more
  // fail with or without the extension. Mixed case such as ".Mkt" does not raise the limit.
  size_t limit = 16;
  auto after = [&](const char* ext) {
    const size_t at = fileName.find(ext);
    return at != std::string_view::npos && at > 0;
  };
  if (after(".MKT") || after(".mkt"))
    limit += 4;
  else if (after(".MKC") || after(".mkc"))
    limit += 4;
  return fileName.size() <= limit;
}

// The extension is cut before trimming, so blanks in front of the dot go as well: "/cfg/My Net
// .mkt" gives "My_Net". Only the last extension is removed, so "a.b.mkt" gives "a.b".
std::string UnderscoredFileTitle(std::string_view path) {
  std::string name(path.substr(LastSeparator(path)));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name = RightTrimmed(name);
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

// Folder names keep their blanks so that the path still leads to the same folder: "/my cfg/a
// b.mkt" becomes "/my cfg/a_b.mkt".
std::string UnderscoredPathName(std::string_view path) {
  std::string all = RightTrimmed(path);
  for (size_t i = LastSeparator(all); i < all.size(); ++i)
    if (all[i] == ' ') all[i] = '_';
  return all;
}

CMKFileDialog::CMKFileDialog(bool open, std::string defaultExtension, std::string fileName, unsigned flags,
                             std::string filter, QWidget* parent)
    : m_open(open),
      m_ext(std::move(defaultExtension)),
      m_name(std::move(fileName)),
      m_filter(std::move(filter)),
      m_flags(flags),
      m_parent(parent) {}

// The result has the opposite sense of IsConfigFileNameAccepted: false lets the name through. A
// full path and a bare file name are both accepted as input.
bool CMKFileDialog::OnFileNameOK(const std::string& path) {
  const std::string file = path.substr(LastSeparator(path));
  if (IsConfigFileNameAccepted(file)) return false;
  platform::MessageBox(kMsgNameTooLong, kErrorCaption, platform::MB_OK | platform::MB_ICONERROR);
  return true;
}

// Repeats until a name passes or the user cancels. m_path is written only on success, so after
// Cancel it keeps its former value.
int CMKFileDialog::DoModal() {
  platform::FileDialogRequest request;
  request.open = m_open;
  request.defaultExt = m_ext;
  request.filter = m_filter;
  request.initialDir = m_folder;
  request.initialName = m_name;
  for (;;) {
    const std::optional<std::string> chosen =
        m_runner ? m_runner(m_parent, request) : platform::RunFileDialog(m_parent, request);
    if (!chosen) return platform::IDCANCEL;
    std::string path = *chosen;
    // a typed name without extension gets the default one, as the dialog adds it
    const std::string file = path.substr(LastSeparator(path));
    // A dot anywhere in the name counts as an extension, so "net.1" is left as it is.
    if (!m_ext.empty() && file.find('.') == std::string::npos) path += "." + m_ext;
    // The length check sees the name as chosen, before the default extension: 16 letters pass at
    // the limit of 16, though the resulting file name has 20 characters with "MKT" added.
    if (OnFileNameOK(file)) {
      request.initialName = file;
      continue;
    }
    m_path = path;
    return platform::IDOK;
  }
}

std::optional<FileDialogChoice> RunMKFileDialog(const FileDialogRequest& request, QWidget* parent,
                                                CMKFileDialog::Runner runner) {
  unsigned flags = 0;
  if (request.hideReadOnly) flags |= CMKFileDialog::kHideReadOnly;
  if (request.overwritePrompt) flags |= CMKFileDialog::kOverwritePrompt;
  if (request.keepCurrentFolder) flags |= CMKFileDialog::kNoChangeDir;
  CMKFileDialog dialog(request.open, request.defaultExtension, request.fileName, flags, request.filter, parent);
  dialog.SetInitialDir(request.initialFolder);
  // Without a runner the dialog's own stays empty, and DoModal then uses the platform's file
  // dialog.
  if (runner) dialog.SetRunner(std::move(runner));
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  FileDialogChoice choice;
  choice.path = dialog.GetPathName();
  std::string file = choice.path.substr(LastSeparator(choice.path));
  const size_t dot = file.rfind('.');
  // The title keeps its blanks; this path does not use the underscored variants.
  choice.title = dot == std::string::npos ? file : file.substr(0, dot);
  return choice;
}

}  // namespace vyd::mainprogram
