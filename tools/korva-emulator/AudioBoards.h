#pragma once
// The audio boards behind an emulated device as the device link library's software
// download (devicelink/AudioBoardDownload.h) and the download program (download/) meet
// them.
//
// A download telegram is an encoder command (0xA4) with byte 0 = 5 (the audio boards),
// byte 6 = 0xFF (all boards), byte 7 = 0 and the operation in byte 8: 0x07 clears the
// boards' memories (0x08 before it on newer boards), flag | 0x01 is a directory entry of
// a board file (16 bytes), flag | 0x02 program data of the entry before, flag | 0x03 the
// file's 2 trailing bytes (flag 0x80 for the encoder part, 0x00 for the decoder part),
// 0x04 the controller file's 16-bit length, 0x05 controller data, 0x06 the 16-bit sum of
// the controller data. Each is answered with the download response 'l' 43. The boards
// keep what came: each board file rebuilt byte for byte (the entries, their data, the
// closing entry of 16 zero bytes, which is not sent, and the trailing bytes), and the
// controller file with its announced length and sum.
//
// Every telegram to the boards (byte 0 = 5, 0xA4) is recorded as the device got it, a
// download telegram or not, lost or not.
//
// Around the transfer the device gets 'l' 42 1 and 'l' 42 0 (download mode on and off;
// the values are recorded), the boot telegram (0xA4 0xFF 0x01) and 'l' 31 (search the
// boards); they are counted.
//
// What a test or the operator asks for: no answer to some operations (the boards take
// them and stay silent), or download telegrams lost on their way to the boards (the next
// n, or given by their number counted from 0 since the device started; the device
// acknowledges them; the boards never see them, so nothing is kept or answered).
//
// Every call may come from any thread; the device's thread drives the boards.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::korva {

inline constexpr uint8_t kAudioBoardsAddress = 5;
inline constexpr uint8_t kDownloadResponse = 43;

class AudioBoards {
 public:
  struct BoardFile {
    uint8_t flag = 0;  // 0x80 encoder part, 0x00 decoder part
    Bytes bytes;       // the file as rebuilt
    bool complete = false;
  };
  struct Controller {
    uint16_t announced = 0;  // the length of operation 0x04
    Bytes bytes;
    uint16_t sum = 0;        // the sum of operation 0x06
    bool started = false;
    bool complete = false;
    bool SumMatches() const;
  };

  AudioBoards() = default;
  AudioBoards(const AudioBoards&) = delete;
  AudioBoards& operator=(const AudioBoards&) = delete;

  // Whether the telegram is a download telegram; its replies are added.
  bool Take(const Bytes& telegram, std::vector<Bytes>& replies);
  void SetDownloadMode(bool on);
  // The value byte of 'l' 42 as it came (0xFF when it had none).
  void RecordDownloadMode(uint8_t value);
  void Boot();
  void Search();

  // No answer to this operation (until cleared with nullopt); the others are answered.
  void SilenceOperation(std::optional<uint8_t> operation);
  // No answer to any of these operations.
  void SilenceOperations(std::set<uint8_t> operations);
  // The download telegrams of these numbers (from 0, since the device started) are lost.
  void LoseTelegrams(std::set<int> numbers);
  // The next n download telegrams (of this operation only, when given) are lost on their
  // way to the boards.
  void LoseAnswers(int n, std::optional<uint8_t> operation = std::nullopt);
  // How many answers have been left out so far (silenced or lost).
  int Unanswered() const;

  // What came since the last 0x07 (the start of a download).
  std::vector<BoardFile> Files() const;
  Controller GetController() const;
  // Every operation in order, since the device started.
  std::vector<uint8_t> Operations() const;
  // Every telegram to the boards (bytes 0 .. L-1), in order, since the device started.
  std::vector<Bytes> Telegrams() const;
  // The data (bytes from 9) of every telegram of this operation, joined.
  Bytes Data(uint8_t operation) const;
  std::vector<uint8_t> ModeValues() const;
  bool DownloadMode() const;
  int ModeChanges() const;
  int Boots() const;
  int Searches() const;
  int Clears() const;
  std::string Describe() const;

 private:
  mutable std::mutex lock_;
  std::set<uint8_t> silent_;
  std::set<int> loseNumbers_;
  int sends_ = 0;
  std::vector<Bytes> telegrams_;
  std::vector<uint8_t> modeValues_;
  int lose_ = 0;
  std::optional<uint8_t> loseOp_;
  int unanswered_ = 0;
  std::vector<BoardFile> files_;
  Controller controller_;
  std::vector<uint8_t> operations_;
  bool downloadMode_ = false;
  int modeChanges_ = 0;
  int boots_ = 0;
  int searches_ = 0;
  int clears_ = 0;
};

}  // namespace vyd::korva
