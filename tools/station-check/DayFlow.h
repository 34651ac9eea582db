#pragma once
// station-check day: the operator's first day on a fresh station, driven through the
// station's own windows (the remote driver, platform/ui/README-RemoteDriver.md) and checked
// in its files: a new configuration with two audio streams, its services, components and
// labels in the configuration editor, the FIG file coded in the FIG-encoding program, a
// reconfiguration on time, the FIG file on the air, the shutdown with its save question,
// and (after scripts/station has started the main program again in the same folder) a
// restart that shows the same CURRENT, then every file read back whole.
#include <cstdint>
#include <optional>
#include <string>

namespace vyd::stationcheck {

struct DayOptions {
  // the common time of a step
  double timeout = 120;
  int lastStep = 99;
  // go on after a failed step (--go-on): how far the rest of the day gets
  bool goOn = false;
};

// station-check day: start-up to the shutdown.
int RunDay(const DayOptions& options);
// station-check day-restart: the main program started again in the same station folder.
int RunDayRestart(const DayOptions& options);
// station-check day-faults: on the running station after the restart, the simulator
// killed with a reconfiguration waiting, started again; pavonel killed; the shutdown.
int RunDayFaults(const DayOptions& options);
// station-check day-faults-start: a start with damaged files and a COM port that does not
// exist (station-test prepares them); the shutdown.
int RunDayFaultsStart(const DayOptions& options);
// station-check day-files: after the end, every file of the day reads back whole.
int RunDayFiles();

// station-check drive TITLE TARGET ACTION [ARGUMENT ...]: one request, its answer printed.
int RunDrive(int argc, char** argv, int first);

// The start-up figures of the main program launched at launchUs (scripts/station writes
// output/mavrok.started): seconds to its "Mavrok started" line (the line's own time), or
// nothing while the line is not logged.
std::optional<double> SecondsToMavrokStarted(int64_t launchUs);

}  // namespace vyd::stationcheck
