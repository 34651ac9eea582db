#pragma once
// The main program's message box for questions the standard boxes cannot ask
// (CButtonMessageBox): any number of buttons with free texts and result ids, a message in
// plain or rich text (RTF, from the string table, a custom resource or given), an
// optional icon, and a layout worked out when it opens, so that the message is as narrow
// as it can be without growing taller than at half the screen's width.
//
//   CButtonMessageBox box(mainWindow);
//   box.SetTitle("Create new FIG File");
//   box.SetRichText(true);
//   box.SetMessage(IDS_NEW_FIG_FILE);
//   box.SetIcon(IDI_QUESTION);
//   box.AddButton(IDYES, true, false, " Static ");
//   box.AddButton(IDNO, false, false, " Conditional ");
//   box.AddButton(IDCANCEL, false, true, " Cancel ");
//   switch (box.DoModal()) { ... }
//
// Layout, in dialog units of the box's font: margins 10 left, right and top, 7 bottom;
// 10 between icon and message, 7 between message and buttons, 7 between buttons; every
// button as wide as the widest text (at least 40) plus 7 each side, as tall as the
// tallest text plus 4 each side. The button row is centred at the bottom.
//
// Ending: a button ends the box with its id. Enter ends it with the default id (the
// focused button's when a button has the focus); without a default nothing happens.
// Escape, Ctrl+Break and the close box end it with the cancel id; without a cancel button
// they do nothing and the box has no close box.
#include <QPixmap>
#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;

namespace vyd::mainprogram {

// The system icons (SetIcon).
inline constexpr int IDI_APPLICATION = 32512;
inline constexpr int IDI_HAND = 32513;
inline constexpr int IDI_QUESTION = 32514;
inline constexpr int IDI_EXCLAMATION = 32515;
inline constexpr int IDI_ASTERISK = 32516;

// The distances of the layout, in dialog units.
struct ButtonBoxDistances {
  int leftMargin = 10;
  int rightMargin = 10;
  int topMargin = 10;
  int bottomMargin = 7;
  int iconGap = 10;
  int messageGap = 7;
  int buttonPaddingX = 7;
  int buttonPaddingY = 4;
  int buttonGap = 7;
  int minButtonWidth = 40;
};

class CButtonMessageBox : public platform::Dialog {
 public:
  // Without a parent, the program's main window owns the box. The box is placed over its
  // owner and kept above it, but is a window of its own: a disabled owner leaves it
  // working.
  explicit CButtonMessageBox(QWidget* parent = nullptr);
  ~CButtonMessageBox() override;

  void SetTitle(std::string_view title);
  void SetRichText(bool rich) { rich_ = rich; }
  // The message from the string table; FALSE (the message unchanged) for a missing one.
  bool SetMessage(int stringId);
  void SetMessageText(std::string_view text);
  // The message is the bytes of a custom resource (MavrokStrings.h).
  bool SetMessageFromResource(const char* name, const char* type);
  // The same with printf arguments (numbers and C strings).
  bool FormatMessage(int stringId, ...);
  void FormatMessageText(const char* format, ...);
  bool FormatMessageFromResource(const char* name, const char* type, ...);

  void SetIconHandle(const QPixmap& icon);
  // An icon of the program; FALSE when it has none of that id.
  bool SetIconFromResource(int id);
  // A system icon (IDI_QUESTION, IDI_EXCLAMATION, ...); FALSE for another id.
  bool SetIcon(int id);

  void AddButton(int id, bool isDefault, bool isCancel, std::string_view text);
  // The text from the string table; -1 takes the button's id as string id.
  void AddButton(int id, bool isDefault, bool isCancel, int stringId);

  // The id of the button chosen (or the cancel id).
  int DoModal();

  // What the box worked out when it opened (pixels).
  struct Layout {
    QSize client;
    QRect message;
    QRect icon;
    std::vector<QRect> buttons;  // in the order of adding
    int screenWidth = 0;
  };
  const Layout& GetLayout() const { return layout_; }
  const std::string& Message() const { return message_; }
  int DefaultId() const { return defaultId_; }
  QWidget* Owner() const { return owner_.data(); }
  int CancelId() const { return cancelId_; }
  // The height the message needs at a width (pixels), once the box is open.
  int MessageHeightAt(int width) const;
  // A distance of the layout in pixels of the box's font.
  int ToPixelsX(int dlu) const;
  int ToPixelsY(int dlu) const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  struct Button {
    int id;
    std::string text;
    QPushButton* widget = nullptr;
  };
  void DoLayout();

  QPointer<QWidget> owner_;
  std::string message_;
  bool rich_ = false;
  QPixmap icon_;
  std::vector<Button> buttons_;
  int defaultId_ = -1;
  int cancelId_ = -1;
  ButtonBoxDistances distances_;
  QTextEdit* edit_ = nullptr;
  QLabel* iconLabel_ = nullptr;
  Layout layout_;
};

}  // namespace vyd::mainprogram
