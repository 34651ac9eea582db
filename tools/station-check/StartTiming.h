#pragma once
// The figures of the start-up benchmark (tools/station-check/station-bench), measured from
// outside as an operator sees the station:
//
//   station-check time-start LAUNCH_US [--timeout SECONDS]
//       waits for the three moments of the start launched at LAUNCH_US (wall-clock
//       microseconds) and prints them as milliseconds after the launch, in one line:
//       "window_ms=812.4 device_ms=1034.9 stic_ms=1702.3"; the main window shown (the
//       window "Mavrok" answers the remote driver that it is visible), the device link up
//       (the first telegram of the main program that the device took, on every port, by
//       the emulator's record) and the STI-C link connected (the first STI-C message of
//       this start that the simulator received over the link, by its log: the link is
//       ESTABLISHED and carries the main program's first request). Exit status 1 when they
//       did not all come within the time-out (what came is printed).
//   station-check idle-cpu SECONDS [--settle SECONDS]
//       once the station has gone quiet (its simulator log and the emulator's record
//       unchanged for 3 s, at most --settle seconds, default 30), the processor time of
//       each of its processes over SECONDS, as a share of one core, each named by its
//       program file: "idle_cpu pavonel 12345 0.04%".
namespace vyd::stationcheck {

int RunTimeStart(int argc, char** argv, int first);
int RunIdleCpu(int argc, char** argv, int first);

}  // namespace vyd::stationcheck
