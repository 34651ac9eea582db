#pragma once
// The boot loader of an emulated device's interface board, as the device link library's
// software download meets it (devicelink/QibDownload.h).
//
// The console text "reset" restarts the device into its boot loader. From then on the
// device acknowledges no telegram and answers in single bytes: it sends its boot sign
// ('A', 'S' or 'B', the board variant) every SignPeriodMs until the host writes the sign
// back (or SignForMs have passed, when it gives up and runs on as before). Then it takes
// the boot data blocks (type 0x24: part, 0, a 32-bit little-endian word address, 1 to 99
// bytes) and answers each with 'y' (received correctly) or 'x' (CRC error); the blocks
// answered 'y' make up the received program file (part 0) and data file (part 1), kept
// for comparison. The programming telegram (0x2C) is answered with 'p', one 0x60 per
// programming step (Steps, 11 for the library's boot loader) and 'w'; after the 'w' the
// device runs its new software and acknowledges again. The restart telegram (0x28) ends
// the boot loader at any point.
//
// What a test or the operator asks for: no boot sign at all, planned answers to the
// blocks ('y', 'x', '-' for none, any other byte as it is), another answer to the
// programming telegram (for example only 'p', as a loader that hangs, or 'p' then 'x').
//
// Every call may come from any thread; the device's thread drives the loader.
#include <cstdint>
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
  // Programming steps the loader reports (one 0x60 each) before its 'w'.
  void SetSteps(int steps);
  int Steps() const;
  void SetSignTiming(uint32_t periodMs, uint32_t forMs);
  // Answers to the blocks to come, one byte each ('-' for none); after them 'y'.
  void PlanBlockAnswers(std::string answers);
  // The bytes answered to the programming telegram; nullopt: 'p', the steps, 'w'.
  void SetProgramAnswer(std::optional<Bytes> bytes);

  // The console text "reset": true when the device has restarted into the loader (the
  // text then gets no answer).
  bool OnReset();
  bool Active() const;
  State GetState() const;
  // A telegram while the loader runs (it is not acknowledged).
  void Take(const Bytes& telegram);
  // What the device read; the loader looks for its sign written back.
  void OnInput(const Bytes& bytes);

  // What came: every block in order, the files of the blocks answered 'y', and counts.
  std::vector<Block> Blocks() const;
  Bytes File(uint8_t part) const;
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
  int steps_ = 11;
  uint32_t signPeriodMs_ = 100;
  uint32_t signForMs_ = 30000;
  uint32_t signedMs_ = 0;
  std::string plan_;
  std::optional<Bytes> programAnswer_;
  State state_ = State::Off;
  std::vector<Block> blocks_;
  int resets_ = 0;
  int programmings_ = 0;
  int restarts_ = 0;
};

}  // namespace vyd::korva
