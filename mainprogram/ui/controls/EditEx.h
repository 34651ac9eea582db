#pragma once
// CEditEx: an edit control with its own text and background colours, an optional font,
// an optional context menu (the first submenu of a menu resource of the program) and an
// optional per-character filter. The main view shows the profile name in one (white on
// red when the shown configuration belongs to another profile than CURRENT).
//
// Colours are colour references as the original keeps them; the background brush is
// made anew (CreateBrush) whenever the background colour changes. A character the filter
// refuses sounds the message beep and is swallowed.
#include <QColor>
#include <QLineEdit>

#include <memory>
#include <string>

namespace vyd::mainprogram {

// The filter of typed characters.
class CCharFilter {
 public:
  virtual ~CCharFilter() = default;
  virtual bool IsAllowed(unsigned character) = 0;
};

// The fields of a logical-font description that the control uses.
struct LogFont {
  int height = 0;  // negative: character height in pixels; positive: cell height
  int weight = 0;  // 0 default, 400 normal, 700 bold
  int pitchAndFamily = 0;
  int quality = 0;
  bool italic = false;
  bool underline = false;
  std::string faceName;
};

class CEditEx : public QLineEdit {
 public:
  explicit CEditEx(QWidget* parent = nullptr);
  ~CEditEx() override;

  QColor SetBkColor(const QColor& color);
  QColor SetTextColor(const QColor& color);
  QColor GetBkColor() const { return background_; }
  QColor GetTextColor() const { return text_; }
  // Nothing for a null description.
  void SetFont(const LogFont* font);
  void SetFont(int height, int weight, int pitchAndFamily, const std::string& faceName, int quality = 0);
  // The description of the control's own font; nothing without one.
  const LogFont* GetLogFont() const { return font_.get(); }
  void CopyFrom(const CEditEx& other);
  // The control owns the filter; null removes it.
  void SetFilter(std::unique_ptr<CCharFilter> filter) { filter_ = std::move(filter); }
  // 0: no own context menu.
  void SetContextMenuId(int id) { menuId_ = id; }
  int ContextMenuId() const { return menuId_; }
  // Times a refused character sounded the beep.
  int BeepCount() const { return beeps_; }

 protected:
  // Deletes the current brush and makes a solid one in the background colour.
  virtual void CreateBrush();
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ApplyColours();

  QColor brush_;
  QColor background_;
  QColor text_;
  std::unique_ptr<CCharFilter> filter_;
  std::unique_ptr<LogFont> font_;
  int menuId_ = 0;
  int beeps_ = 0;
};

}  // namespace vyd::mainprogram
