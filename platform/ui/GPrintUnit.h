#pragma once
// A block of pages of one layout in a print run of the print kit (see PrintKit.h): fonts,
// metrics and columns, a header and a footer on every page, and the lines of the body.
#include <QFont>
#include <QRect>

#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {

class GPrintJob;

struct GPrintColumn {
  std::string heading;
  double share = 0;  // of the body width, in proportion to the other columns' shares
  int alignment = Qt::AlignLeft;
  // laid out by the unit, in printer dots
  int left = 0;
  int width = 0;
};

// The metrics of a unit, in printer dots.
struct GPrintMetrics {
  int header = 0;      // the area at the top of every page
  int footer = 0;      // the area at the bottom of every page
  int line = 0;        // one line of the body
  int indent = 0;      // of the body (headings and lines) from the left of the drawing area
  int headingGap = 0;  // between the line under the headings and the first line
};

class GPrintUnit {
 public:
  explicit GPrintUnit(GPrintJob& job);
  virtual ~GPrintUnit();
  GPrintUnit(const GPrintUnit&) = delete;
  GPrintUnit& operator=(const GPrintUnit&) = delete;

  // Prints the unit's pages (its subclass sets up fonts, metrics and columns first).
  virtual void Print() = 0;

  // A font of the face at a size in points as the printer draws it; a face the system
  // lacks becomes the nearest of the hint.
  static QFont PrintFont(std::string_view face, double points, int weight = QFont::Normal,
                         QFont::StyleHint hint = QFont::AnyStyle);

  const std::vector<GPrintColumn>& Columns() const { return columns_; }

 protected:
  GPrintJob& Job() const { return job_; }

  // The height of a line of the font on the printer, in dots.
  int LineHeightOf(const QFont& font) const;

  void AddColumn(std::string_view heading, double share, int alignment = Qt::AlignLeft);
  void ClearColumns() { columns_.clear(); }

  // Begins a line of the body: a new page first when none is open, or when the line no
  // longer fits above the footer. False when the printer failed (the unit should stop).
  bool StartLine();
  // Draws a text into a column of the current line: one line, clipped to the column.
  void PrintCol(int column, std::string_view text);
  // Ends the open page (with its footer).
  void EndPrint();

  // Pages: StartPage runs the header and the headings; EndPage the footer.
  bool StartPage();
  void EndPage();
  bool PageOpen() const { return pageOpen_; }

  // What every page has. The defaults: no header, the column headings, no footer.
  virtual void PrintHeader() {}
  virtual void PrintColumnHeadings();
  virtual void PrintFooter() {}

  // The areas of the open page, in printer dots.
  QRect HeaderArea() const;
  QRect FooterArea() const;
  QRect BodyArea() const;  // from the indent to the right edge, between header and footer
  // The top of what comes next on the page (headings, lines).
  int CurrentY() const { return y_; }
  void SetCurrentY(int y) { y_ = y; }

  // Three texts in a band: the first at its left, the second in its middle, the third at
  // its right, on one line in the middle of the band.
  void PrintBand(const QRect& band, const QFont& font, std::string_view left, std::string_view middle,
                 std::string_view right);

  QFont headingFont;
  QFont bodyFont;
  QFont headerFont;
  QFont footerFont;
  GPrintMetrics metrics;

 private:
  void LayOutColumns();

  GPrintJob& job_;
  std::vector<GPrintColumn> columns_;
  bool pageOpen_ = false;
  int y_ = 0;
  int lineTop_ = 0;
  int linesOnPage_ = 0;
};

}  // namespace vyd::platform
