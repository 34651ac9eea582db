/*
 * Prints a table line by line on the pages of a job. Columns are added first; then StartLine comes
 * before the PrintCol calls of each line, opening a page when none is open and ending a full one,
 * and EndPrint finishes the last page with its footer. y_ is where the next line goes, lineTop_
 * where the current one is. Page numbers and failures are kept by the job, not here.
 */
#include "platform/ui/GPrintUnit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "common/QtText.h"
#include "platform/ui/GPrintJob.h"

namespace vyd::platform {

GPrintUnit::GPrintUnit(GPrintJob& job) : job_(job) {}

GPrintUnit::~GPrintUnit() = default;

QFont GPrintUnit::PrintFont(std::string_view face, double points, int weight, QFont::StyleHint hint) {
  QFont font(ToQString(face));
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

// Measured for the printer instead of the screen, so the height is in the same dots as the areas
// and y_.
int GPrintUnit::LineHeightOf(const QFont& font) const {
  return QFontMetrics(font, &job_.Printer()).height();
}

void GPrintUnit::AddColumn(std::string_view heading, double share, int alignment) {
  GPrintColumn c;
  c.heading = std::string(heading);
  c.share = share;
  c.alignment = alignment;
  columns_.push_back(std::move(c));
}

QRect GPrintUnit::HeaderArea() const {
  const QRect area = job_.DrawingArea();
  return QRect(area.left(), area.top(), area.width(), metrics.header);
}

QRect GPrintUnit::FooterArea() const {
  const QRect area = job_.DrawingArea();
  return QRect(area.left(), area.top() + area.height() - metrics.footer, area.width(), metrics.footer);
}

// The indent moves the left edge and narrows the width by the same amount, so the right edge stays
// at that of the drawing area. Bands taller than the page give a height of 0, not a negative one.
QRect GPrintUnit::BodyArea() const {
  const QRect area = job_.DrawingArea();
  const int top = area.top() + metrics.header;
  const int bottom = area.top() + area.height() - metrics.footer;
  return QRect(area.left() + metrics.indent, top, std::max(0, area.width() - metrics.indent),
               std::max(0, bottom - top));
}

void GPrintUnit::LayOutColumns() {
  const QRect body = BodyArea();
  double total = 0;
  for (const GPrintColumn& c : columns_) total += std::max(0.0, c.share);
  double before = 0;
  for (GPrintColumn& c : columns_) {
    const double share = std::max(0.0, c.share);
    // Both edges are rounded from the running sum, so neighbouring columns meet exactly and
    // rounding errors do not add up. Three shares of 1 in a body 100 dots wide give the edges 0,
    // 33, 67 and 100, hence widths of 33, 34 and 33. Shares need not add up to 1, and negative
    // ones count as 0.
    const int left = total > 0 ? static_cast<int>(std::lround(before / total * body.width())) : 0;
    const int right = total > 0 ? static_cast<int>(std::lround((before + share) / total * body.width())) : 0;
    c.left = body.left() + left;
    c.width = right - left;
    before += share;
  }
}

bool GPrintUnit::StartPage() {
  if (!job_.StartPage()) return false;
  // Must be set before PrintHeader runs, because PrintBand and PrintCol draw nothing while no page
  // is open.
  pageOpen_ = true;
  linesOnPage_ = 0;
  // Columns get their places here, so one added while a page is open is placed only when the next
  // page starts.
  LayOutColumns();
  y_ = job_.DrawingArea().top();
  PrintHeader();
  // Set again after the header, so the headings start at the same height even if PrintHeader moved
  // y_.
  y_ = job_.DrawingArea().top() + metrics.header;
  PrintColumnHeadings();
  return true;
}

void GPrintUnit::EndPage() {
  if (!pageOpen_) return;
  // The footer comes before the flag is cleared, or PrintBand would skip it. Without an open page
  // nothing happens, so a second EndPrint prints no second footer.
  PrintFooter();
  pageOpen_ = false;
}

void GPrintUnit::EndPrint() { EndPage(); }

bool GPrintUnit::StartLine() {
  if (job_.Failed()) return false;
  if (!pageOpen_) {
    if (!StartPage()) return false;
  } else if (linesOnPage_ > 0 && y_ + metrics.line > FooterArea().top()) {
    EndPage();
    if (!StartPage()) return false;
  }
  lineTop_ = y_;
  y_ += metrics.line;
  ++linesOnPage_;
  return true;
}

void GPrintUnit::PrintCol(int column, std::string_view text) {
  if (!pageOpen_ || column < 0 || column >= static_cast<int>(columns_.size())) return;
  const GPrintColumn& c = columns_[static_cast<size_t>(column)];
  QPainter& p = job_.Painter();
  p.setFont(bodyFont);
  // Uses lineTop_, since StartLine has already moved y_ on to the next line.
  p.drawText(QRect(c.left, lineTop_, c.width, metrics.line), c.alignment | Qt::AlignVCenter | Qt::TextSingleLine,
             ToQString(text));
}

void GPrintUnit::PrintColumnHeadings() {
  if (columns_.empty()) return;
  QPainter& p = job_.Painter();
  const int height = LineHeightOf(headingFont);
  p.setFont(headingFont);
  for (const GPrintColumn& c : columns_)
    p.drawText(QRect(c.left, y_, c.width, height), c.alignment | Qt::AlignVCenter | Qt::TextSingleLine,
               ToQString(c.heading));
  y_ += height;
  const QRect body = BodyArea();
  // The rule is 1/150 inch thick but at least one dot: 4 dots at 600 per inch, 1 at 72. A pen
  // spreads to both sides of its line, so the line is drawn half a pen below y_.
  const int pen = std::max(1, job_.Resolution() / 150);
  p.save();
  p.setPen(QPen(Qt::black, pen));
  p.drawLine(body.left(), y_ + pen / 2, body.right(), y_ + pen / 2);
  p.restore();
  y_ += pen + metrics.headingGap;
}

void GPrintUnit::PrintBand(const QRect& band, const QFont& font, std::string_view left, std::string_view middle,
                           std::string_view right) {
  if (!pageOpen_) return;
  QPainter& p = job_.Painter();
  p.setFont(font);
  const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  // Each text gets the whole band, so the middle one is centred on the band whatever the length of
  // its neighbours.
  p.drawText(band, flags | Qt::AlignLeft, ToQString(left));
  p.drawText(band, flags | Qt::AlignHCenter, ToQString(middle));
  p.drawText(band, flags | Qt::AlignRight, ToQString(right));
}

}  // namespace vyd::platform
