// The print kit printing to PDF files, read back with poppler's pdfinfo and pdftotext:
// pages of several units numbered on across them, a new page for a line that does not fit
// above the footer, and nothing printed for a cancelled dialog or a run without pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPrinter>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/Files.h"
#include "common/Format.h"
#include "platform/Folders.h"
#include "platform/testing/PdfTools.h"
#include "platform/ui/PrintKit.h"
#include "platform/ui/WaitCursor.h"

namespace vyd::platform {
namespace {

namespace fs = std::filesystem;
using vyd::testing::RunTool;

// A unit of numbered lines "<name> line <n>", with a footer "<name> page <n>".
class CNumberedUnit : public GPrintUnit {
 public:
  CNumberedUnit(GPrintJob& job, std::string name, int lines, double linePoints)
      : GPrintUnit(job), name_(std::move(name)), lines_(lines), linePoints_(linePoints) {}

  // Sets fonts, metrics and columns before the first StartLine, since that call may already begin
  // a page and with it call PrintHeader. StartLine also moves to a new page when the line does not
  // fit.
  void Print() override {
    bodyFont = PrintFont("Arial", linePoints_, QFont::Normal, QFont::SansSerif);
    headingFont = PrintFont("Arial", 9, QFont::Bold, QFont::SansSerif);
    footerFont = PrintFont("Garamond", 9, QFont::Normal, QFont::Serif);
    metrics.line = LineHeightOf(bodyFont);
    // Two footer lines below and one header line above; the test that works out the lines per page
    // subtracts the same amounts.
    metrics.footer = 2 * LineHeightOf(footerFont);
    metrics.header = LineHeightOf(footerFont);
    metrics.indent = 250;
    AddColumn("Number", 1);
    AddColumn("Text", 3);
    for (int i = 0; i < lines_; ++i) {
      // When no line can be started the unit stops at once, without EndPrint.
      if (!StartLine()) return;
      PrintCol(0, std::to_string(i));
      PrintCol(1, name_ + " line " + std::to_string(i));
    }
    EndPrint();
  }

 protected:
  void PrintHeader() override { PrintBand(HeaderArea(), footerFont, name_ + " header", "", ""); }
  void PrintFooter() override {
    // The number is asked of the job, not counted in the unit, so it runs on from one unit to the
    // next.
    PrintBand(FooterArea(), footerFont, "", "", name_ + Format(" page %d", Job().PageNumber()));
  }

 private:
  std::string name_;
  int lines_;
  double linePoints_;
};

class CTwoUnitJob : public GPrintJob {
 public:
  int first = 0, second = 0;
  double points = 9;
  // -1 stands for no override cursor, here and in the fixture's cursorInDialog_.
  int cursorInBody = -1;

 protected:
  // Prints the units one after the other on the same job. A unit with no lines is not even
  // created, so a job with both counts at 0 begins no page.
  void OnPrint() override {
    cursorInBody = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
    if (first > 0) {
      CNumberedUnit a(*this, "alpha", first, points);
      a.Print();
    }
    if (second > 0) {
      CNumberedUnit b(*this, "beta", second, points);
      b.Print();
    }
  }
};

class PrintKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static.
    static int argc = 1;
    static char name[] = "platform_print_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  void SetUp() override {
    pdf_ = StationFolder() / "kit.pdf";
    // Removes the file of an earlier test, so that a PDF found later comes from this run.
    fs::remove(pdf_);
    // Takes the place of the print dialog: it directs the printer to an A5 PDF and returns
    // confirm_ as the user's choice. pdf_ and confirm_ are read when the dialog would open, so a
    // test may still change them after SetUp.
    SetPrintDialogRunner([this](QPrinter& printer, QWidget*) {
      cursorInDialog_ = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf_.string()));
      printer.setPageSize(QPageSize(QPageSize::A5));
      return confirm_;
    });
  }
  // The runner holds a pointer to this fixture and must not outlive it.
  void TearDown() override { SetPrintDialogRunner(nullptr); }

  // Turns the PDF into text and cuts it into pages. If the tool fails the list is empty, which the
  // callers' page counts then report.
  std::vector<std::string> Pages() {
    const fs::path text = pdf_.string() + ".txt";
    if (!RunTool("pdftotext", {"-layout", pdf_.string(), text.string()})) return {};
    std::vector<std::string> pages;
    const std::string all = ReadWholeFile(text).value_or("");
    size_t start = 0;
    // pdftotext ends each page with a form feed, so "one\ftwo\f" gives two pages, and text after
    // the last form feed is not counted.
    for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
      pages.push_back(all.substr(start, ff - start));
    return pages;
  }

  fs::path pdf_;
  bool confirm_ = true;
  int cursorInDialog_ = -1;
};

TEST_F(PrintKit, UnitsFollowEachOtherAndThePagesAreNumberedAcrossThem) {
  CTwoUnitJob job;
  job.first = 100;
  job.second = 30;
  {
    // The block ends the wait cursor before the check that no override cursor remains.
    WaitCursor wait;
    EXPECT_EQ(job.Print(), PrintResult::Printed);
  }
  // The dialog must show an arrow although the caller set a wait cursor, and the body must get the
  // wait cursor back.
  EXPECT_EQ(cursorInDialog_, Qt::ArrowCursor);
  EXPECT_EQ(job.cursorInBody, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::vector<std::string> pages = Pages();
  ASSERT_GE(pages.size(), 3u);
  int alpha = 0, beta = 0, number = 0;
  bool betaBegun = false;
  const std::regex line(R"((alpha|beta) line (\d+))");
  for (const std::string& page : pages) {
    ++number;
    SCOPED_TRACE("page " + std::to_string(number));
    // each page is one unit's: its header, its headings, its footer with the page number
    const bool isBeta = page.find("beta header") != std::string::npos;
    EXPECT_NE(page.find(isBeta ? "beta page " + std::to_string(number) : "alpha page " + std::to_string(number)),
              std::string::npos);
    EXPECT_NE(page.find("Number"), std::string::npos);
    EXPECT_EQ(page.find(isBeta ? "alpha" : "beta"), std::string::npos);
    if (isBeta) betaBegun = true;
    // Once a beta page was seen betaBegun stays true, so a later alpha page makes the two differ.
    EXPECT_EQ(isBeta, betaBegun);  // beta's pages come after alpha's
    for (auto it = std::sregex_iterator(page.begin(), page.end(), line); it != std::sregex_iterator(); ++it) {
      // A reference to the unit's own counter. Each line must carry exactly the next number, so a
      // line lost or printed twice at a page break fails here.
      int& next = (*it)[1] == "alpha" ? alpha : beta;
      EXPECT_EQ(std::stoi((*it)[2]), next);
      ++next;
    }
  }
  EXPECT_EQ(alpha, 100);
  EXPECT_EQ(beta, 30);
  EXPECT_EQ(job.PageNumber(), static_cast<int>(pages.size()));
}

TEST_F(PrintKit, ALineThatDoesNotFitAboveTheFooterBeginsANewPage) {
  // the number of lines on a page follows from the page and the metrics
  CTwoUnitJob probe;
  // Printed only to get a printer and a drawing area set up as in the real cases below.
  probe.first = 1;
  ASSERT_EQ(probe.Print(), PrintResult::Printed);
  const QRect area = probe.DrawingArea();
  const int line = QFontMetrics(GPrintUnit::PrintFont("Arial", 9, QFont::Normal, QFont::SansSerif), &probe.Printer()).height();
  const QFont footer = GPrintUnit::PrintFont("Garamond", 9, QFont::Normal, QFont::Serif);
  const int footerLine = QFontMetrics(footer, &probe.Printer()).height();
  const int heading = QFontMetrics(GPrintUnit::PrintFont("Arial", 9, QFont::Bold, QFont::SansSerif), &probe.Printer()).height();
  // The width of a pen stroke in device units: 4 at a resolution of 600, and at least 1 where the
  // division would give 0.
  const int pen = std::max(1, probe.Resolution() / 150);
  // Takes off two footer lines, one header line, the column headings and the pen width; the
  // division drops a partly fitting line. With a height of 1000, footer lines of 20, a heading of
  // 22, a pen of 4 and lines of 20, 914 / 20 gives 45.
  const int perPage = (area.height() - 2 * footerLine - footerLine - heading - pen) / line;
  // A tiny or negative result would make the cases below meaningless.
  ASSERT_GT(perPage, 5);

  // Tests both sides of each page break: with 45 lines to a page, 45 lines need one page, 46 and
  // 90 need two, and 91 need three.
  struct Case {
    int lines;
    size_t pages;
  } cases[] = {{perPage, 1}, {perPage + 1, 2}, {2 * perPage, 2}, {2 * perPage + 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    CTwoUnitJob job;
    job.first = c.lines;
    ASSERT_EQ(job.Print(), PrintResult::Printed);
    EXPECT_EQ(Pages().size(), c.pages);
  }
}

TEST_F(PrintKit, ACancelledDialogOrARunWithoutPagesPrintsNothing) {
  CTwoUnitJob job;
  job.first = 10;
  confirm_ = false;
  EXPECT_EQ(job.Print(), PrintResult::Cancelled);
  EXPECT_FALSE(fs::exists(pdf_));
  confirm_ = true;
  CTwoUnitJob empty;  // no unit begins a page
  // A run without pages is no failure, yet it leaves no file and the page number stays at 0.
  EXPECT_EQ(empty.Print(), PrintResult::Printed);
  EXPECT_FALSE(fs::exists(pdf_));
  EXPECT_EQ(empty.PageNumber(), 0);
}

TEST_F(PrintKit, AFileThatCannotBeWrittenFailsTheRun) {
  // The folder in between does not exist, so the PDF cannot be opened for writing.
  pdf_ = StationFolder() / "missing folder" / "kit.pdf";
  CTwoUnitJob job;
  job.first = 10;
  EXPECT_EQ(job.Print(), PrintResult::Failed);
  EXPECT_TRUE(job.Failed());
}

TEST_F(PrintKit, FacesTheSystemLacksBecomeTheNearestOfTheirKind) {
  const QFont garamond = GPrintUnit::PrintFont("Garamond", 11, QFont::Normal, QFont::Serif);
  const QFont arial = GPrintUnit::PrintFont("Arial", 9, QFont::Bold, QFont::SansSerif);
  EXPECT_DOUBLE_EQ(garamond.pointSizeF(), 11);
  EXPECT_EQ(arial.weight(), QFont::Bold);
  // QFontInfo tells which font is really used, while QFont only repeats what was asked for.
  EXPECT_FALSE(QFontInfo(garamond).family().isEmpty());
  // The serif and sans-serif hints must lead to different families even if neither named face is
  // installed.
  EXPECT_NE(QFontInfo(garamond).family(), QFontInfo(arial).family());
}

}  // namespace
}  // namespace vyd::platform
