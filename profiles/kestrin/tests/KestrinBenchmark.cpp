// A profile block of 200 id ranges received into a database of 100 stored profiles of
// the same size: one the database holds already (every stored block is compared, the
// profile becomes current again), and a new one (compared with all, stored, appended to
// a Profile Data Base file of 100 records).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/Files.h"
#include "platform/Log.h"
#include "platform/winmsg/MessageLoop.h"
#include "profiles/kestrin/Kestrin.h"

namespace vyd::profiles {
namespace {

// 200 DS ranges of 10 ids, the first at base.
std::string Block200(uint32_t base) {
  std::string b = "RESOURC DEF 201;\nCHANCAP DEF MSC 864;\n";
  char line[64];
  for (uint32_t i = 0; i < 200; ++i) {
    std::snprintf(line, sizeof line, "IDALLOC DEF DS %X %X;\n", base + i * 20, base + i * 20 + 9);
    b += line;
  }
  return b + "RESOURC END;";
}

class Database {
 public:
  Database() {
    char folder[] = "/tmp/kestrin-benchmark-XXXXXX";
    if (!::mkdtemp(folder)) return;
    folder_ = folder;
    platform::SetLogSink([](platform::LogLevel, const std::string&) {});
    Open();
    std::string name;
    for (uint32_t p = 0; p < 100; ++p) {
      db->AddProfile(Block200(0x10000 * (p + 1)), &name);
      ++now_;
    }
    platform::PumpMessages();
    Keep();
  }
  ~Database() {
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // The file of the 100 profiles, and back to it.
  void Keep() { sdb_ = ReadWholeFile(folder_ / kSdbFileName).value_or(""); }
  void Restore() { AtomicReplaceFile(folder_ / kSdbFileName, sdb_); }
  // The database as a new start finds it.
  void Open() {
    KestrinSetup s;
    s.folder = folder_;
    s.now = [this] { return now_; };
    db = CKestrin::Create(std::move(s));
    db->FinalConstruct();
  }
  std::shared_ptr<CKestrin> db;

 private:
  std::filesystem::path folder_;
  std::string sdb_;
  std::time_t now_ = 1797250023;
};

void BM_ReceiveKnownProfile(benchmark::State& state) {
  Database d;
  // the stored profile that comes last in name order
  const std::string block = Block200(0x10000 * 100);
  for (auto _ : state) {
    d.db->Receive_RESOURC(block);
    platform::PumpMessages();
  }
  std::string names;
  d.db->Get_ProfileNames(&names);
  if (std::count(names.begin(), names.end(), '\n') != 99) state.SkipWithError("a profile was added");
}
BENCHMARK(BM_ReceiveKnownProfile)->Unit(benchmark::kMillisecond);

void BM_ReceiveNewProfile(benchmark::State& state) {
  Database d;
  const std::string block = Block200(0x7000000);
  for (auto _ : state) {
    state.PauseTiming();
    d.db.reset();
    d.Restore();
    d.Open();  // the 100 stored profiles, from the file
    state.ResumeTiming();
    d.db->Receive_RESOURC(block);
    platform::PumpMessages();
  }
  std::string names;
  d.db->Get_ProfileNames(&names);
  if (std::count(names.begin(), names.end(), '\n') != 100) state.SkipWithError("the profile was not added");
}
BENCHMARK(BM_ReceiveNewProfile)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vyd::profiles

BENCHMARK_MAIN();
