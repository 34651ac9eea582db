#pragma once
// A record of the fixed waits of the station's programs, for the start-up benchmark
// (tools/station-check/station-bench): while VYD_WAIT_RECORD names a file, every pause of
// the platform clock (Clock::Sleep) of kRecordedWaitMs or more that ran to its end, and
// every pumping wait (WaitPumping) with a bound of kRecordedWaitMs or more that ran out
// its time, appends one line to that file:
//
//   <wall-clock microseconds at its start> <pid> <program> pause|wait <milliseconds>
//
// Each line is one write to a file opened for appending, so the programs of a station
// can share the file. Without the variable nothing is written.
#include <cstdint>

namespace vyd::platform {

inline constexpr uint32_t kRecordedWaitMs = 100;

// Whether waits are being recorded (VYD_WAIT_RECORD is set).
bool RecordingWaits();
// One line for a wait of ms that began at startUs (wall-clock microseconds); nothing when
// ms is below kRecordedWaitMs or no record is kept.
void RecordFixedWait(const char* kind, int64_t startUs, uint32_t ms);
// The wall-clock time in microseconds, for the start of a wait.
int64_t WaitRecordNowUs();

}  // namespace vyd::platform
