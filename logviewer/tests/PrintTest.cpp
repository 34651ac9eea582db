// Printing the list to a PDF file through the dialog's "Print", read back with poppler's
// pdfinfo and pdftotext. The build folder keeps logviewer_print.pdf (200 rows) and its
// page 1 as logviewer_print_page1.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "common/Files.h"
#include "logviewer/LogListPrintJob.h"
#include "platform/testing/PdfTools.h"
#include "logviewer/tests/ViewerFixture.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/GPrintJob.h"

namespace vyd::logviewer::testing {
namespace {

namespace driver = platform::driver;
using vyd::testing::RunTool;

// 200 entries of all categories, some seconds repeated.
std::vector<std::string> PrintLog() {
  const char* kinds[] = {"INF MK       ", "TL  VYD >ZUDE", "TL  ZUDE> VYD", "ERR ZUDE> VYD", "ALM MK       ",
                         "MCI MK       "};
  std::vector<std::string> log;
  for (int i = 0; i < 200; ++i) {
    const int second = 36000 + i / 2;  // two entries a second
    char line[120];
    std::snprintf(line, sizeof line, "%02d:%02d:%02d:000 %s row%03d of the printed log", second / 3600,
                  second / 60 % 60, second % 60, kinds[i % 6], i);
    log.push_back(line);
  }
  return log;
}

struct Word {
  int page;
  double yMin;
  double yMax;
  std::string text;
};

// The words of pdftotext -bbox, with their pages and heights.
std::vector<Word> Words(const std::string& html) {
  std::vector<Word> words;
  int page = 0;
  const std::regex tag(R"re(<page |<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    if ((*it)[0].str() == "<page ") {
      ++page;
      continue;
    }
    words.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
  }
  return words;
}

class Printing : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // the first test's file is logviewer_print.pdf; the others have their test's name
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pdf_ = fs::path(std::getenv("VYD_BUILD_DIR")) /
           (test == "TheListPrintsWithHeaderFooterAndPageNumbers" ? "logviewer_print.pdf" : "logviewer_print_" + test + ".pdf");
    fs::remove(pdf_);
    // the operator's choice in the print dialog: A4, to a PDF file
    platform::SetPrintDialogRunner([this](QPrinter& printer, QWidget*) {
      ++dialogs_;
      cursorInDialog_ = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(outputFile_.empty() ? pdf_.string() : outputFile_));
      printer.setPageSize(QPageSize(QPageSize::A4));
      return confirm_;
    });
  }
  void TearDown() override {
    platform::SetPrintDialogRunner(nullptr);
    QLocale::setDefault(QLocale::system());
    ViewerFixture::TearDown();
  }

  // The pages' texts.
  std::vector<std::string> Pages() {
    const fs::path text = pdf_.string() + ".txt";
    if (!RunTool("pdftotext", {"-layout", pdf_.string(), text.string()})) return {};
    std::vector<std::string> pages;
    std::string all = ReadWholeFile(text).value_or("");
    size_t start = 0;
    for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
      pages.push_back(all.substr(start, ff - start));
    return pages;
  }
  int PdfPageCount() {
    const std::optional<std::string> info = RunTool("pdfinfo", {pdf_.string()});
    std::smatch m;
    if (!info || !std::regex_search(*info, m, std::regex(R"(Pages:\s+(\d+))"))) return -1;
    return std::stoi(m[1]);
  }

  fs::path pdf_;
  std::string outputFile_;
  bool confirm_ = true;
  int dialogs_ = 0;
  int cursorInDialog_ = -2;
};

TEST_F(Printing, TheListPrintsWithHeaderFooterAndPageNumbers) {
  WriteLog("Logfiles/11_03_03.txt", PrintLog());
  Open();
  ASSERT_EQ(Rows(), 200);
  CLogListPrintJob counted(List());
  EXPECT_EQ(counted.ColumnCount(), 4);

  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_PRINT));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(cursorInDialog_, Qt::ArrowCursor);              // the operator answers the dialog
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);     // the wait cursor is gone
  ASSERT_TRUE(fs::exists(pdf_));

  // A4 at 1200 dpi: 9 pt rows under a header of two 11 pt lines, headings and a footer of
  // two 9 pt lines give 73 rows a page
  EXPECT_EQ(PdfPageCount(), 3);
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  int next = 0;  // every row once, in order, across the pages
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::string& page = pages[p];
    EXPECT_NE(page.find("03/03/2011 10:00:00"), std::string::npos) << page;
    EXPECT_NE(page.find("Page " + std::to_string(p + 1)), std::string::npos);
    EXPECT_EQ(page.find("Page " + std::to_string(p + 2)), std::string::npos);
    for (const char* heading : {"Time", "Type", "Direction", "Message"}) EXPECT_NE(page.find(heading), std::string::npos);
    const std::regex row(R"(row(\d{3}))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row);
         it != std::sregex_iterator(); ++it) {
      EXPECT_EQ(std::stoi((*it)[1]), next);
      ++next;
    }
  }
  EXPECT_EQ(next, 200);
  // the time shows on the first row of each second only
  EXPECT_NE(pages[0].find("10:00:00"), std::string::npos);
  EXPECT_EQ(std::regex_search(pages[0], std::regex(R"(10:00:01 +TL +ZUDE> VYD +row002)")), true);
  EXPECT_EQ(std::regex_search(pages[0], std::regex(R"(\n +ERR +ZUDE> VYD +row003)")), true);

  // no row stands in the footer: every word of a page lies above its "Page" line
  const fs::path html = pdf_.string() + ".html";
  ASSERT_TRUE(RunTool("pdftotext", {"-bbox", pdf_.string(), html.string()}));
  const std::vector<Word> words = Words(ReadWholeFile(html).value_or(""));
  ASSERT_FALSE(words.empty());
  for (int p = 1; p <= 3; ++p) {
    auto footer = std::find_if(words.begin(), words.end(), [p](const Word& w) { return w.page == p && w.text == "Page"; });
    ASSERT_NE(footer, words.end());
    for (const Word& w : words) {
      if (w.page == p && w.text.rfind("row", 0) == 0) {
        EXPECT_LT(w.yMax, footer->yMin) << w.text;
      }
    }
  }

  // a picture of page 1
  const fs::path png = fs::path(std::getenv("VYD_BUILD_DIR")) / "logviewer_print_page1";
  ASSERT_TRUE(RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf_.string(), png.string()}));
  EXPECT_TRUE(fs::exists(png.string() + ".png"));
}

TEST_F(Printing, ColumnsThatDoNotFitFormGroupsAndThePagesCountOnAcrossThem) {
  WriteLog("Logfiles/11_03_03.txt", PrintLog());
  Open();
  // the operator widened Direction beyond the page's budget: Type and Direction form one
  // group, Message another, each with the Time column in front
  List()->setColumnWidth(2, 2600);
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_PRINT));
  EXPECT_EQ(PdfPageCount(), 6);
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 6u);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const bool first = p < 3;
    EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1)), std::string::npos);
    EXPECT_NE(pages[p].find("Time"), std::string::npos);
    EXPECT_EQ(pages[p].find("Direction") != std::string::npos, first);
    EXPECT_EQ(pages[p].find("Message") != std::string::npos, !first);
    EXPECT_EQ(pages[p].find("of the printed log") != std::string::npos, !first);
  }
}

TEST_F(Printing, ACancelledDialogPrintsNothing) {
  WriteLog("Logfiles/11_03_03.txt", PrintLog());
  Open();
  confirm_ = false;
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_PRINT));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_FALSE(fs::exists(pdf_));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Printing, AFileThatCannotBeWrittenFailsAndLeavesNoWaitCursor) {
  WriteLog("Logfiles/11_03_03.txt", PrintLog());
  Open();
  outputFile_ = (station_ / "no such folder" / "x.pdf").string();
  CLogListPrintJob job(List());
  EXPECT_EQ(job.Print(dialog_.get()), platform::PrintResult::Failed);
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_PRINT));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialog_->IsRunning());
}

TEST_F(Printing, AnEmptyListPrintsItsHeadingsOnOnePage) {
  Open();
  ASSERT_EQ(Rows(), 0);
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_PRINT));
  EXPECT_EQ(PdfPageCount(), 1);
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Direction"), std::string::npos);
  EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
}

}  // namespace
}  // namespace vyd::logviewer::testing
