#pragma once
// Three small dialogs of the main program:
//
// CAboutDlg, dialog 100 "About Mavrok" (300 x 225): a white client with a band along the
//   left edge running from blue to white, the program name with version and year painted
//   into the rectangle of static 1023 ("%s Version %s", the year below), a second text
//   block into that of static 1022, the LED statics 1024 and 1025 (both off), OK (1).
// CConfigNameDlg, dialog 255 "Configuration Name" (186 x 76): edit 1394 with the name of
//   a new configuration, at most 12 characters.
// CMKFileDialog: the file dialog for configuration files (".MKT", ".MKC") with the check
//   of the configuration-name length (16, or 20 with the extension) and the chosen names
//   with blanks replaced by "_".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mainprogram/config/MavrokDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"

class QWidget;

namespace vyd::mainprogram {

class CLedStatic;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_ABOUT_TEXT2 = 1022;
inline constexpr int IDC_ABOUT_TEXT1 = 1023;
inline constexpr int IDC_ABOUT_LED1 = 1024;
inline constexpr int IDC_ABOUT_LED2 = 1025;
inline constexpr int IDD_CONFIG_NAME = 255;
inline constexpr int IDC_CONFIG_NAME_EDIT = 1394;
inline constexpr int IDS_NAME_TOO_LONG = 32775;
inline constexpr int IDS_ERROR_CAPTION = 32776;
inline constexpr const char* kMsgNameTooLong = "The maximum length of a configuration name is 16 !";
inline constexpr const char* kErrorCaption = "Error";

class CAboutDlg : public platform::Dialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  std::string m_strName = "Mavrok";
  std::string m_strVersion = "2.611";
  std::string m_strYear = "2011";
  // Two further name and version texts (shown only when both are set).
  std::string m_strName2;
  std::string m_strVersion2;
  // The text block of static 1022.
  std::string m_strInfo;

  // The texts painted into the rectangles of 1023 and 1022.
  std::string ProgramText() const;
  CLedStatic* Led(int index) const { return m_leds[index]; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CLedStatic* m_leds[2] = {nullptr, nullptr};
  QPixmap m_pictures[6];
};

class CConfigNameDlg : public platform::Dialog {
 public:
  explicit CConfigNameDlg(QWidget* parent = nullptr);
  ~CConfigNameDlg() override;
  std::string m_strName;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

// Runs dialog 255; the name after OK.
std::optional<std::string> AskNewConfigName(QWidget* parent = nullptr);

// The name check of CMKFileDialog: the chosen file name with its extension; 16
// characters, 20 when ".MKT"/".mkt" (or else ".MKC"/".mkc") stands after the first
// character.
bool IsConfigFileNameAccepted(std::string_view fileName);
// The file title (name without folder and extension), trailing blanks removed, every
// blank "_".
std::string UnderscoredFileTitle(std::string_view path);
// The path with trailing blanks removed and blanks "_" only after the last separator.
std::string UnderscoredPathName(std::string_view path);

class CMKFileDialog {
 public:
  // The flags the document gives.
  static constexpr unsigned kHideReadOnly = 0x4;
  static constexpr unsigned kOverwritePrompt = 0x2;
  static constexpr unsigned kNoChangeDir = 0x8;

  // The platform's file dialog: run by the default runner, a test's stand-in otherwise.
  using Runner = std::function<std::optional<std::string>(QWidget*, const platform::FileDialogRequest&)>;

  CMKFileDialog(bool open, std::string defaultExtension, std::string fileName, unsigned flags, std::string filter,
                QWidget* parent = nullptr);

  void SetInitialDir(std::string folder) { m_folder = std::move(folder); }
  void SetRunner(Runner runner) { m_runner = std::move(runner); }
  // OK or Cancel; a refused name shows 32775 ("Error", error icon) and the dialog opens
  // again.
  int DoModal();
  // TRUE keeps the dialog open (the name is refused, with the message).
  bool OnFileNameOK(const std::string& path);
  std::string GetPathName() const { return m_path; }
  std::string GetFileTitleUnderscored() const { return UnderscoredFileTitle(m_path); }
  std::string GetPathNameUnderscored() const { return UnderscoredPathName(m_path); }

 private:
  bool m_open;
  std::string m_ext, m_name, m_filter, m_folder, m_path;
  unsigned m_flags;
  QWidget* m_parent;
  Runner m_runner;
};

// The three uses of the document (its request: open or save, extension, name, filter,
// folder); the chosen path and title, nothing after Cancel.
std::optional<FileDialogChoice> RunMKFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr,
                                                CMKFileDialog::Runner runner = {});

}  // namespace vyd::mainprogram
