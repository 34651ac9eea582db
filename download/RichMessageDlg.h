#pragma once
// A message box of the program's own that sizes itself to a rich-text body and offers
// buttons from a list (the information report of "View Info" is shown in it). It is
// built without a dialog resource: a modal frame with caption and system menu, font
// "MS Sans Serif" 8 pt. The body's width is found by halving between 0 and 1536 pixels:
// the narrowest width at which the text needs no more height than at 768 pixels; the box
// is never narrower than its row of buttons.
//
// Every button ends the box with its command id; Escape (and Ctrl+Break) and the close
// box end it with the cancel id, when there is one (a box without a cancel button has no
// close box and ignores Escape); Enter ends it with the focused button's id, else with
// the default id.
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

namespace vyd::download {

class CRichMessageDlg : public QDialog {
 public:
  explicit CRichMessageDlg(QWidget* parent = nullptr);

  void AddButton(int id, bool isDefault, bool isCancel, std::string text);
  void SetBody(std::string text, bool rtf);
  // Builds the box and runs it modally; the command id of the button that closed it.
  int Show();

  // ---- set before Show
  std::string m_title;
  bool m_onTop = false;
  QIcon m_icon;
  std::optional<QColor> m_background;

  // ---- after the box was built (for tests): the measured sizes in pixels
  int BodyWidth() const { return bodyWidth_; }
  int BodyHeight() const { return bodyHeight_; }
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonRowWidth() const;
  QTextEdit* Body() const { return body_; }
  const std::vector<QPushButton*>& Buttons() const { return buttonWidgets_; }
  // Builds the box without running it (Show does this first).
  void Build();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  int X(int dlu) const;
  int Y(int dlu) const;

  QWidget* parent_;
  // layout distances in dialog units
  const int leftMargin_ = 10, rightMargin_ = 10, topMargin_ = 10, bottomMargin_ = 7;
  const int iconGap_ = 10, bodyButtonGap_ = 7, buttonInnerX_ = 7, buttonInnerY_ = 4, buttonGap_ = 7;
  const int minButtonText_ = 40;
  int bodyWidth_ = 0, bodyHeight_ = 0, buttonWidth_ = 0, buttonHeight_ = 0, iconWidth_ = 0, iconHeight_ = 0;
  int perThousandX_ = 0, perThousandY_ = 0;
  int defaultId_ = -1;
  int cancelId_ = -1;
  QLabel* iconLabel_ = nullptr;
  QTextEdit* body_ = nullptr;
  std::vector<std::pair<int, std::string>> buttons_;
  std::string text_;
  bool rtf_ = false;
  bool built_ = false;
  std::vector<QPushButton*> buttonWidgets_;
};

}  // namespace vyd::download
