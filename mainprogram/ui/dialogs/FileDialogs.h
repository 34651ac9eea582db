#pragma once
// Small modal dialogs of the main program around configuration files and service-provider
// profiles; each only chooses or shows, the document acts on the result:
//
// CFileOpenDlg, dialog 222 "Open": the program's own file chooser: list 1266 (small icons,
//   sorted) of the files of one folder that match the file type chosen in combo 1268
//   (matched without regard to case), the file name in edit 1130.
// CConvertConfigsDlg, dialog 9142 "Convert Multiple Configurations": old profile (combo
//   1416), new profile (combo 1418), the ".MKC" files of the old profile (list 1266);
//   Convert (1) only while one is selected.
// CSelectProfileDlg, dialog 229 "Select Profile For Work Config": list 1307, the CURRENT
//   profile marked "\t(Current)"; Select (1) gives the plain name.
// CCopyProfileFilesDlg, dialog 246 "Copy Files Of Current Profile": destination edit 1392
//   with Browse (1393).
// CIdMappingDlg, dialog 226 "ID Mapping": list 1307 of the profile ids, list 1306 of the
//   configuration ids.
// CPrintListDlg, dialog 191 "Settings": the multiplexer settings text in edit 1196.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"

class QListWidget;
class QListWidgetItem;

namespace vyd::mainprogram {

class CfgIdMng;

inline constexpr int IDD_FILE_OPEN = 222;
inline constexpr int IDD_CONVERT_CONFIGS = 9142;
inline constexpr int IDD_SELECT_PROFILE = 229;
inline constexpr int IDD_COPY_PROFILE_FILES = 246;
inline constexpr int IDD_ID_MAPPING = 226;
inline constexpr int IDD_PRINT_LIST = 191;
inline constexpr int IDC_FILE_LIST = 1266;
inline constexpr int IDC_FILE_TYPE = 1268;
inline constexpr int IDC_FILE_NAME = 1130;
inline constexpr int IDC_OLD_PROFILE = 1416;
inline constexpr int IDC_NEW_PROFILE = 1418;
inline constexpr int IDC_PROFILE_LIST = 1307;
inline constexpr int IDC_CONFIG_ID_LIST = 1306;
inline constexpr int IDC_DESTINATION = 1392;
inline constexpr int IDC_DESTINATION_BROWSE = 1393;
inline constexpr int IDC_SETTINGS_TEXT = 1196;
inline constexpr int IDC_SELECT_PRINTER = 1197;
inline constexpr int IDC_PRINT_SETTINGS = 1198;

// A file pattern ("*.FIG", "*.*", several joined by ';') against a file name, without
// regard to case.
bool MatchFilePattern(std::string_view pattern, std::string_view name);
// The description and pattern pairs of a filter text.
std::vector<std::pair<std::string, std::string>> SplitFilter(std::string_view filter);
// The files of the folder that match the pattern, by name; none for a folder that does
// not exist.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern);

// The raw text of a list line (its tabs are shown as spaces).
std::string ListLineText(const QListWidgetItem* item);

class CFileOpenDlg : public platform::Dialog {
 public:
  explicit CFileOpenDlg(QWidget* parent = nullptr);
  ~CFileOpenDlg() override;

  void SetInitialDir(std::string folder) { m_strFolder = std::move(folder); }
  void SetFilter(std::string filter) { m_strFilter = std::move(filter); }
  void SetImageBitmaps(int count, const int* ids) { m_bitmaps.assign(ids, ids + count); }
  std::string GetPathName() const { return m_strFileName; }

  int m_nType = 0;
  QListWidget* List() const { return m_list; }
  // The images of the list's items by file type (tests).
  int ItemImage(int row) const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ListFiles(int type);
  std::string m_strFolder, m_strFilter, m_strFileName;
  std::vector<int> m_bitmaps;
  std::vector<QPixmap> m_images;
  std::vector<std::string> m_patterns;
  QListWidget* m_list = nullptr;
};

// Runs dialog 222; the chosen file name (without folder).
std::optional<std::string> RunFileOpenDialog(const std::string& folder, const std::string& filter,
                                             const std::vector<int>& bitmaps, QWidget* parent = nullptr);

class CConvertConfigsDlg : public platform::Dialog {
 public:
  // programFolder: the folder whose profile folders hold the configuration files.
  CConvertConfigsDlg(std::vector<std::string> profiles, std::string programFolder, QWidget* parent = nullptr);
  ~CConvertConfigsDlg() override;

  std::string m_strOldProfile;
  std::string m_strNewProfile;
  std::vector<std::string> m_selected;

  QListWidget* List() const { return m_list; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillCombos();
  void ListConfigs();
  void OnComboChanged();
  void EnableConvert();
  std::vector<std::string> m_profiles;
  std::string m_strFolder;
  QListWidget* m_list = nullptr;
  bool m_bFilling = false;
};

// The presets of the document: new = CURRENT's profile; old = WORK's when set and
// different, else the first other one.
void PresetConvertProfiles(const std::vector<std::string>& profiles, const std::string& currentProfile,
                           const std::string& workProfile, std::string& oldProfile, std::string& newProfile);

class CSelectProfileDlg : public platform::Dialog {
 public:
  CSelectProfileDlg(std::vector<std::string> profiles, std::string currentProfile, QWidget* parent = nullptr);
  ~CSelectProfileDlg() override;
  std::string m_strSelected;
  QListWidget* List() const { return m_list; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> m_profiles;
  std::string m_strCurrent;
  QListWidget* m_list = nullptr;
};

std::optional<std::string> RunSelectProfileDialog(const std::vector<std::string>& profiles,
                                                  const std::string& currentProfile, const std::string& preset,
                                                  QWidget* parent = nullptr);

class CCopyProfileFilesDlg : public platform::Dialog {
 public:
  using FolderChooser = std::function<std::optional<std::string>(QWidget*, const std::string&)>;
  explicit CCopyProfileFilesDlg(QWidget* parent = nullptr);
  ~CCopyProfileFilesDlg() override;
  std::string m_strPath;
  void SetChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void OnBrowse();
  FolderChooser m_chooser;
};

class CIdMappingDlg : public platform::Dialog {
 public:
  explicit CIdMappingDlg(const CfgIdMng* ids, QWidget* parent = nullptr);
  ~CIdMappingDlg() override;
  std::vector<std::string> ProfileLines() const;
  std::vector<std::string> ConfigLines() const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  const CfgIdMng* m_ids;
};

class CPrintListDlg : public platform::Dialog {
 public:
  explicit CPrintListDlg(std::string text, QWidget* parent = nullptr);
  ~CPrintListDlg() override;
  std::string m_strText;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

}  // namespace vyd::mainprogram
