#pragma once
// The FIG file dialogs of a configuration:
//
// CFigConfigOverviewDlg, dialog 216 "FIG Configuration Overview": tree 1128 of the FIG
//   files grouped by kind ("Service FIG Files", "Conditional FIG Files", "Conditional
//   Access FIG Files", "Unknown FIG Files", "Empty FIG Files"), Delete (1259; hidden for
//   the CURRENT configuration, whose files show green or grey balls), the hidden Copy
//   (1258), OK and Cancel.
// CFigFileNameDlg, dialog 217 "FIG File Name": "Enter a new name for the %s:" (static
//   1398) and edit 1260 (at most 12 characters); the title "%s Name".
// CFigFileDlg, dialog 221 "FIG File": combo 1263 of the configuration's FIG files (or a new
//   name), Browse (1264, the program's own file chooser); OK gives the cleaned name.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/FIGFileData.h"
#include "platform/ui/Dialog.h"

class QTreeWidget;

namespace vyd::mainprogram {

inline constexpr int IDD_FIG_OVERVIEW = 216;
inline constexpr int IDD_FIG_FILE_NAME = 217;
inline constexpr int IDD_FIG_FILE = 221;
inline constexpr int IDC_FIG_TREE = 1128;
inline constexpr int IDC_FIG_COPY = 1258;
inline constexpr int IDC_FIG_DELETE = 1259;
inline constexpr int IDC_FIG_NAME_EDIT = 1260;
inline constexpr int IDC_FIG_NAME_PROMPT = 1398;
inline constexpr int IDC_FIG_FILE_COMBO = 1263;
inline constexpr int IDC_FIG_BROWSE = 1264;
inline constexpr int IDC_FIG_PROMPT2 = 1274;
inline constexpr int IDC_FIG_PROMPT = 1275;

// The root text and image of a FIG file type.
struct FigKindRoot {
  const char* text;
  int image;
};
FigKindRoot FigKindRootOf(uint8_t type);

class CFigConfigOverviewDlg : public platform::Dialog {
 public:
  explicit CFigConfigOverviewDlg(QWidget* parent = nullptr);
  ~CFigConfigOverviewDlg() override;

  CFIGFileList* m_pList = nullptr;
  int m_bReadOnly = 1;
  std::string m_strSelected;

  QTreeWidget* Tree() const { return m_tree; }
  void BuildTree();
  // Selects the item of the text (the first in tree order; tests).
  bool SelectText(const std::string& text);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnSelChanged();
  void OnDelete();
  QTreeWidget* m_tree = nullptr;
  std::vector<QPixmap> m_images;
};

class CFigFileNameDlg : public platform::Dialog {
 public:
  explicit CFigFileNameDlg(QWidget* parent = nullptr);
  ~CFigFileNameDlg() override;
  std::string m_strItem = "FIG File";
  std::string m_strName;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
};

// The name of CFigFileDlg's OK: ".FIG"/".DFF" (exact case) dropped at the end, cut to 12,
// then MakeValidName.
std::string CleanFigFileName(std::string name);

class CFigFileDlg : public platform::Dialog {
 public:
  // The program's file chooser on the folder, the filter and the images; the chosen file
  // name. Tests give a stand-in.
  using Chooser = std::function<std::optional<std::string>(QWidget*, const std::string& folder)>;

  explicit CFigFileDlg(const CFIGFileList* files, QWidget* parent = nullptr);
  ~CFigFileDlg() override;

  std::string m_strName;
  std::string m_strFolder;
  void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnBrowse();
  const CFIGFileList* m_pFiles;
  Chooser m_chooser;
};

// The runs of the document's dialogs interface.
bool RunFigConfigOverview(CFIGFileList& files, bool current, QWidget* parent = nullptr);
// With item word ("FIG File", "Configuration") and a preset name.
std::optional<std::string> AskNewName(const std::string& item, const std::string& preset, QWidget* parent = nullptr);
std::optional<std::string> RunFigFileDialog(const CFIGFileList& files, const std::string& name,
                                            const std::string& folder, QWidget* parent = nullptr);

}  // namespace vyd::mainprogram
