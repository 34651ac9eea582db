// SendCommand's table: every code with its data against the telegrams the emulated device
// gets and the post-send pauses the link makes, with one device and with a redundant pair.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "devicelink/tests/KelvraBench.h"

namespace vyd::devicelink::testing {
namespace {

// A telegram the host builds: [7, 0, 3, 0, L, type, bytes], as hex.
std::string T(uint8_t type, const Bytes& bytes) {
  // The length byte counts the six bytes before the data as well as the data, so L({28}) gives 07
  // 00 03 00 07 6C 1C. It holds at most 255, which leaves room for 249 bytes of data; more would
  // wrap in the cast.
  Bytes t = {7, 0, 3, 0, static_cast<uint8_t>(6 + bytes.size()), type};
  t.insert(t.end(), bytes.begin(), bytes.end());
  return Hex(t);
}
std::string L(const Bytes& bytes) { return T(TGT_COMMAND, bytes); }
// The closing zero is part of the data and counts in the length: "hello" is 6 bytes, so its
// telegram has length 12.
Bytes Text(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
Bytes Seq(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}
// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the table. The members with defaults stand last, so a row names only what differs
// from an accepted command without pauses.
struct SendCase {
  std::string name;
  uint32_t code;
  std::optional<Bytes> data;  // nullopt: a null pointer
  // What the first device must get, in order. An empty list is checked too: nothing may arrive.
  std::vector<std::string> telegrams;
  std::vector<uint32_t> pauses = {};
  // SendCommand's return value. 1 does not mean that something was sent: 227 and the unlisted
  // codes also give 1, with no telegram. 0 is for a refusal, such as missing data or a text that
  // is too long.
  int32_t result = 1;
  std::optional<std::vector<std::string>> withTwo = {};  // where a pair gets other telegrams
  std::string frame = {};                                 // the bytes on the line, where given
  // The setting is not taken back after its row. The rows that expect the delivered words of 308
  // and 309 must therefore stand before the rows that write ServiceWord and DefaultPassword.
  std::string setting = {};                               // [Device] key=value written first
};

// Twenty pairs from 34 12 up to 47 25. The two bytes of a pair always differ, so a pair left
// unswapped shows in the telegram.
Bytes StreamIdsLowFirst() {
  Bytes b;
  for (int i = 0; i < 20; ++i) {
    b.push_back(static_cast<uint8_t>(0x34 + i));
    b.push_back(static_cast<uint8_t>(0x12 + i));
  }
  return b;
}
Bytes StreamIdsHighFirst() {
  Bytes b;
  for (int i = 0; i < 20; ++i) {
    b.push_back(static_cast<uint8_t>(0x12 + i));
    b.push_back(static_cast<uint8_t>(0x34 + i));
  }
  return b;
}
// The caller's 62 reconfiguration bytes, followed by memory the library must not read.
Bytes ReconfigBuffer() { return Cat(Seq(62, 0x11), Bytes(38, 0xFF)); }

// Many rows give more data than the code may send, so that a wrong count shows. 165 sends its
// code, 62 bytes and a 0, which with the 6 header bytes makes 70; a 0xFF in it would mean a read
// past the 62. 85 drops the caller's count: 247 bytes make 6 + 2 + 247 = 255, and 248 would need
// 256, which the length byte cannot hold. 95 sends its fourth byte in a second telegram, as
// parameter 8.
std::vector<SendCase> Cases() {
  const std::string text192(192, 'x');
  return {
      {"28 device information", 28, std::nullopt, {"07 00 03 00 07 6C 1C"}, {}, 1, {}, "FE 07 00 03 00 07 6C 1C B9 CC"},
      {"1 parameter 1 waits 3000", 1, Bytes{1, 5}, {L({1, 1, 5})}, {3000}},
      {"1 other parameters wait 500", 1, Bytes{2, 5}, {L({1, 2, 5})}, {500}},
      {"1 without data is refused", 1, std::nullopt, {}, {}, 0},
      {"2", 2, Bytes{7}, {L({2, 7})}},
      {"4", 4, std::nullopt, {L({4})}},
      {"7 waits 5000", 7, std::nullopt, {L({7})}, {5000}},
      {"8 waits 5000", 8, std::nullopt, {L({8})}, {5000}},
      {"26 alarm outputs", 26, Bytes{3}, {L({26, 0x10, 3, 0})}},
      {"29", 29, std::nullopt, {L({29})}},
      {"56", 56, std::nullopt, {L({56})}},
      {"85 sends the channel and the bytes, not the count; the length counts them all", 85, Bytes{1, 3, 'a', 'b', 'c'},
       {"07 00 03 00 0B 6C 55 01 61 62 63"}},
      {"85 with 247 bytes fills 255", 85, Cat({2, 247}, Seq(247, 1)), {L(Cat({85, 2}, Seq(247, 1)))}},
      {"85 with 248 bytes is refused", 85, Cat({2, 248}, Seq(248, 1)), {}, {}, 0},
      {"85 without data is refused", 85, std::nullopt, {}, {}, 0},
      {"86 counts at most 20", 86, Cat({1, 2, 3, 25}, Seq(25, 0x40)), {L(Cat({86, 1, 2, 3}, Seq(20, 0x40)))}},
      {"86 with 2", 86, Bytes{1, 2, 3, 2, 9, 8}, {L({86, 1, 2, 3, 9, 8})}},
      {"87", 87, Seq(8, 1), {L(Cat({87}, Seq(8, 1)))}},
      {"88", 88, std::nullopt, {L({88})}},
      {"89", 89, std::nullopt, {L({89})}},
      {"90 swaps every pair", 90, StreamIdsLowFirst(), {L(Cat({90}, StreamIdsHighFirst()))}},
      {"91", 91, std::nullopt, {L({91})}},
      {"92 high byte first", 92, Bytes{0x34, 0x12, 0, 0}, {L({92, 0x12, 0x34})}},
      {"93", 93, std::nullopt, {L({93})}},
      {"94", 94, Bytes{1, 2, 3, 4}, {L({94, 1, 2, 3, 4})}},
      {"95 is two telegrams", 95, Bytes{1, 2, 3, 4}, {L({95, 1, 2, 3}), L({1, 8, 4})}},
      {"100", 100, std::nullopt, {L({100})}},
      {"106", 106, Bytes{1, 2}, {L({106, 1, 2})}},
      {"160", 160, Bytes{1, 2, 3}, {L({160, 1, 2, 3})}},
      {"161", 161, std::nullopt, {L({161})}},
      {"162 with a pair also polls", 162, std::nullopt, {L({162})}, {}, 1, std::vector<std::string>{L({162}), L({170})}},
      {"164", 164, Seq(20, 1), {L(Cat({164}, Seq(20, 1)))}},
      {"165 is 70 long, its last byte 0, nothing read past 62", 165, ReconfigBuffer(),
       {L(Cat(Cat({165}, Seq(62, 0x11)), {0}))}},
      {"167", 167, Bytes{1}, {L({167, 1, 0})}},
      {"169", 169, std::nullopt, {L({169})}},
      {"171", 171, std::nullopt, {L({171})}},
      {"170 is the library's own", 170, std::nullopt, {}},
      {"227 sends nothing", 227, Bytes{3}, {}},
      {"an unlisted code sends nothing", 3, Bytes{1, 2}, {}},
      {"an unlisted large code sends nothing", 9999, std::nullopt, {}},
      {"288 a text", 288, Text("hello"), {T(TGT_TEXT, Text("hello"))}},
      {"288 of 192 characters", 288, Text(text192), {T(TGT_TEXT, Text(text192))}},
      {"288 of 193 characters is refused", 288, Text(text192 + "y"), {}, {}, 0},
      {"304 two telegrams, 2001 each", 304, std::nullopt,
       {L({5, 0, 'D', 'A', 'B', '_', 'C', 'O', 'N', 'F', 'I', 'G', 0, 0, 0, 0}), L({18, 0, 0})}, {2001, 2001}},
      {"305 is 13 long", 305, std::nullopt, {"07 00 03 00 0D 70 53 45 54 20 43 53 00"}, {3000}},
      {"306", 306, std::nullopt, {L(Cat({179}, Text("STI S")))}, {8000}},
      {"307", 307, std::nullopt, {L(Cat({179}, Text("STI M")))}, {3000}},
      {"308 the delivered service word", 308, std::nullopt, {T(TGT_TEXT, Text("he borek"))}},
      {"309 without a password sends the delivered one", 309, std::nullopt,
       {T(TGT_TEXT, Text("passwd !ohnezugriffs!!"))}},
      {"309 a password of 20 is cut to 15", 309, Text("0123456789ABCDEFGHIJ"),
       {T(TGT_TEXT, Text("passwd 0123456789ABCDE"))}},
      {"309 a password of 15 unterminated", 309, Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                                                       'E', 'F'},
       {T(TGT_TEXT, Text("passwd 123456789ABCDEF"))}},
      {"308 takes the setting", 308, std::nullopt, {T(TGT_TEXT, Text("he qwert"))}, {}, 1, {}, {}, "ServiceWord=qwert"},
      {"309 without a password takes the setting", 309, std::nullopt, {T(TGT_TEXT, Text("passwd Set-In-Ini"))}, {}, 1,
       {}, {}, "DefaultPassword=Set-In-Ini"},
      {"512 sub-command 31 has no parameters", 512, Bytes{0x21, 31, 9, 9}, {T(0xA4, {0x21, 31})}, {8000}},
      {"512 sub-command 34 has one", 512, Bytes{0x21, 34, 7, 9}, {T(0xA4, {0x21, 34, 7})}, {15000}},
      {"512 sub-command 57 has 19", 512, Cat({0xFF, 57}, Seq(19, 1)), {T(0xA4, Cat({0xFF, 57}, Seq(19, 1)))}, {150}},
      {"512 other sub-commands have two", 512, Bytes{0x22, 5, 1, 2, 3}, {T(0xA4, {0x22, 5, 1, 2})}, {150}},
      {"512 without data is refused", 512, std::nullopt, {}, {}, 0},
  };
}

std::vector<std::string> TelegramsSince(const korva::KorvaDevice& device, size_t from) {
  std::vector<std::string> out;
  // A copy, so the loop runs over one state of the history even if the device gets another
  // telegram meanwhile.
  const auto h = device.History();
  for (size_t i = from; i < h.size(); ++i) out.push_back(Hex(h[i].telegram));
  return out;
}
// The clock also records waits that an event can end, such as the one for an acknowledgement. Only
// entries marked as pauses are returned, in the order they began.
std::vector<uint32_t> PausesSince(const platform::SteppedClock& clock, size_t from) {
  std::vector<uint32_t> out;
  for (size_t i = from; i < clock.BegunCount(); ++i)
    if (clock.BegunWait(i).pause) out.push_back(clock.BegunWait(i).ms);
  return out;
}

// Runs the whole table on one bench, so settings and histories carry over from row to row and each
// row is judged by what was added since its start. A failed ASSERT leaves this function and skips
// the remaining rows.
void RunTable(bool two) {
  // Two devices exist even when only one is used; otherwise the silence of the second line could
  // not be checked.
  KelvraBench bench(2);
  ASSERT_TRUE(bench.Init(two));
  // Both settings are reset first, because a value left by the other run of the table could
  // replace the delivered words that the earlier rows expect.
  for (const char* key : {kServiceWordKey, kDefaultPasswordKey}) ASSERT_TRUE(WriteKelvraSetting(kDeviceSection, key, {}));
  for (const SendCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (!c.setting.empty()) {
      // Splits at the first '=', so a value may itself contain one. A setting without any '='
      // would be taken whole as both key and value.
      const size_t eq = c.setting.find('=');
      ASSERT_TRUE(WriteKelvraSetting(kDeviceSection, c.setting.substr(0, eq), c.setting.substr(eq + 1)));
    }
    korva::KorvaDevice& d1 = bench.emulator.Device(1);
    korva::KorvaDevice& d2 = bench.emulator.Device(2);
    // The marks must be taken before SendCommand, or the row's own telegrams and pauses would fall
    // in front of them.
    const size_t h1 = d1.History().size(), h2 = d2.History().size(), in1 = d1.Input().size();
    const size_t m1 = bench.clock1.BegunCount(), m2 = bench.clock2.BegunCount();
    // Only a pointer is passed, without a length, so a row's data must hold every byte its code
    // reads.
    EXPECT_EQ(bench.app->SendCommand(c.code, c.data ? c.data->data() : nullptr), c.result);
    // The telegrams go out after SendCommand has returned; the histories are complete only once
    // the links are idle.
    ASSERT_TRUE(bench.WaitIdle());
    const std::vector<std::string> expected = two && c.withTwo ? *c.withTwo : c.telegrams;
    EXPECT_EQ(TelegramsSince(d1, h1), expected);
    EXPECT_EQ(PausesSince(bench.clock1, m1), c.pauses);
    if (!c.frame.empty()) {
      // Both iterators must come from the same copy of the input.
      const Bytes in = d1.Input();
      EXPECT_EQ(Hex(Bytes(in.begin() + static_cast<long>(in1), in.end())), c.frame);
    }
    // a pair gets every telegram on both lines; one device leaves the second line alone
    EXPECT_EQ(TelegramsSince(d2, h2), two ? expected : std::vector<std::string>{});
    EXPECT_EQ(PausesSince(bench.clock2, m2), two ? c.pauses : std::vector<uint32_t>{});
    bench.Drain();
  }
  // the secrets settings are kept private
  struct stat st {};
  ASSERT_EQ(::stat(KelvraSettingsPath().c_str(), &st), 0);
  // The mask drops the file type bits; 0600 lets the owner alone read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SendTable, EveryCodeWithOneDevice) { RunTable(false); }
TEST(SendTable, EveryCodeWithAPair) { RunTable(true); }

// While a software download runs, the application's commands are refused.
TEST(SendTable, NothingWhileADownloadRuns) {
  KelvraBench bench(1);
  ASSERT_TRUE(bench.Init(false));
  // The flag is shared by the whole process, so it has to be 0 again before the test ends. The
  // checks in between are EXPECTs, which do not return early and skip that.
  DownloadActive.store(1);
  EXPECT_EQ(bench.app->SendCommand(28, nullptr), 0);
  // The command is refused outright, not queued for later.
  EXPECT_EQ(bench.app->Link1.OutQueueCount(), 0u);
  DownloadActive.store(0);
  EXPECT_EQ(bench.app->SendCommand(28, nullptr), 1);
  ASSERT_TRUE(bench.WaitIdle());
  // Reads the history from its very start: a 28 kept back during the download would show up as a
  // second telegram.
  EXPECT_EQ(TelegramsSince(bench.emulator.Device(1), 0), std::vector<std::string>{L({28})});
}

}  // namespace
}  // namespace vyd::devicelink::testing
