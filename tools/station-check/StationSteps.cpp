/*
 * Polls each step's check on the calling thread, so a check that blocks also holds up the
 * time-out. A check may keep state between tries; a std::runtime_error from it ends the waiting at
 * once.
 */
#include "tools/station-check/StationSteps.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tools/station-check/StationFiles.h"

namespace vyd::stationcheck {

using Clock = std::chrono::steady_clock;

bool Until(const std::function<bool(std::string&)>& done, std::string& detail, double seconds) {
  // The end is looked at only after a try, so even 0 seconds gives one try, and a slow check can
  // overrun it.
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (true) {
    // Each try starts with an empty detail; step 5c reads text in it as a fault found.
    detail.clear();
    if (done(detail)) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int RunSteps(const std::vector<Step>& steps, int lastStep, double timeout, StepNotes& notes,
             const std::function<bool()>& mavrokMayEnd, bool goOn) {
  int failed = 0;
  for (const Step& step : steps) {
    // Skips rather than stops, since the list need not be in number order: with lastStep 4, both
    // 5a and 5b are passed over and 4 still runs.
    if (step.number > lastStep) continue;
    std::string detail;
    try {
      const auto begun = Clock::now();
      const bool ok = Until(
          [&](std::string& d) {
            if (step.done(d)) return true;
            // Looked at only after the check gave false, so a step completed as mavrok ends still
            // counts.
            if (std::filesystem::exists(OutputFolder() / "mavrok.ended") && !(mavrokMayEnd && mavrokMayEnd()))
              throw std::runtime_error(d + "; mavrok has ended");
            return false;
          },
          detail, step.timeout > 0 ? step.timeout : timeout);
      const double took = std::chrono::duration<double>(Clock::now() - begun).count();
      std::printf("step %s: %s (%s; %.1f s)\n", step.name.c_str(), ok ? "ok" : "FAILED", detail.c_str(), took);
      for (const std::string& note : notes.lines) std::printf("  %s\n", note.c_str());
      notes.lines.clear();
      if (!ok) {
        failed = 1;
        if (!goOn) return 1;
      }
    } catch (const std::runtime_error& e) {
      std::printf("step %s: FAILED (%s)\n", step.name.c_str(), e.what());
      for (const std::string& note : notes.lines) std::printf("  %s\n", note.c_str());
      notes.lines.clear();
      failed = 1;
      if (!goOn) return 1;
    }
  }
  return failed;
}

}  // namespace vyd::stationcheck
