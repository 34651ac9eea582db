#pragma once
// The property sheet of the dialog kit (see DialogKit.h): pages under tabs with OK,
// Cancel and Apply, or in wizard mode one page at a time with Back, Next (or Finish) and
// Cancel. The pages may come from other libraries; the sheet never deletes them and
// gives them back (without a parent) when it goes.
//
// The buttons carry their command ids as object names: OK "1", Cancel "2", Apply
// "12321", Back "12323", Next "12324", Finish "12325".
//
// What the buttons do:
//   OK       the shown page's OnKillActive, then OnApply of every page whose controls
//            exist (in page order); the sheet ends with IDOK
//   Apply    the same, and the sheet stays open; enabled while a page is modified
//   Cancel   the shown page's OnQueryCancel, then OnReset of every page whose controls
//            exist; the sheet ends with IDCANCEL (also Escape)
//   Back     the shown page's OnWizardBack, then its OnKillActive, then the page asked
//   Next     for is activated (a page refusing activation is passed over)
//   Finish   the shown page's OnWizardFinish; the sheet ends with ID_WIZFINISH
// The close box runs OnClose: the close command, where one is set (a page that the
// close box sends IDOK, for instance), then the sheet cancels as with Cancel.
//
// In wizard mode each activation first sets the buttons for the page's place (Back but
// on the first page, Next but on the last, Finish there); the page's OnSetActive may set
// others with SetWizardButtons.
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QStackedWidget;
class QTabBar;
class QFrame;

namespace vyd::platform {

class PropertyPage;

inline constexpr int ID_APPLY_NOW = 0x3021;   // 12321
inline constexpr int ID_WIZBACK = 0x3023;     // 12323
inline constexpr int ID_WIZNEXT = 0x3024;     // 12324
inline constexpr int ID_WIZFINISH = 0x3025;   // 12325

inline constexpr uint32_t PSWIZB_BACK = 0x1;
inline constexpr uint32_t PSWIZB_NEXT = 0x2;
inline constexpr uint32_t PSWIZB_FINISH = 0x4;
inline constexpr uint32_t PSWIZB_DISABLEDFINISH = 0x8;

// The buttons of PressButton.
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;

class PropertySheet : public QDialog {
 public:
  explicit PropertySheet(std::string_view caption, QWidget* parent = nullptr, int selectPage = 0);
  ~PropertySheet() override;

  // Pages, in the order of the tabs; the same page is added only once.
  void AddPage(PropertyPage* page);
  void RemovePage(PropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const;
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage* page) const;  // -1 when not a page of the sheet
  PropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  // Shows another page (the shown one is left through its OnKillActive first).
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page);

  void SetTitle(std::string_view caption);
  // Before the sheet runs.
  void SetWizardMode();
  // A sheet without the Apply button (before it runs).
  void SetNoApplyButton(bool noApply = true) { noApply_ = noApply; }
  bool IsWizard() const { return wizard_; }
  void SetWizardButtons(uint32_t flags);

  // The command that the close box sends to a page before the sheet closes (IDOK for a
  // page that accepts its values then; nullptr: none).
  void SetCloseCommand(PropertyPage* page, int id);

  // Presses a button as the operator would (nothing when it is hidden or disabled).
  void PressButton(int button);
  QPushButton* Button(int id) const;

  // Runs the sheet modally; IDOK, IDCANCEL or ID_WIZFINISH.
  int DoModal();
  // Shows the sheet without a modal loop; it ends as DoModal would, with Result.
  void Create();
  bool IsRunning() const { return running_; }
  int Result() const { return result_; }
  // Ends the sheet with the result.
  void EndDialog(int result);

  // Escape presses Cancel; Enter without a default button OK (Next or Finish).
  void reject() override;
  void accept() override;

 protected:
  // The close box.
  virtual void OnClose();
  // The sheet's window is set up (its buttons and first page), just before it is shown.
  virtual void OnInitDialog() {}

  void closeEvent(QCloseEvent* event) override;

 private:
  friend class PropertyPage;
  void Start();
  void Finish(int result);
  void BuildButtons();
  std::vector<PropertyPage*> LivePages() const;
  void Prune();
  // Makes the page the shown one (making its controls when needed) and asks its
  // OnSetActive; false when it refuses.
  bool Activate(int index);
  // Activates the page, or in the given direction the next one that accepts.
  bool ActivateFrom(int index, int direction);
  void ShowPage(int index);
  void TabChanged(int index);
  bool ApplyPages();
  void Ok();
  void Apply();
  void Cancel();
  void Back();
  void Next();
  void WizardFinish();
  void PageModified();
  void DefaultWizardButtons(int index);

  std::vector<QPointer<PropertyPage>> pages_;
  QPointer<PropertyPage> closePage_;
  int closeCommand_ = 0;
  int selectPage_;
  int active_ = -1;
  bool wizard_ = false;
  bool noApply_ = false;
  bool running_ = false;
  bool ending_ = false;
  bool guardTabs_ = false;
  int result_ = 0;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QFrame* line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
};

}  // namespace vyd::platform
