/*
 * Prints one configuration on a single landscape page. PrintConfiguration divides the printable
 * area into a grid of 282 by 195 units, and Page turns grid coordinates into pixels, so the
 * positions below do not depend on the printer's resolution. The totals and stream records come
 * from the document, the order of components and services and their labels from the trees of the
 * work view. The column order found for the components is kept in componentIds and used again to
 * place each service's components under the right heading. Tables that outgrow their area are cut
 * off, with no second page.
 */
#include "configeditor/app/PrintReport.h"

#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <string>
#include <vector>

#include "common/Format.h"
#include "configeditor/ProtectionTables.h"
#include "configeditor/app/ChildFrame.h"
#include "configeditor/ui/WorkView.h"
#include "platform/MessageService.h"

namespace vyd::configeditor {

using mci::_TE_CHANNEL;
using mci::_TE_COMPONENT;
using mci::_TE_SERVICE;
using platform::SUCCEEDED;

namespace {

// An unknown type gives an empty text, so the cell stays blank instead of showing a number.
const char* AsctyName(int v) {
  switch (v) {
    case 0: return "Foregr.";
    case 1: return "Backgr.";
    case 2: return "Multich.";
    case 63: return "DAB+";
    default: return "";
  }
}

// With fidc set, types 0, 3, 60 and 61 give an empty text; the remaining names are shared.
std::string DsctyName(int v, bool fidc) {
  switch (v) {
    case 0: return fidc ? "" : "Unspecified";
    case 1: return "TMC";
    case 2: return "EWS";
    case 3: return fidc ? "" : "ITTS";
    case 4: return "Paging";
    case 60: return fidc ? "" : "MOT";
    case 61: return fidc ? "" : "No DSCTy";
    case 62: return "Prop Ext Table";
    case 63: return "Gen Ext Table";
    default: return "";
  }
}

// Breaks a text after every n characters onto further lines.
QString Broken(const std::string& text, size_t n) {
  QString t = QString::fromUtf8(text);
  QString out;
  // With n = 8 a text of 11 characters becomes lines of 8 and 3. The count is in characters of the
  // QString, not UTF-8 bytes, and n must not be 0 or the loop would never advance.
  for (qsizetype i = 0; i < t.size(); i += static_cast<qsizetype>(n)) {
    if (!out.isEmpty()) out += '\n';
    out += t.mid(i, static_cast<qsizetype>(n));
  }
  return out;
}

// Draws in grid units on a painter it only refers to, so the painter must outlive it. Pixels are
// cut to whole numbers: with 23 pixels to the unit, x = 16.5 gives 379.
class Page {
 public:
  Page(QPainter& g, int hu, int vu) : m_g(g), m_hu(hu), m_vu(vu) {}
  QRect Cell(double x, double y, double w, double h) const {
    return QRect(static_cast<int>(x * m_hu), static_cast<int>(y * m_vu), static_cast<int>(w * m_hu),
                 static_cast<int>(h * m_vu));
  }
  void Font(const char* face, int points) {
    QFont f(face);
    f.setPointSize(points);
    m_g.setFont(f);
  }
  void Text(double x, double y, double w, double h, const QString& text, int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    m_g.drawText(Cell(x, y, w, h), flags, text);
  }
  void Box(double x, double y, double w, double h) { m_g.drawRect(Cell(x, y, w, h)); }
  void Line(double x1, double y1, double x2, double y2) {
    m_g.drawLine(static_cast<int>(x1 * m_hu), static_cast<int>(y1 * m_vu), static_cast<int>(x2 * m_hu),
                 static_cast<int>(y2 * m_vu));
  }

 private:
  QPainter& m_g;
  int m_hu, m_vu;
};

}  // namespace

bool PrintConfiguration(QPrinter& printer, CChildFrame& frame) {
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  // Whole-number division keeps the grid inside the area: 6600 x 4700 pixels give hu = 23 and vu =
  // 24, using 6486 x 4680 of them.
  const int hu = area.width() / 282;
  const int vu = area.height() / 195;
  // A portrait page is refused. The page's own orientation decides: on A4 in landscape
  // (1.41 : 1) the horizontal unit can come out one less than the vertical one (the grid
  // is 1.45 : 1), which would refuse every landscape A4 page.
  if (area.width() < area.height() || hu <= 0 || vu <= 0) {
    platform::AfxMessageBox(kUseLandscape);
    return false;
  }
  CVYD_GUIDoc& doc = frame.Doc();
  CSplitter_WorkView* work = frame.GetWorkView();
  printer.setDocName(QString::fromLatin1("VYD_GUI"));
  QPainter g;
  if (!g.begin(&printer)) return false;
  g.setBackgroundMode(Qt::OpaqueMode);
  Page p(g, hu, vu);
  p.Font("Arial", 10);
  // Title and section headings.
  p.Font("Arial", 14);
  p.Text(2, 1, 200, 8, QString::fromStdString(Format("MCI Config: %s", doc.GetName().c_str())));
  p.Font("Times New Roman", 12);
  p.Text(2, 11, 100, 6, "Ensemble Configuration:");
  p.Text(230, 11, 50, 6, "FIGFiles:");
  p.Text(2, 34, 100, 6, "Komponenten:");
  p.Text(2, 118, 100, 6, "Servicekomponenten:");
  // Ensemble configuration.
  p.Font("Courier", 10);
  const char* summary[] = {"Streams", "Slots\nSTI Out", "Analog In", "STI-D In", "STI-D Out", "Services", "SC's", "CU's"};
  for (int i = 0; i < 8; ++i) {
    p.Box(2 + i * 25, 17, 25, 8);
    p.Text(2 + i * 25, 17, 25, 8, summary[i], Qt::AlignCenter);
    p.Box(2 + i * 25, 25, 25, 6);
  }
  uint32_t nserv = 0;
  uint16_t ncomp = 0, used = 0;
  if (doc.m_pServices) doc.m_pServices->get_NServ(&nserv);
  if (doc.m_pComponents) doc.m_pComponents->get_NComp(&ncomp);
  if (doc.m_pTavrin) doc.m_pTavrin->get_UsedCUs(&used);
  p.Font("Courier", 8);
  // Services, SC's and CU's are headings 5, 6 and 7 counted from 0, so the first value starts at 2
  // + 5 * 25 = 127. A counter whose interface is missing prints as 0.
  p.Text(2 + 5 * 25, 25, 25, 6, QString::number(nserv), Qt::AlignCenter);
  p.Text(2 + 6 * 25, 25, 25, 6, QString::number(ncomp), Qt::AlignCenter);
  p.Text(2 + 7 * 25, 25, 25, 6, QString::number(used), Qt::AlignCenter);
  // FIG files (the rows stay empty).
  p.Font("Courier", 10);
  p.Box(230, 17, 40, 8);
  p.Text(230, 17, 40, 8, "FIGFile-Name", Qt::AlignCenter);
  p.Box(270, 17, 10, 8);
  p.Text(270, 17, 10, 8, "C", Qt::AlignCenter);
  p.Box(230, 25, 50, 12);
  // Components by stream.
  struct Column {
    const char* title;
    double x, w;
  };
  // cell() addresses these columns by index, so a column added or moved here shifts the numbers
  // passed to it. Each x is the previous x plus its width, as in 16 + 20 = 36.
  const Column columns[] = {{"Input", 2, 14},  {"StType", 16, 20},  {"StName", 36, 30},    {"StId", 66, 10},
                            {"kbps", 76, 10},  {"PAD", 86, 10},     {"SCType", 96, 24},    {"extDSCType", 120, 20},
                            {"PA", 140, 10},   {"PT", 150, 10},     {"PL", 160, 10},       {"CA", 170, 8},
                            {"CU", 178, 10},   {"SCId", 188, 10},   {"Id", 198, 12},       {"Bemerkungen", 210, 70}};
  p.Text(2, 40, 14, 5, "Quelle");
  p.Text(16, 40, 80, 5, "Basisdefinitionen (Mavrok)", Qt::AlignCenter);
  p.Text(96, 40, 114, 5, "MCI (Vydora)", Qt::AlignCenter);
  for (const Column& c : columns) {
    p.Box(c.x, 45, c.w, 6);
    p.Text(c.x, 45, c.w, 6, c.title, Qt::AlignCenter);
  }
  p.Box(2, 40, 278, 75);
  p.Font("Courier", 8);
  const double rowHeight = 4;
  double y = 51;
  // From 51 to 115 there is room for 16 rows of 4 units, shared by stream and component rows.
  const double componentsBottom = 115;
  // Writes into the row at the current y, which is captured by reference and moves on with the
  // loops.
  auto cell = [&](int column, const QString& text) {
    const Column& c = columns[column];
    p.Text(c.x + 0.5, y, c.w - 1, rowHeight, text);
  };
  for (const auto& [stid, record] : doc.m_StreamRecords) {
    if (y + rowHeight > componentsBottom) break;
    cell(1, StreamKindName(record.kind));
    cell(2, QString::fromStdString(record.name));
    cell(3, QString::fromStdString(Format("%.3X", stid)));
    cell(4, QString::number(record.dataRate));
    y += rowHeight;
    if (!work || !doc.m_pComponents) continue;
    for (HTREEITEM item : work->m_ComponentTree.RootItems()) {
      const CTreeNode* node = work->m_ComponentTree.GetItemData(item);
      if (!node || node->GetStId() != stid) continue;
      // Leaves only the component loop; the stream loop then stops at its own test, as y has not
      // moved.
      if (y + rowHeight > componentsBottom) break;
      const auto cmpId = static_cast<uint16_t>(node->GetCompId());
      _TE_COMPONENT kind{};
      mci::_TU_COMPONENT v{};
      cell(14, QString::number(cmpId));
      // If the lookup fails, the row still shows the component's id and takes its space.
      if (SUCCEEDED(doc.m_pComponents->GetComponent(cmpId, &kind, &v))) {
        auto channel = [&](uint8_t subChId) {
          _TE_CHANNEL form{};
          mci::_TU_CHANNEL c{};
          if (!doc.m_pSubChannels || !SUCCEEDED(doc.m_pSubChannels->GetSubChannel(subChId, &form, &c))) return;
          if (form == _TE_CHANNEL::SHORT_FORM) {
            // An index past the table is held to its last row, so the lookup stays within range.
            const UepRow row = UepTableRow(std::min<size_t>(c.S.Index, kUepRows - 1));
            cell(9, "UEP");
            cell(10, QString::number(row.level));
            cell(12, QString::number(row.size));
          } else {
            cell(9, "EEP");
            // Protection 3 prints as "3A" with Option 0 and as "3B" with another one.
            cell(10, QString::fromStdString(Format(c.L.Option == 0 ? "%dA" : "%dB", c.L.Protection)));
            cell(12, QString::number(c.L.Size));
          }
        };
        auto ext = [&](int dscty, uint16_t extDscty) {
          if (dscty >= 61 && dscty <= 63) cell(7, QString::fromStdString(Format("%.4X", extDscty)));
        };
        // kind decides which member of v is read; the F case does not call channel(), so its
        // protection and CU columns stay empty.
        switch (kind) {
          case _TE_COMPONENT::A:
            channel(v.A.SubChId);
            cell(6, AsctyName(v.A.SCTy));
            if (v.A.SCCA != 0xFFFFFFFF) cell(11, "X");
            break;
          case _TE_COMPONENT::S:
            channel(v.S.SubChId);
            cell(6, QString::fromStdString(DsctyName(v.S.SCTy, false)));
            ext(v.S.SCTy, v.S.ExtDSCTy);
            if (v.S.SCCA != 0xFFFFFFFF) cell(11, "X");
            break;
          case _TE_COMPONENT::P:
            channel(v.P.SubChId);
            cell(6, QString::fromStdString(DsctyName(v.P.SCTy, false)));
            ext(v.P.SCTy, v.P.ExtDSCTy);
            cell(8, QString::fromStdString(Format("%.3X", v.P.PA)));
            cell(13, QString::fromStdString(Format("%.3X", v.P.SCId)));
            if (v.P.SCCA != 0xFFFFFFFF) cell(11, "X");
            break;
          case _TE_COMPONENT::F:
            cell(6, QString::fromStdString(DsctyName(v.F.SCTy, true)));
            if (v.F.SCTy >= 62) cell(7, QString::fromStdString(Format("%.4X", v.F.ExtDSCTy)));
            if (v.F.SCCA != 0xFFFFFFFF) cell(11, "X");
            break;
          default: break;
        }
      }
      y += rowHeight;
    }
  }
  // Services with their components.
  p.Font("Courier", 10);
  p.Text(2, 124, 46, 5, "Service/Komponenten", Qt::AlignCenter);
  const Column serviceColumns[] = {{"P/D", 2, 6}, {"SId", 8, 12}, {"Loc", 20, 6}, {"CA", 26, 6}, {"Label", 32, 16}};
  for (const Column& c : serviceColumns) {
    p.Box(c.x, 129, c.w, 8);
    p.Text(c.x, 129, c.w, 8, c.title, Qt::AlignCenter);
  }
  // Component columns share the 234 units right of the service columns: each is about 21.27 wide
  // and the third starts near 90.55.
  const double width = 234.0 / 11;
  std::vector<int> componentIds;
  if (work) {
    p.Font("Courier", 6);
    int i = 0;
    for (HTREEITEM item : work->m_ComponentTree.RootItems()) {
      const CTreeNode* node = work->m_ComponentTree.GetItemData(item);
      const int id = node ? node->GetCompId() : -1;
      // Pushed for items without a node (as -1) and for columns that no longer fit, too, so that
      // an index here always equals the column number.
      componentIds.push_back(id);
      const double x = 48 + i * width;
      ++i;
      if (x + width > 282) continue;
      p.Box(x, 124, width, 13);
      const std::string text = work->m_ComponentTree.GetItemText(item).substr(0, 12);
      p.Text(x, 124, width, 13, QString::fromStdString(Format("%d\n%.12s", id, text.c_str())), Qt::AlignCenter);
    }
  }
  p.Font("Courier", 8);
  y = 137;
  // Eight rows of 7 units fit between 137 and 195; further services are left out.
  const double serviceRow = 7;
  if (work && doc.m_pServices) {
    for (HTREEITEM item : work->m_ServiceTree.RootItems()) {
      if (y + serviceRow > 195) break;
      const CTreeNode* node = work->m_ServiceTree.GetItemData(item);
      if (!node) continue;
      const auto sid = static_cast<uint32_t>(node->GetSId());
      _TE_SERVICE type{};
      mci::_TU_SERVICE value{};
      const bool known = SUCCEEDED(doc.m_pServices->GetService(sid, &type, &value));
      // If the service cannot be read, the size of its SId decides: 0x1234 counts as programme,
      // 0xE0001234 as data.
      const bool data = known ? type == _TE_SERVICE::DATA : sid > 0xFFFF;
      p.Text(2, y, 6, serviceRow, data ? "D" : "P", Qt::AlignCenter);
      if (data) {
        // The eight digits go on two lines, for example E000 above 1234.
        const std::string s = Format("%.8X", sid);
        p.Text(8, y, 12, serviceRow, QString::fromStdString(s.substr(0, 4) + "\n" + s.substr(4)), Qt::AlignCenter);
      } else {
        p.Text(8, y, 12, serviceRow, QString::fromStdString(Format("%.4X", sid)), Qt::AlignCenter);
      }
      if (known && value.P.Local) p.Text(20, y, 6, serviceRow, "X", Qt::AlignCenter);
      // CAId 0 is "None": only a service with conditional access is marked.
      if (known && value.P.CAId != 0 && value.P.CAId != 255) p.Text(26, y, 6, serviceRow, "X", Qt::AlignCenter);
      p.Text(32, y, 16, serviceRow, Broken(work->m_ServiceTree.GetItemText(item), 8));
      for (HTREEITEM child : work->m_ServiceTree.Children(item)) {
        const CTreeNode* sc = work->m_ServiceTree.GetItemData(child);
        if (!sc) continue;
        // The loop goes on after a match, so an id found twice in componentIds gets its text in
        // both columns.
        for (size_t i = 0; i < componentIds.size(); ++i) {
          if (componentIds[i] != sc->GetCompId()) continue;
          const double x = 48 + static_cast<double>(i) * width;
          // Columns further right cannot fit either, so the search ends here.
          if (x + width > 282) break;
          // Without a tree item for the component, only the SCIdS digit is printed.
          const CTreeNode* comp = work->m_ComponentTree.FindComponent(sc->GetCompId());
          const std::string text = comp ? work->m_ComponentTree.GetItemText(comp->m_hItem) : std::string();
          p.Text(x, y, width, serviceRow,
                 QString::fromStdString(Format("%.1X ", sc->GetSCIdS())) + Broken(text, 8), Qt::AlignLeft | Qt::AlignTop);
        }
      }
      p.Line(2, y + serviceRow, 280, y + serviceRow);
      y += serviceRow;
    }
  }
  p.Line(2, 137, 280, 137);
  g.end();
  return true;
}

void OnViewPrint(CChildFrame& frame) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, &frame);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  // A selection or page range would mean nothing for a one-page report, so the dialog does not
  // offer them; a rejected dialog prints nothing.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintConfiguration(printer, frame);
}

}  // namespace vyd::configeditor
