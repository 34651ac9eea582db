// The lines of a log file as the viewer reads, cuts and filters them, without windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logviewer/ColumnGroups.h"
#include "logviewer/DayLogFile.h"
#include "logviewer/FilterEntries.h"
#include "logviewer/LogLine.h"
#include "logviewer/LogList.h"
#include "platform/AppProfile.h"
#include "platform/Folders.h"

namespace vyd::logviewer {
namespace {

namespace fs = std::filesystem;

// Joins the four columns with bars, so a column that the line is too short for still shows as an
// empty place; "|||" means that none was cut.
std::string Columns(const CLogLine& line) {
  std::string out;
  for (int n = 0; n < kLogColumnCount; ++n) {
    if (n) out += '|';
    out += line.GetColumn(n);
  }
  return out;
}

// Counted from 0, Type begins at offset 13, Direction at 17 and Message at 27. In the case with X
// at offset 26 the line is 27 long: X is the last character of Direction, and Message stays empty.
TEST(LogLine, ColumnsAreCutAtTheirPlacesAndNeedTheirMinimumLength) {
  struct Case {
    const char* line;
    const char* columns;  // Time|Type|Direction|Message
  } cases[] = {
      {"12:00:01:000 INF MK        Program started", "12:00:01|INF|MK|Program started"},
      {"12:00:02:000 TL  VYD >ZUDE CONNECT ZUDE 0001", "12:00:02|TL|VYD >ZUDE|CONNECT ZUDE 0001"},
      {"12:00:03:000 TL  ZUDE> VYD RCONFIG", "12:00:03|TL|ZUDE> VYD|RCONFIG"},
      {"12:00:04:000 inf MK        lower-case type", "12:00:04|inf|MK|lower-case type"},
      {"12:00:05:000 ERR MK        trailing blanks   \t", "12:00:05|ERR|MK|trailing blanks"},
      {"12:00:06:000 MCI MK           leading blanks", "12:00:06|MCI|MK|leading blanks"},
      {"12:00:07:000 ALM MK        \xC4nderung \xFC" "ber Alarm", "12:00:07|ALM|MK|\xC4nderung \xFC" "ber Alarm"},
      // the minimum lengths: 13 for Time, 18 for Type, 27 for Direction, 28 for Message
      {"12:00:01:000", "|||"},
      {"12:00:01:000X", "12:00:01|||"},
      {"12:00:01:000 INFX", "12:00:01|||"},
      {"12:00:01:000 INF M", "12:00:01|INF||"},
      {"12:00:01:000 INF MK      X", "12:00:01|INF||"},
      {"12:00:01:000 INF MK       X", "12:00:01|INF|MK       X|"},
      {"12:00:01:000 INF MK        X", "12:00:01|INF|MK|X"},
      // a short line whose blanks were trimmed off is as short as what is left
      {"12:00:01:000 INF MK                ", "12:00:01|INF||"},
      {"x", "|||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogLineStore store;
    // The text goes through Assign rather than straight into a CLogLine, because the trimming of
    // trailing blanks comes before the length checks. "12:00:01:000 INF MK" has 19 characters
    // left: enough for Type (18), too few for Direction (27).
    store.Assign(c.line);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(Columns(store[0]), c.columns);
  }
  // This line is long enough for all four columns, so the empty text comes from the column number
  // alone: outside 0 to 3 nothing is cut.
  EXPECT_EQ(CLogLine("12:00:01:000 INF MK        x").GetColumn(4), "");
  EXPECT_EQ(CLogLine("12:00:01:000 INF MK        x").GetColumn(-1), "");
}

// An LF ends a line and takes a CR right before it along. Blanks are cut at the end of a line
// only, and a line that is empty after that is not stored, so indexes in the store count the lines
// kept and not those of the file.
TEST(LogLine, LinesEndAtCrLfOrLfAndEmptyOrBlankLinesAreSkipped) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"the logger's own layout: an empty first line, no end after the last",
       "\r\n10:00:00:000 INF MK        one\r\n10:00:01:000 INF MK        two",
       {"10:00:00:000 INF MK        one", "10:00:01:000 INF MK        two"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"CR LF, then a final end", "a\r\nb\r\n", {"a", "b"}},
      {"empty lines and lines of blanks", "\n\r\n   \r\n\t \nx  \r\n \r\n", {"x"}},
      {"a lone CR stays inside its line", "a\rb\r\nc", {"a\rb", "c"}},
      {"blanks before a line stay", "  a\r\n", {"  a"}},
      {"nothing", "", {}},
      {"only an end", "\r\n", {}},
      {"a last line being written", "a\r\nb  ", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogLineStore store;
    store.Assign(c.content);
    std::vector<std::string> lines;
    for (size_t i = 0; i < store.size(); ++i) lines.emplace_back(store[i].Text());
    EXPECT_EQ(lines, c.lines);
  }
}

// The log of the filter cases: repeated times, a filtered-out line inside a run, an empty
// and a blank line, a lower-case type, and a last line without its end.
const char* kFilterLog =
    "\r\n"
    "10:14:59:000 INF MK        a\r\n"
    "10:15:00:000 INF MK        b\r\n"
    "10:15:00:000 ALM MK        c\r\n"
    "\r\n"
    "     \r\n"
    "10:15:00:000 TL  VYD >ZUDE d\r\n"
    "10:15:00:000 inf MK        e\r\n"
    "10:15:01:000 MCI MK        f\r\n"
    "short\r\n"
    "10:15:02:000 ERR ZUDE> VYD g";

// Puts each row in brackets, so a blanked time shows as "[|ALM|MK|c]" and a list without rows
// gives an empty string.
std::string Rows(const LogList& list) {
  std::string out;
  for (size_t r = 0; r < list.RowCount(); ++r) {
    if (r) out += ' ';
    out += "[";
    for (int c = 0; c < kLogColumnCount; ++c) {
      if (c) out += '|';
      out += list.Cell(r, c);
    }
    out += "]";
  }
  return out;
}

// Categories match the Type column without regard to case, so "inf" lists INF lines too. The line
// "short" has no Type and appears in none of the cases. Whether a time is blanked depends on the
// rows listed before it, not on the lines before it in the file.
TEST(LogList, SelectedCategoriesAreListedAndARepeatedTimeShowsOnce) {
  struct Case {
    std::vector<std::string> categories;
    const char* rows;
  } cases[] = {
      {{"INF", "TL", "ERR", "ALM", "MCI"},
       "[10:14:59|INF|MK|a] [10:15:00|INF|MK|b] [|ALM|MK|c] [|TL|VYD >ZUDE|d] [|inf|MK|e] [10:15:01|MCI|MK|f] "
       "[10:15:02|ERR|ZUDE> VYD|g]"},
      // c is filtered out between b and d: the run of 10:15:00 goes on
      {{"INF", "TL"}, "[10:14:59|INF|MK|a] [10:15:00|INF|MK|b] [|TL|VYD >ZUDE|d] [|inf|MK|e]"},
      // the first listed line of a run shows the time, whichever line it is
      {{"TL", "MCI"}, "[10:15:00|TL|VYD >ZUDE|d] [10:15:01|MCI|MK|f]"},
      {{"ALM", "ERR"}, "[10:15:00|ALM|MK|c] [10:15:02|ERR|ZUDE> VYD|g]"},
      {{"inf"}, "[10:14:59|INF|MK|a] [10:15:00|INF|MK|b] [|inf|MK|e]"},
      {{}, ""},
      {{"XYZ"}, ""},
  };
  LogLineStore store;
  store.Assign(kFilterLog);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.categories));
    LogList list;
    // The one store serves all cases, while each case fills a fresh list from it; filtering must
    // therefore leave the stored lines as they are.
    list.Fill(store, c.categories);
    EXPECT_EQ(Rows(list), c.rows);
  }
}

TEST(LogList, ARowKeepsItsLineAndItsOwnTime) {
  LogLineStore store;
  store.Assign(kFilterLog);
  LogList list;
  // The rows are now a, b, d and e; row 3 is e, whose time 10:15:00 is already shown by b in row
  // 1.
  list.Fill(store, {"INF", "TL"});
  ASSERT_EQ(list.RowCount(), 4u);
  EXPECT_EQ(list.Cell(3, kTimeColumn), "");
  // LineTime gives the time of the line itself, where the cell is blank because the time repeats.
  EXPECT_EQ(list.LineTime(3), "10:15:00");
  EXPECT_EQ(list.Line(3).GetColumn(kMessageColumn), "e");
  // The index counts lines in the store, including those filtered out: a is 0, b 1, c 2, d 3 and e
  // 4.
  EXPECT_EQ(list.LineIndex(3), 4u);  // the fifth non-empty line of the file
}

// The row found depends on the filter, since only listed rows are searched. With INF and ERR the
// rows are a, b, e and g, so 10:15:02 gives row 3; with INF alone the last row is e at 10:15:00,
// and 10:15:01 finds nothing.
TEST(LogList, TheTargetIsTheFirstRowAtOrAfterItsSecond) {
  struct Case {
    std::vector<std::string> categories;
    const char* target;
    int row;  // -1: none
  } cases[] = {
      {{"INF", "TL", "ERR", "ALM", "MCI"}, "10:15:00", 1},
      {{"TL", "ERR", "ALM", "MCI"}, "10:15:00", 0},  // c, the first of the run now
      {{"INF", "MCI"}, "10:15:00", 1},
      {{"MCI", "ERR"}, "10:15:00", 0},               // f at 10:15:01 is after it
      {{"INF"}, "10:15:01", -1},                     // nothing that late
      {{"INF", "ERR"}, "10:15:02", 3},
      {{"INF"}, "10:14:58", 0},
      {{"INF"}, "garbage", 0},                       // an unreadable target counts as 0
      {{"INF"}, "", 0},
  };
  LogLineStore store;
  store.Assign(kFilterLog);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " in " + ::testing::PrintToString(c.categories));
    LogList list;
    list.Fill(store, c.categories);
    const std::optional<size_t> row = list.FindTarget(c.target);
    // No row becomes -1, which no real row can equal, so the expected values fit in a plain int.
    EXPECT_EQ(row ? static_cast<int>(*row) : -1, c.row);
  }
}

// The texts are compared as well as the numbers: "xx:yy:zz" finds row 0 because it is the same
// text. For 09:00:00 that row is passed over, and the readable 10:00:00 in row 1 is the first at
// or after it.
TEST(LogList, ARowWhoseTimeDoesNotReadIsTheTargetOnlyWhenItEqualsTheTarget) {
  LogLineStore store;
  store.Assign(
      "xx:yy:zz:000 INF MK        unreadable\r\n"
      "10:00:00:000 INF MK        readable\r\n");
  LogList list;
  list.Fill(store, {"INF"});
  EXPECT_EQ(list.FindTarget("xx:yy:zz"), std::optional<size_t>(0));
  EXPECT_EQ(list.FindTarget("09:00:00"), std::optional<size_t>(1));
}

// sscanf itself supplies the expected results. Blanks are allowed before a number but not before a
// colon, so " 10: 15: 0" reads and "10 :15:00" does not; signs are accepted, and text after the
// third number is ignored, as in "10:15:00x".
TEST(LogList, TimesAreReadAsTheCLibraryReadsThreeNumbers) {
  const char* texts[] = {"10:15:00", " 10: 15: 0", "10:15", "", "10 :15:00", "-1:2:3", "+1:+2:-3",
                         "10:15:00x", "a:b:c", "1::2", "1:2:", "007:08:09", "\t1:\n2:3"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    int h = -99, m = -99, s = -99;
    int ch = -99, cm = -99, cs = -99;
    const bool read = ParseTimeText(text, h, m, s);
    const bool expected = std::sscanf(text, "%d:%d:%d", &ch, &cm, &cs) == 3;
    EXPECT_EQ(read, expected);
    // The numbers are compared only after a full read, because sscanf stores what it read before
    // it failed: "10:15" sets the hour and the minute and leaves the second at -99.
    if (expected) {
      EXPECT_EQ(h, ch);
      EXPECT_EQ(m, cm);
      EXPECT_EQ(s, cs);
    }
  }
}

// The value name and the category differ for the second entry: the settings use "TL " with its
// blank, while the filter compares "TL" without it. Mixing them up would miss the stored value or
// list no TL lines.
TEST(FilterEntries, EachEntryGivesItsValueNameAndCategory) {
  struct Case {
    const char* valueName;
    const char* category;
  } cases[kFilterEntryCount] = {{"INF", "INF"}, {"TL ", "TL"}, {"ERR", "ERR"}, {"ALM", "ALM"}, {"MCI", "MCI"}};
  for (int i = 0; i < kFilterEntryCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FilterValueName(kFilterEntries[i]), cases[i].valueName);
    EXPECT_EQ(FilterCategory(kFilterEntries[i]), cases[i].category);
  }
  EXPECT_EQ(kFilterEntries[3], "ALM\t: SMUX Alarms ");
  // The flags stand in the order of kFilterEntries, and so do the categories returned.
  EXPECT_EQ(SelectedCategories({true, true, false, false, true}), (std::vector<std::string>{"INF", "TL", "MCI"}));
}

TEST(FilterEntries, TheSelectionIsKeptPerEntryAndAMissingValueCountsAsSelected) {
  platform::AppProfile settings("Lanthe");
  // Needs settings without stored filter values, which is why the test deletes the section at its
  // end.
  EXPECT_EQ(ReadFilterSelection(settings), (std::array<bool, kFilterEntryCount>{true, true, true, true, true}));
  WriteFilterSelection(settings, {false, false, true, false, true});
  // Read through a second AppProfile, so the selection has to be found by the program's name and
  // not in the object that wrote it.
  EXPECT_EQ(ReadFilterSelection(platform::AppProfile("Lanthe")),
            (std::array<bool, kFilterEntryCount>{false, false, true, false, true}));
  // The default of 9 is never written here, so a result of 0 or 1 shows that the value was found
  // under exactly this name.
  EXPECT_EQ(settings.GetProfileInt("Filter", "TL ", 9), 0);
  EXPECT_EQ(settings.GetProfileInt("Filter", "MCI", 9), 1);
  // a value of another program or of a hand: any number but 0 selects; a missing one too
  ASSERT_TRUE(settings.WriteProfileInt("Filter", "INF", 7));
  // Writing nullopt removes the value. ALM was stored as not selected before and reads as selected
  // again, while TL keeps its stored 0.
  ASSERT_TRUE(settings.WriteProfileString("Filter", "ALM", std::nullopt));
  EXPECT_EQ(ReadFilterSelection(settings), (std::array<bool, kFilterEntryCount>{true, false, true, true, true}));
  settings.DeleteSection("Filter");
}

TEST(DayLogFile, TheThreeNamesOfADayInTheirOrder) {
  const fs::path station = platform::StationFolder();
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 3 March 2011.
  day.tm_year = 111;
  day.tm_mon = 2;
  day.tm_mday = 3;
  EXPECT_EQ(FormatDay(day, "%y_%m_%d"), "11_03_03");
  EXPECT_EQ(FormatDay(day, "%d%m%y"), "030311");
  // None of the files has to exist: the candidates come back in the order to try them, and opening
  // them is left to the caller.
  EXPECT_EQ(DayLogCandidates(station, day),
            (std::vector<fs::path>{station / "Logfiles" / "11_03_03.txt", station / "Logfiles" / "030311.txt",
                                   station / "030311.txt"}));
  // names found in another case are the names on disk
  fs::create_directories(station / "LOGFILES");
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // names are looked up.
  std::ofstream(station / "LOGFILES" / "11_03_03.TXT") << "x";
  std::ofstream(station / "030311.Txt") << "x";
  // Each part of a path is matched by itself. The folder is found as LOGFILES and used for both
  // names in it, while 030311.txt, which is missing there, keeps its usual spelling.
  EXPECT_EQ(DayLogCandidates(station, day),
            (std::vector<fs::path>{station / "LOGFILES" / "11_03_03.TXT", station / "LOGFILES" / "030311.txt",
                                   station / "030311.Txt"}));
  // Other tests here use the same station folder, so the names in unusual case must not stay
  // behind.
  fs::remove_all(station / "LOGFILES");
  fs::remove(station / "030311.Txt");
}

// A group is a pair of first and last column, and column 0, Time, is never in one though its width
// counts. With a budget of 194, 75 + 42 = 117 fits and adding 78 gives 195, which is too much: the
// group ends as {1, 2} and column 3 gets its own. With 195 the sum still fits, and column 3 joins
// as well.
TEST(ColumnGroups, ColumnsJoinAGroupUntilTheBudgetIsExceeded) {
  using Groups = std::vector<std::pair<int, int>>;
  const std::vector<int> viewer = {75, 42, 78, 640};
  struct Case {
    std::vector<int> widths;
    double budget;
    Groups groups;
  } cases[] = {
      {viewer, 2500, {{1, 3}}},
      {viewer, 195, {{1, 3}}},          // 195 is not more than the budget
      {viewer, 194, {{1, 2}, {3, 3}}},  // the column that exceeds it ends its group
      {viewer, 150, {{1, 2}, {3, 3}}},
      {viewer, 100, {{1, 1}, {2, 2}, {3, 3}}},
      {viewer, 0, {{1, 1}, {2, 2}, {3, 3}}},
      {{75, 42}, 10, {{1, 1}}},
      {{75}, 2500, {}},                 // the Time column alone prints nothing
      {{}, 2500, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.widths) + " budget " + std::to_string(c.budget));
    EXPECT_EQ(PrintColumnGroups(c.widths, c.budget), c.groups);
  }
  // an A4 page at 1200 dpi, on a screen of 96 pixels per inch
  EXPECT_NEAR(PrintWidthBudget(9921, 96 / 2.54), 2499.7, 0.1);
}

// The viewer only reads: it opens the file read-only, takes no lock and changes nothing.
TEST(LogLineStore, ReadsAFileReadOnlyAndLeavesItAsItWas) {
  const fs::path file = platform::StationFolder() / "readonly.txt";
  const std::string content = "\r\n10:00:00:000 INF MK        one\r\n10:00:01:000 INF MK        two";
  // Written and closed before the watch is set, so this write does not show up among the events.
  std::ofstream(file, std::ios::binary) << content;
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  // Non-blocking, so that the loop below ends when no events are left instead of waiting for more.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_ALL_EVENTS), 0);
  // the logger holds the file open for writing meanwhile, with locks of both kinds
  const int writer = ::open(file.c_str(), O_RDWR | O_APPEND);
  ASSERT_GE(writer, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(writer, F_SETLK, &lock), 0);

  LogLineStore store;
  ASSERT_TRUE(store.ReadLogFile(file));
  EXPECT_EQ(store.size(), 2u);

  // what the viewer did to the file: opened it, read it, closed it without writing
  std::vector<uint32_t> masks;
  // The bytes are read as inotify_event structures, which need that type's alignment.
  alignas(inotify_event) char events[4096];
  // The events are collected before the writer's descriptor is closed: that close would add
  // IN_CLOSE_WRITE and look like a write by the viewer.
  for (;;) {
    const ssize_t n = ::read(watch, events, sizeof events);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      masks.push_back(e->mask);
      // Events vary in length: a name of len bytes may follow the fixed part.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  ::close(writer);
  bool opened = false, closedWithoutWriting = false;
  for (uint32_t m : masks) {
    opened = opened || (m & IN_OPEN);
    closedWithoutWriting = closedWithoutWriting || (m & IN_CLOSE_NOWRITE);
    // IN_ACCESS is not in the mask, since reading is what the viewer is meant to do.
    EXPECT_FALSE(m & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)) << std::hex << m;
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closedWithoutWriting);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  // The modification time is compared down to the nanosecond, so rewriting the same content would
  // show too. The access time is left out, because a read may change it.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  fs::remove(file);
}

TEST(LogLineStore, WhatCannotBeOpenedAsAFileLeavesTheStoreEmpty) {
  const fs::path station = platform::StationFolder();
  LogLineStore store;
  // Filled first, so that an empty store afterwards proves that a failed read drops the old lines;
  // otherwise they would pass for those of the new file.
  store.Assign("a\r\nb");
  EXPECT_FALSE(store.ReadLogFile(station / "missing.txt"));
  EXPECT_TRUE(store.empty());
  store.Assign("a");
  fs::create_directories(station / "folder.txt");
  // On Linux a folder can be opened for reading, so a successful open is not enough to accept it.
  EXPECT_FALSE(store.ReadLogFile(station / "folder.txt"));
  EXPECT_TRUE(store.empty());
  const fs::path fifo = station / "fifo.txt";
  // A plain read-only open of a FIFO waits until someone opens it for writing, which would hang
  // the viewer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(store.ReadLogFile(fifo));  // at once: no writer is waited for
  fs::remove(fifo);
  fs::remove_all(station / "folder.txt");
  std::ofstream(station / "empty.txt");
  // An empty file is a successful read without lines; only the return value tells it from a file
  // that could not be read.
  EXPECT_TRUE(store.ReadLogFile(station / "empty.txt"));
  EXPECT_TRUE(store.empty());
}

}  // namespace
}  // namespace vyd::logviewer
