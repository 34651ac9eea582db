// The bounded receive queue of a mailslot channel, message by message: what it takes,
// what it refuses or drops, and what it logs about it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/mailslot/RecordQueue.h"

namespace vyd::platform {
namespace {

using Records = std::vector<std::string>;

constexpr EnvelopeMarks kMarks{"[COMMAND]", "[END]"};

// Collects log lines while it lives. The sink holds a pointer to this object, so the destructor
// must take the sink away before the lines are gone. There is one sink, so a test keeps one
// collector at a time.
class LogLines {
 public:
  LogLines() {
    SetLogSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogLines() { SetLogSink({}); }
  long Count(const std::string& what) const {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }
  std::vector<std::string> lines;
};

// An envelope of n records: its header, its name, n - 3 lines, "[END]".
Records Envelope(const std::string& name, size_t n) {
  // Envelope("FOUR", 4) gives "[COMMAND]", "FOUR", "FOUR.2", "[END]". The header, name and end are
  // put in regardless, so n below 3 still gives three records.
  Records e{"[COMMAND]", name};
  while (e.size() + 1 < n) e.push_back(name + "." + std::to_string(e.size()));
  e.push_back("[END]");
  return e;
}
// Cuts an envelope into the messages it arrives in. from + count must not pass the size of r,
// since nothing checks it.
Records Part(const Records& r, size_t from, size_t count) {
  return Records(r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(from + count));
}
Records Cat(std::vector<Records> parts) {
  Records all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One run of a fresh queue. The numbers count different things: aside and refused count records,
// dropped counts envelopes. A refused envelope of five records adds 5 to refused, while a dropped
// one of four adds 1 to dropped.
struct Case {
  const char* name;
  bool envelopes;
  std::vector<Records> messages;  // taken in this order
  Records waiting;                // what Pop gives afterwards, in order
  size_t aside;
  uint64_t refused;
  uint64_t dropped;
  std::vector<std::string> logged;  // a piece of each log line, in order
};

TEST(RecordQueue, TakesWholeMessagesAndWholeEnvelopes) {
  const size_t limit = 10;
  // Sizes chosen around the bound of 10: after six records, five more would make 11 and are
  // refused, while four more make exactly 10 and fit.
  const Records six = Envelope("SIX", 6), four = Envelope("FOUR", 4), five = Envelope("FIVE", 5);
  // One record more than the queue can hold, so it could not be taken even when the queue is
  // empty.
  const Records eleven = Envelope("ELEVEN", 11);
  const Case cases[] = {
      {"records: a message that would pass the bound is refused whole",
       false,
       {{"a", "b", "c", "d", "e", "f"}, {"g", "h", "i", "j", "k"}, {"l", "m", "n", "o"}},
       {"a", "b", "c", "d", "e", "f", "l", "m", "n", "o"},
       0,
       5,
       0,
       {"holds 6 of 10 entries, no room for a whole message of 5", "takes entries again; 5 were refused"}},
      {"an envelope in two messages waits aside for its end",
       true,
       {Part(six, 0, 3), Part(six, 3, 3)},
       six,
       0,
       0,
       0,
       {}},
      {"an envelope split over two messages at the bound is refused whole",
       true,
       {six, Part(five, 0, 3), Part(five, 3, 2), four},
       Cat({six, four}),
       0,
       5,
       0,
       {"no room for a whole message of 5", "takes entries again; 5 were refused"}},
      {"an envelope without its end is dropped when the next one begins",
       true,
       {Part(six, 0, 4), four},
       four,
       0,
       0,
       1,
       {"an envelope of 4 records ended without its end record", "takes whole envelopes again; 1 were dropped"}},
      {"an envelope whose sections come before its header is one envelope",
       true,
       {{"[DATA]", "OK", ""}, {"[COMMAND]", "CURRENT", "CONNECT", "", "[END]"}},
       {"[DATA]", "OK", "", "[COMMAND]", "CURRENT", "CONNECT", "", "[END]"},
       0,
       0,
       0,
       {}},
      {"an envelope longer than the queue is dropped up to its end",
       true,
       {Part(eleven, 0, 6), Part(eleven, 6, 5), four},
       four,
       0,
       0,
       1,
       {"an envelope of 10 records has more records than the queue holds", "1 were dropped"}},
      {"an envelope that has not ended waits aside",
       true,
       {four, Part(six, 0, 2)},
       four,
       2,
       0,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log;
    // Without marks the message is the unit that is taken or refused whole. With marks it is the
    // envelope, however many messages it comes in.
    RecordQueue q("the queue", limit, c.envelopes ? std::optional<EnvelopeMarks>(kMarks) : std::nullopt);
    for (const Records& m : c.messages) q.Take(m);
    // Read before the queue is emptied, so this is what the messages alone left behind: the
    // records of an envelope whose end has not come.
    EXPECT_EQ(q.Aside(), c.aside);
    EXPECT_EQ(q.Refused(), c.refused);
    EXPECT_EQ(q.Dropped(), c.dropped);
    Records got;
    // Pop gives false once nothing is waiting, which ends the loop; records set aside do not come
    // out.
    for (std::string r; q.Pop(&r);) got.push_back(r);
    EXPECT_EQ(got, c.waiting);
    // Stops here if the number differs, because the loop below reads log.lines at every expected
    // index.
    ASSERT_EQ(log.lines.size(), c.logged.size()) << ::testing::PrintToString(log.lines);
    for (size_t i = 0; i < c.logged.size(); ++i) EXPECT_NE(log.lines[i].find(c.logged[i]), std::string::npos) << i;
  }
}

// A flood against a full queue: two lines, however long it lasts.
TEST(RecordQueue, AFloodOfRefusalsIsLoggedTwice) {
  LogLines log;
  // FULL fills the queue to its bound of 3, so each FLOOD envelope after it is refused whole: 500
  // envelopes of 3 records make the 1500 in the second line.
  RecordQueue q("the queue", 3, kMarks);
  q.Take(Envelope("FULL", 3));
  for (int i = 0; i < 500; ++i) q.Take(Envelope("FLOOD", 3));
  std::string r;
  ASSERT_TRUE(q.Pop(&r));
  ASSERT_TRUE(q.Pop(&r));
  ASSERT_TRUE(q.Pop(&r));
  // The three pops made room for exactly this envelope. The first log line tells of the full
  // queue, the second that it takes entries again.
  q.Take(Envelope("AFTER", 3));
  EXPECT_EQ(q.Size(), 3u);
  ASSERT_EQ(log.lines.size(), 2u) << ::testing::PrintToString(log.lines);
  EXPECT_NE(log.lines[0].find("holds 3 entries, as many as it takes"), std::string::npos);
  EXPECT_NE(log.lines[1].find("takes entries again; 1500 were refused"), std::string::npos);
}

// A channel opened again starts afresh: the envelope that waited aside goes too.
TEST(RecordQueue, ClearDropsWhatWaitsAside) {
  RecordQueue q("the queue", 10, kMarks);
  q.Take(Envelope("A", 3));
  // The first three of B's five records have no end, so they count in Aside and not in Size, which
  // stays at A's 3.
  q.Take(Part(Envelope("B", 5), 0, 3));
  EXPECT_EQ(q.Size(), 3u);
  EXPECT_EQ(q.Aside(), 3u);
  q.Clear();
  EXPECT_EQ(q.Size(), 0u);
  EXPECT_EQ(q.Aside(), 0u);
  // If B's records were still aside, this new header would cut them off and count one dropped
  // envelope. That Dropped stays 0 shows that Clear removed them without counting them.
  q.Take(Envelope("C", 3));
  Records got;
  for (std::string r; q.Pop(&r);) got.push_back(r);
  EXPECT_EQ(got, Envelope("C", 3));
  EXPECT_EQ(q.Dropped(), 0u);
}

}  // namespace
}  // namespace vyd::platform
