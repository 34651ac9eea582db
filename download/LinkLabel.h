#pragma once
// A static text of the About box that can be a link: its own text colour, background,
// font (the desktop's default GUI font to start with, then bold, underlined, another
// size or face), an optional flashing of its text or its background, and a target that a
// left click opens (a web address, a "mailto:" address). A label without a target does
// nothing on a click.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

namespace vyd::download {

class CLinkLabel : public QLabel {
 public:
  enum class Flash { None = 0, Text = 1, Background = 2 };
  // What opens a target; the desktop's handler of the address unless a test puts another.
  using Opener = std::function<bool(const std::string& target)>;
  static void SetOpener(Opener opener);

  explicit CLinkLabel(QWidget* parent = nullptr);

  void SetTextColor(const QColor& c);
  void SetBkColor(const QColor& c);
  void SetFontBold(bool bold);
  void SetFontUnderline(bool underline);
  // Size p: a character height of p pixels.
  void SetFontSize(int points);
  void SetFontName(std::string_view face);
  // Turns the link on or off and keeps its target.
  void SetLink(bool on, std::string_view target);
  // Shows the hand cursor over the label (the resource's cursor of the original).
  void SetLinkCursor(int resourceId);
  // Flashes the text (shown and hidden) or the background every periodMs; Flash::None stops it.
  void FlashText(Flash mode, int periodMs = 500);

  bool IsLink() const { return link_; }
  const std::string& Target() const { return target_; }
  const QFont& LabelFont() const { return font_; }
  Flash FlashMode() const { return flash_; }
  bool FlashState() const { return flashOn_; }
  // Opens the target when the label is a link with one; whether it was opened.
  bool Open();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Rebuild();
  void OnFlashTimer();

  QColor textColor_;
  QColor background_;
  QColor flashBackground_;
  QFont font_;
  Flash flash_ = Flash::None;
  bool flashOn_ = false;
  QString savedText_;
  std::string target_;
  bool link_ = false;
  bool ownCursor_ = false;
  QTimer flashTimer_;
};

}  // namespace vyd::download
