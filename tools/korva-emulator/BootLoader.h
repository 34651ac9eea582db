#pragma once
// The boot loader of an emulated device's interface board, as the device link library's
// software download (devicelink/QibDownload.h) and the download program (download/) meet
// it; both drive the same loader, each with its own timing of the boot sign.
//
// The console text "reset" restarts the device into its boot loader. From then on the
// device acknowledges no telegram and answers in single bytes: it sends its boot sign
// ('A', 'S' or 'B', the board variant, or any other byte as a wrong one) SignDelayMs after
// the reset and then every SignPeriodMs until the host writes the sign back (or SignForMs
// have passed, when it gives up and runs on as before); with a period of 0 it sends the
// sign once and waits for the host as long as it takes. Then it takes
// the boot data blocks (type 0x24: part, 0, a 32-bit little-endian word address, 1 to 99
// bytes) and answers each with 'y' (received correctly) or 'x' (CRC error); the blocks
// answered 'y' make up the received program file (part 0) and data file (part 1), kept
// for comparison. The programming telegram (0x2C) is answered with 'p', one 0x60 per
// programming step (Steps, 11 for the library's boot loader) and 'w'; an answer that holds
// a 'w' (programmed) or an 'x' (a CRC error in the transfer) ends the boot loader, and the
// device runs its software and acknowledges again. The restart telegram (0x28) ends the
// boot loader at any point.
//
// What a test or the operator asks for: no boot loader at all (sign 0: "reset" is a
// console text like any other), a boot loader that never sends its sign, planned answers
// to the blocks ('y', 'x', '-' for none, any other byte as it is; either consumed in order
// or given per block send of each boot), another answer to the programming telegram (for
// example only 'p', as a loader that hangs, or 'p' then 'x').
//
// Every call may come from any thread; the device's thread drives the loader.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::korva {

inline constexpr uint8_t kBootDataBlock = 0x24;
inline constexpr uint8_t kBootProgramFlash = 0x2C;
inline constexpr uint8_t kBootRestart = 0x28;
inline constexpr uint8_t kBootStepByte = 0x60;
inline constexpr size_t kBootBlockHeader = 12;
inline constexpr size_t kMaxBootBlockData = 99;

class BootLoader {
 public:
  enum class State { Off, Signing, Loading };
  struct Block {
    uint8_t part = 0;
    uint32_t address = 0;
    Bytes data;
    uint8_t answer = 0;  // the byte answered, 0 for none
  };

  BootLoader() = default;
  BootLoader(const BootLoader&) = delete;
  BootLoader& operator=(const BootLoader&) = delete;

  // The device the loader answers on (its single bytes, its acknowledgements, its ticker).
  void Attach(KorvaDevice& device);

  // The boot sign the loader sends after a reset; 0: the device does not boot (a reset
  // is a console text like any other).
  void SetSign(uint8_t sign);
  uint8_t Sign() const;
  // false: the device boots but its loader never sends the sign.
  void SetSendsSign(bool sends);
  // Programming steps the loader reports (one 0x60 each) before its 'w'.
  void SetSteps(int steps);
  int Steps() const;
  // The sign goes out periodMs after the reset and every periodMs after that, for at most
  // forMs (the default: 100 ms, 30000 ms).
  void SetSignTiming(uint32_t periodMs, uint32_t forMs);
  // The sign goes out once, delayMs after the reset; the loader then waits for the host.
  void SetSignOnce(uint32_t delayMs);
  // Answers to the blocks to come, one byte each ('-' for none); after them 'y'.
  void PlanBlockAnswers(std::string answers);
  // Answers by block send, counted from 0 in each boot ('-' for none); the plan above and
  // then 'y' for the others.
  void SetAnswersBySend(std::map<int, uint8_t> answers);
  // The bytes answered to the programming telegram; nullopt: 'p', the steps, 'w'.
  void SetProgramAnswer(std::optional<Bytes> bytes);
  // true: the default answer to the programming telegram begins with a 'y' (the
  // telegram was taken), as the download program's loader sends it.
  void SetConfirmsProgramming(bool confirms);

  // The console text "reset": true when the device has restarted into the loader (the
  // text then gets no answer).
  bool OnReset();
  bool Active() const;
  State GetState() const;
  // A telegram while the loader runs (it is not acknowledged).
  void Take(const Bytes& telegram);
  // What the device read; the loader looks for its sign written back.
  void OnInput(const Bytes& bytes);

  // What came: every block of the last boot in order, the files of the blocks answered
  // 'y', and counts.
  std::vector<Block> Blocks() const;
  Bytes File(uint8_t part) const;
  // Every block since the device started, over all boots.
  std::vector<Block> AllBlocks() const;
  // Whether the host wrote the sign back in the last boot.
  bool EchoSeen() const;
  int Resets() const;
  int Programmings() const;
  int Restarts() const;
  // "off", "sending its sign B", "loading (3 blocks)".
  std::string Describe() const;

 private:
  void Tick();
  void Leave();  // lock held

  mutable std::mutex lock_;
  KorvaDevice* device_ = nullptr;
  uint8_t sign_ = 'B';
  bool sendsSign_ = true;
  int steps_ = 11;
  uint32_t signDelayMs_ = 100;
  uint32_t signPeriodMs_ = 100;  // 0: once
  uint32_t signForMs_ = 30000;
  uint32_t signedMs_ = 0;
  bool signSent_ = false;
  bool echoSeen_ = false;
  std::string plan_;
  std::map<int, uint8_t> bySend_;
  int sends_ = 0;
  std::vector<Block> all_;
  std::optional<Bytes> programAnswer_;
  bool confirms_ = false;
  State state_ = State::Off;
  std::vector<Block> blocks_;
  int resets_ = 0;
  int programmings_ = 0;
  int restarts_ = 0;
};

}  // namespace vyd::korva
