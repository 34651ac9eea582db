#pragma once
// The audio-board download: new software for the codec, encoder and decoder boards behind
// the device.
//
// One release is a set of files that share a base name x: eleven board files x.0 to x.10
// and the controller file x.11. The encoder part is x.0 to x.3 and x.5 to x.8 (flag 0x80),
// the decoder part x.4, x.9 and x.10 (flag 0x00); a codec download sends both parts, a
// decoder download the decoder part and an encoder download the encoder part, and each
// the controller file. A board file is a directory of 16-byte entries ended by an entry
// of zeros, each entry whose byte 9 is 0 followed by its program data (the 24-bit length
// in entry bytes 6 to 8, most significant first), and 2 trailing bytes; the controller
// file is sent as it is, announced by its 16-bit length and closed by the 16-bit sum of
// its bytes (so it holds at most 65535 bytes; a longer one is refused before anything is
// sent).
//
// The procedure puts the boards into download mode ('l' 42 1), has their memories cleared
// (0x07, after 0x08 on boards whose encoder information byte is 80 or more), sends every
// file in encoder telegrams to all boards (byte 0 = 5, board 0xFF), waiting after each
// for the device's download response (reply 43, which GetCommand turns into
// ResponseEvent: the application must drain the receive queue meanwhile), leaves
// download mode, and, after asking the operator, restarts the boards (0xA4 0xFF 0x01) and
// searches for them ('l' 31). A failed run always leaves download mode, restarts and
// searches, without asking.
//
// Progress: the Program row the decoder part, the Data row the encoder part, the Eprom
// row the controller file; CRC errors count the data telegrams that went unanswered.
#include <array>
#include <cstdint>
#include <string>

#include "devicelink/DownloadProcedure.h"

namespace vyd::devicelink {

inline constexpr int kAudioCodec = 0;
inline constexpr int kAudioDecoder = 1;
inline constexpr int kAudioEncoder = 2;
inline constexpr int kBoardFiles = 11;
inline constexpr uint8_t kEncoderPartFlag = 0x80;
inline constexpr uint8_t kDecoderPartFlag = 0x00;
inline constexpr uint8_t kAudioBoardsDestination = 5;
inline constexpr uint32_t kAudioPieceBytes = 84;
inline constexpr uint32_t kMaxControllerFile = 65535;
inline constexpr uint32_t kClearWaitMs = 90000;
inline constexpr uint32_t kFirstEntryWaitMs = 90000;
inline constexpr uint32_t kEntryWaitMs = 10000;
inline constexpr uint32_t kPieceWaitMs = 20000;
inline constexpr int kPieceAttempts = 3;

// Operations of the download telegrams (byte 8).
inline constexpr uint8_t kOpEntry = 0x01;
inline constexpr uint8_t kOpProgramData = 0x02;
inline constexpr uint8_t kOpFileEnd = 0x03;
inline constexpr uint8_t kOpControllerStart = 0x04;
inline constexpr uint8_t kOpControllerData = 0x05;
inline constexpr uint8_t kOpControllerEnd = 0x06;
inline constexpr uint8_t kOpClear = 0x07;
inline constexpr uint8_t kOpClearFirst = 0x08;

// Builds a download telegram for all boards: the operation and n data bytes.
void BuildBoardTelegram(CTelegram& t, uint8_t operation, const uint8_t* data, uint32_t n);

class CAudioBoardDownload : public CDownloadProcedure {
 public:
  explicit CAudioBoardDownload(CDownloadLink& link) : CDownloadProcedure(link) {}

  // The board flag of a file index (0 for 11 and more).
  static uint8_t BoardFlag(int index);
  // Whether the audio type loads board file i.
  static bool LoadsFile(int audioType, int index);
  std::string BoardFileName(int index) const;
  std::string ControllerFileName() const;

  // The whole procedure: 1 on success, 0 on failure.
  int RunAudioDownload(int audioType);
  // Adds each board file's length to the program total (flag 0x00) or the data total
  // (flag 0x80); shows the missing ones and returns false when files are missing.
  bool CheckBoardFiles(int audioType, uint64_t& programTotal, uint64_t& dataTotal);
  // Waits up to ms for ResponseEvent or the cancel event; true only for the response.
  bool WaitResponse(uint32_t ms);
  // Up to that many attempts of queue, wait 20000 ms; true when a response came.
  bool SendWithRetry(const CTelegram& telegram, int attempts);
  bool TransferBoardFile(const std::string& path, uint8_t flag, int32_t& percent, uint64_t& done, uint64_t total,
                         uint32_t& firstWait);
  bool TransferControllerFile(const std::string& path, int32_t& percent);

 private:
  void QueueCommand(std::initializer_list<uint8_t> bytes);
  void QueueBoot();
  void Fail(const std::string& text);  // added and shown
  platform::Event m_NeverSet{platform::Event::Kind::Manual};
};

}  // namespace vyd::devicelink
