#pragma once
// The steps of a station-check flow: each step is tried again and again until it is done,
// its time runs out, it throws (a failure that waiting cannot mend) or the main program
// ends; each prints one line with its result, and the first that fails ends the flow.
#include <functional>
#include <string>
#include <vector>

namespace vyd::stationcheck {

struct Step {
  int number = 0;  // --steps N runs the steps up to N
  std::string name;
  // true when done; detail: what it found, or what it waits for
  std::function<bool(std::string& detail)> done;
  double timeout = 0;  // 0: the common time-out
};

// Tries done until it gives true or the seconds are over; false then, with the last detail.
bool Until(const std::function<bool(std::string&)>& done, std::string& detail, double seconds);

// Runs the steps up to lastStep in order, printing "step NAME: ok (DETAIL; 1.2 s)" or
// FAILED, and the notes each step left; 1 at the first that fails, else 0. A step fails at
// once when mavrok ends while it waits, unless mavrokMayEnd says it may (a shutdown).
struct StepNotes {
  std::vector<std::string> lines;
};
// With goOn the steps after a failed one still run (to see how far the rest gets); the
// result is 1 all the same.
int RunSteps(const std::vector<Step>& steps, int lastStep, double timeout, StepNotes& notes,
             const std::function<bool()>& mavrokMayEnd = {}, bool goOn = false);

}  // namespace vyd::stationcheck
