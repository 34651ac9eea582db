// The viewer's load and filter of a day's log of a million lines, beside grep counting the
// same category in the same file:
//   benchmarks/logviewer_benchmark
// The log is generated once in a temporary folder: all five categories (both directions of
// STI-C), messages of 20 to 120 characters, several entries a second.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "logviewer/LogLine.h"
#include "logviewer/LogList.h"

// POSIX leaves this declaration to the program; it hands the benchmark's environment on to grep.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vyd::logviewer::LogLineStore;
using vyd::logviewer::LogList;

constexpr int kLines = 1000000;

// The generated log's folder, removed when the program ends.
struct TemporaryFolder {
  fs::path path;
  // The error_code overload keeps a failed removal from throwing out of the destructor. The path
  // is empty as long as no folder was made.
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Both statics are set up on the first call, so the log is written once and outside the timed
// loops, which call this before they start.
const fs::path& LogFile() {
  static TemporaryFolder folder;
  static const fs::path file = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/lanthe-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(name.data())) std::abort();
    folder.path = name;
    const fs::path path = folder.path / "11_03_03.txt";
    // The fixed seed gives the same sequence of numbers in each run, which keeps the timings
    // comparable.
    std::mt19937 random(20110303);
    // Each kind is 13 characters long. After the 13 of the time and with one blank behind it, the
    // message begins at offset 27, where the viewer cuts it.
    const char* kinds[] = {"INF MK       ", "TL  VYD >ZUDE", "TL  ZUDE> VYD", "ERR ZUDE> VYD", "ALM MK       ",
                           "MCI MK       "};
    // The weights add up to 100, so INF makes up about 400,000 of the million lines.
    const int weights[] = {40, 18, 17, 8, 7, 10};
    std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
    std::uniform_int_distribution<int> length(20, 120), letter('a', 'z'), step(0, 9);
    std::string content;
    content.reserve(static_cast<size_t>(kLines) * 96);
    int second = 0;
    char head[32];
    for (int i = 0; i < kLines; ++i) {
      if (step(random) == 0) ++second;  // some ten entries a second
      // About 100,000 seconds pass in the log, more than the 86,400 of a day, so the time wraps to
      // 00:00:00 towards the end.
      const int s = second % 86400;
      std::snprintf(head, sizeof head, "\r\n%02d:%02d:%02d:000 ", s / 3600, s / 60 % 60, s % 60);
      content += head;
      content += kinds[kind(random)];
      content += ' ';
      const int n = length(random);
      for (int c = 0; c < n; ++c) content += (c % 7 == 6) ? ' ' : static_cast<char>(letter(random));
    }
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }();
  return file;
}

void BM_ViewerLoadAndFilter(benchmark::State& state) {
  const fs::path& file = LogFile();
  size_t rows = 0;
  for (auto _ : state) {
    // Store and list live inside the loop, so freeing them is part of the measured time.
    LogLineStore store;
    if (!store.ReadLogFile(file)) state.SkipWithError("cannot read the log");
    LogList list;
    list.Fill(store, {"INF"});
    rows = list.RowCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ViewerLoadAndFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerLoad(benchmark::State& state) {
  const fs::path& file = LogFile();
  for (auto _ : state) {
    LogLineStore store;
    store.ReadLogFile(file);
    benchmark::DoNotOptimize(store.size());
  }
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerFilter(benchmark::State& state) {
  LogLineStore store;
  // Loaded before the timed loop, so only the filtering is measured.
  store.ReadLogFile(LogFile());
  for (auto _ : state) {
    LogList list;
    list.Fill(store, {"INF"});
    benchmark::DoNotOptimize(list.RowCount());
  }
}
BENCHMARK(BM_ViewerFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// grep -c '^.\{13\}INF' <file>, its count read from its output.
void BM_GrepCount(benchmark::State& state) {
  const std::string file = LogFile().string();
  long count = -1;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) state.SkipWithError("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe. The parent must close its own write end after
    // the start, or the pipe would never report its end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The pattern skips the 13 characters of the time and wants INF at the place of the type. The
    // generated types are in upper case, so its count should match the viewer's rows.
    char grep[] = "grep", c[] = "-c", pattern[] = "^.\\{13\\}INF";
    char* argv[] = {grep, c, pattern, const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) state.SkipWithError("no grep");
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Zeroed and read one byte short, so strtol finds a terminated string.
    char text[64] = {};
    // Waits until grep writes its count, so the search is within the measured time.
    const ssize_t n = ::read(out[0], text, sizeof text - 1);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    count = n > 0 ? std::strtol(text, nullptr, 10) : -1;
  }
  state.counters["rows"] = static_cast<double>(count);
}
// Real time is needed here because grep works in a process of its own, whose processor time is not
// counted for this one; the viewer's benchmarks use it too, to be comparable.
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
