#pragma once
// The numbered answer flags of the main program. A request clears its flag, sends, and
// waits for the flag; the handler of the answer raises it on the user-interface thread.
// The configuration document owns the one set for its whole life.
//
// 80 flags live in five 16-bit words (flag n in word n / 16, bit n % 16); each set or
// clear is one indivisible update of its word, so threads that change different flags of
// one word lose nothing. Every set or clear signals an auto-reset change event, which
// wakes the one thread blocked in WaitForFlag (the reconfiguration thread); that thread
// goes back to waiting for the rest of its time when the flag it waits for is still
// clear. The user-interface thread never blocks here: it waits in the document's modal
// wait, which pumps messages.
//
// Flags in use (raised by / waited for):
//   0  encoder address list (device code 56) / encoder detection
//   1  end of a CONFINF answer / reconfiguration, conformity check, stored-config requests
//   2  FIGINF answer / reconfiguration, conformity check, FIG-file commands
//   3  encoder status reply (162)          4  DISCONNECT answer / DISCONNECT, shutdown
//   5  SPPROFILE answer / conformity check 6  end of an AUTOMODIFY answer / conversion
//   7  CONNECT answer / CONNECT            8  CHECKMCI answer   9  GETMAXRATE answer
//   10 COUNTER answer                      11 export file of the FIG-encoding program
//   12 device status reply (161)           13 link-state reply (168)
//   14, 15 link-state replies of device 1 and 2 in redundancy mode (229)
//   17 never raised: waiting for it is a pause
//   18, 19 encoder address lists of device 1 and 2 in redundancy mode (226)
//   20 device information reply (28)       16 and 21 to 79 are free
// Waits take their time from a steady clock (simulated in tests), never from a tick
// count that wraps.
#include <atomic>
#include <cstdint>
#include <memory>

#include "mainprogram/links/SteadyClock.h"

namespace vyd::mainprogram {

class CEventFlags {
 public:
  static constexpr unsigned kFlagCount = 80;
  // Never raised: a wait for it is a pause.
  static constexpr unsigned kPauseFlag = 17;

  explicit CEventFlags(ISteadyClock* clock = nullptr);
  CEventFlags(const CEventFlags&) = delete;
  CEventFlags& operator=(const CEventFlags&) = delete;

  // Sets (on) or clears flag n and signals the change event; FALSE for a number above 79,
  // which changes nothing.
  bool SetFlag(unsigned n, bool on);
  bool IsFlagSet(unsigned n) const;
  // Blocks until flag n is set or the time-out has run out; TRUE when the flag is set at
  // the end (also when it was set before the wait began). The flag stays as it is.
  bool WaitForFlag(unsigned n, uint32_t timeoutMs);
  // One of the five flag words (for the status display and tests).
  uint16_t GetWord(unsigned index) const { return index < kFlagCount / 16 ? m_Words[index].load() : 0; }

 private:
  std::atomic<uint16_t> m_Words[kFlagCount / 16];
  std::shared_ptr<WaitCondition> m_Change;
  bool m_Signalled = false;  // the change event, guarded by m_Change->mutex
  ISteadyClock* m_Clock;
};

}  // namespace vyd::mainprogram
