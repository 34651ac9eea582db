/*
 * Loads new program files from disk into the audio boards and their controller over the encoder
 * link. RunAudioDownload checks the files first, switches download mode on, has the boards
 * cleared, and then sends the board files in index order, followed by the controller file. Nearly
 * every transfer step sends one telegram and waits on the link's ResponseEvent, which has to be
 * reset before the send so that an earlier answer is not taken for the new one. Progress lives in
 * the percent, CrcErrors and Busy members, which ReportProgress passes on. Once clearing has
 * begun, a failed or cancelled transfer still leaves download mode, boots and searches for the
 * codecs.
 */
#include "devicelink/AudioBoardDownload.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/Format.h"
#include "devicelink/CommandCodes.h"
#include "platform/MessageService.h"

namespace vyd::devicelink {
namespace {

constexpr uint8_t kDownloadModeCode = 42;
constexpr uint8_t kSearchCode = 31;
constexpr size_t kEntrySize = 16;
constexpr size_t kTrailerSize = 2;
constexpr uint32_t kBoardDataAt = 9;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode matters on Windows, where text mode would translate line ends and the bytes read
// would no longer match the length measured. A file that can't be opened gives an empty File.
File OpenShared(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// Measures by seeking to the end, then rewinds, so a caller can read from the first byte
// afterwards. ftell reports failure as a negative value, which must be caught before the cast to
// unsigned.
bool Length(std::FILE* f, uint64_t& out) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f);
  if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  out = static_cast<uint64_t>(end);
  return true;
}

}  // namespace

// Reuses the encoder telegram's layout and then overwrites byte 0 with the audio boards'
// destination, so the order of the first two calls matters. The payload starts at byte 9: 16 bytes
// of data give a length of 25. With n of 0, data may be null.
void BuildBoardTelegram(CTelegram& t, uint8_t operation, const uint8_t* data, uint32_t n) {
  BuildEncoderTelegram(t, 0, {kAllEncoders, 0x00, operation});
  t.SetByte(0, kAudioBoardsDestination);
  if (n) t.WriteBytes(kBoardDataAt, data, n);
  t.SetLength(kBoardDataAt + n);
}

uint8_t CAudioBoardDownload::BoardFlag(int index) {
  switch (index) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 8: return kEncoderPartFlag;
    default: return kDecoderPartFlag;  // 4, 9, 10, and every index of 11 or more
  }
}

// A codec takes both kinds of file, a decoder or encoder only those whose flag matches: index 4
// goes to a decoder, index 5 to an encoder. An unknown type loads nothing, so CheckBoardFiles
// passes it and RunAudioDownload has to reject it itself.
bool CAudioBoardDownload::LoadsFile(int audioType, int index) {
  switch (audioType) {
    case kAudioCodec: return true;
    case kAudioDecoder: return BoardFlag(index) == kDecoderPartFlag;
    case kAudioEncoder: return BoardFlag(index) == kEncoderPartFlag;
    default: return false;
  }
}

std::string CAudioBoardDownload::BoardFileName(int index) const { return Format("%s.%d", BaseName.c_str(), index); }

std::string CAudioBoardDownload::ControllerFileName() const { return Format("%s.11", BaseName.c_str()); }

// Goes through all files before reporting, so one message names every missing one. The totals are
// whole file lengths, including directory entries and trailer, while TransferBoardFile counts only
// program data as done.
bool CAudioBoardDownload::CheckBoardFiles(int audioType, uint64_t& programTotal, uint64_t& dataTotal) {
  std::string missing;
  for (int i = 0; i < kBoardFiles; ++i) {
    if (!LoadsFile(audioType, i)) continue;
    const std::string path = BoardFileName(i);
    File f = OpenShared(path);
    uint64_t length = 0;
    if (!f || !Length(f.get(), length)) {
      missing += "\n" + path;
      continue;
    }
    (BoardFlag(i) == kEncoderPartFlag ? dataTotal : programTotal) += length;
  }
  if (missing.empty()) return true;
  ShowMessage(Format("Following files couldn't be found:%s", missing.c_str()));
  return false;
}

// True only for a response. A timeout and a cancel both give false, and callers tell them apart
// with Cancelled(). Without UseCancelEvent, m_NeverSet takes the second place in the wait.
bool CAudioBoardDownload::WaitResponse(uint32_t ms) {
  platform::Event* cancel = UseCancelEvent ? &Cancel->Event : &m_NeverSet;
  return Link->GetClock().WaitAny({&Link->ResponseEvent, cancel}, ms) == 0;
}

// Resends the same telegram after each timeout, but stops at once on a cancel. CrcErrors grows by
// one per unanswered attempt, the last included, so three attempts without an answer add 3. No
// message is shown on failure.
bool CAudioBoardDownload::SendWithRetry(const CTelegram& telegram, int attempts) {
  for (int i = 0; i < attempts; ++i) {
    Link->ResponseEvent.Reset();
    Link->SendTelegram(telegram);
    if (WaitResponse(kPieceWaitMs)) return true;
    if (Cancelled()) return false;
    ++CrcErrors;
    ReportProgress();
  }
  return false;
}

void CAudioBoardDownload::Fail(const std::string& text) {
  AddMessage(text);
  ShowMessage(text);
}

void CAudioBoardDownload::QueueCommand(std::initializer_list<uint8_t> bytes) {
  CCommandTelegram t;
  BuildCommandTelegram(t, 0, bytes);
  Link->SendTelegram(t);
}

void CAudioBoardDownload::QueueBoot() {
  CEncoderTelegram t;
  BuildEncoderTelegram(t, 0, {kAllEncoders, 0x01});
  Link->SendTelegram(t);
}

// Reads a sequence of 16-byte directory entries, each followed by its program data if it has any,
// up to an all-zero entry and a two-byte trailer. firstWait, done and percent belong to the caller
// and carry over from file to file.
bool CAudioBoardDownload::TransferBoardFile(const std::string& path, uint8_t flag, int32_t& percent, uint64_t& done,
                                            uint64_t total, uint32_t& firstWait) {
  File f = OpenShared(path);
  if (!f) {
    Fail(Format("File %s not found!", path.c_str()));
    return false;
  }
  CEncoderTelegram entry;
  CEncoderTelegram piece;
  for (;;) {
    uint8_t bytes[kEntrySize];
    if (std::fread(bytes, 1, kEntrySize, f.get()) < kEntrySize) {
      Fail(Format("File %s too short in directory entry!", path.c_str()));
      return false;
    }
    bool zero = true;
    for (uint8_t b : bytes) zero = zero && b == 0;
    if (zero) break;
    BuildBoardTelegram(entry, static_cast<uint8_t>(flag | kOpEntry), bytes, kEntrySize);
    Link->ResponseEvent.Reset();
    Link->SendTelegram(entry);
    // An entry is sent once, without the retries that data pieces get. The extra firstWait applies
    // until the first entry is answered; being a reference, it then stays 0 for later files too.
    if (!WaitResponse(firstWait + kEntryWaitMs)) {
      if (Cancelled()) {
        AddMessage("Download canceled!");
      } else {
        Fail("No response after directory entry!");
      }
      return false;
    }
    firstWait = 0;
    // A nonzero byte 9 means no program data follows in the file, so the next 16 bytes are another
    // entry.
    if (bytes[9] != 0) continue;
    // The data length is 24 bits, high byte first: bytes 00 01 2C give 300.
    uint32_t left = (static_cast<uint32_t>(bytes[6]) << 16) | (static_cast<uint32_t>(bytes[7]) << 8) | bytes[8];
    while (left > 0) {
      const uint32_t n = left < kAudioPieceBytes ? left : kAudioPieceBytes;
      uint8_t data[kAudioPieceBytes];
      if (std::fread(data, 1, n, f.get()) < n) {
        Fail(Format("File %s too short in prg data!", path.c_str()));
        return false;
      }
      BuildBoardTelegram(piece, static_cast<uint8_t>(flag | kOpProgramData), data, n);
      if (!SendWithRetry(piece, kPieceAttempts)) return false;
      left -= n;
      done += n;
      percent = PercentPlusOne(done, total);
      ReportProgress();
    }
  }
  uint8_t trailer[kTrailerSize];
  if (std::fread(trailer, 1, kTrailerSize, f.get()) < kTrailerSize) {
    Fail(Format("File %s too short !", path.c_str()));
    return false;
  }
  CEncoderTelegram end;
  BuildBoardTelegram(end, static_cast<uint8_t>(flag | kOpFileEnd), trailer, kTrailerSize);
  return SendWithRetry(end, kPieceAttempts);
}

// Sends the length, the data in pieces, and finally the low 16 bits of the byte sum, both values
// high byte first. A file of 300 bytes of FF announces 01 2C; its sum is 76500, or 12AD4 in hex,
// so it closes with 2A D4. An empty file sends only the start and end telegrams, with zeros.
bool CAudioBoardDownload::TransferControllerFile(const std::string& path, int32_t& percent) {
  File f = OpenShared(path);
  uint64_t length = 0;
  if (!f || !Length(f.get(), length)) {
    Fail(Format("File %s not found!", path.c_str()));
    return false;
  }
  if (length > kMaxControllerFile) {
    Fail(Format("File %s too long for the controller (at most 65535 bytes)!", path.c_str()));
    return false;
  }
  CEncoderTelegram t;
  const uint8_t announced[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  BuildBoardTelegram(t, kOpControllerStart, announced, 2);
  if (!SendWithRetry(t, kPieceAttempts)) return false;
  uint32_t sum = 0;
  uint64_t sent = 0;
  while (sent < length) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length - sent, kAudioPieceBytes));
    uint8_t data[kAudioPieceBytes];
    if (std::fread(data, 1, n, f.get()) < n) {
      Fail(Format("File %s too short !", path.c_str()));
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) sum += data[i];
    BuildBoardTelegram(t, kOpControllerData, data, n);
    if (!SendWithRetry(t, kPieceAttempts)) return false;
    sent += n;
    percent = Percent(sent, length);
    ReportProgress();
  }
  const uint8_t closing[2] = {static_cast<uint8_t>((sum >> 8) & 0xFF), static_cast<uint8_t>(sum & 0xFF)};
  BuildBoardTelegram(t, kOpControllerEnd, closing, 2);
  return SendWithRetry(t, kPieceAttempts);
}

// Returns 1 only when every file was transferred, even if the user then declines the reset. The
// checks up to the controller's length return 0 before any telegram is sent.
int CAudioBoardDownload::RunAudioDownload(int audioType) {
  uint32_t firstWait = kFirstEntryWaitMs;
  ClearMessages();
  uint64_t programTotal = 0, dataTotal = 0;
  if (!CheckBoardFiles(audioType, programTotal, dataTotal)) {
    AddMessage("Not all files available !");
    return 0;
  }
  switch (audioType) {
    case kAudioCodec: AddMessage("Starting Audio Codec Download"); break;
    case kAudioDecoder: AddMessage("Starting Audio Decoder Download"); break;
    case kAudioEncoder: AddMessage("Starting Audio Encoder Download"); break;
    default: AddMessage("Unknown Download Type !"); return 0;
  }
  // The controller file announces its length in 16 bits: a longer one would be misstated.
  {
    const std::string controller = ControllerFileName();
    File f = OpenShared(controller);
    uint64_t length = 0;
    if (f && Length(f.get(), length) && length > kMaxControllerFile) {
      Fail(Format("File %s too long for the controller (at most 65535 bytes)!", controller.c_str()));
      return 0;
    }
  }

  // Whatever happens from here on, the dialog goes back to idle.
  struct IdleOnExit {
    CAudioBoardDownload& p;
    ~IdleOnExit() {
      // The normal exits clear Busy and report by themselves, so this acts only when an exception
      // leaves the function. ReportProgress may throw as well, and an exception escaping a
      // destructor during unwinding would end the program.
      if (!p.Busy) return;
      p.Busy = 0;
      try {
        p.ReportProgress();
      } catch (...) {
      }
    }
  } idle{*this};
  Busy = 1;
  ProgramPercent = DataPercent = EpromPercent = CrcErrors = 0;
  ReportProgress();
  Cancel->Flag.store(0);

  AddMessage("Clearing EPROMS --- please wait");
  Link->WaitSeconds(2);
  Link->ResponseEvent.Reset();
  QueueCommand({kDownloadModeCode, 1});
  Link->WaitSeconds(2);
  // Only an info byte of 80 or more gets this additional telegram; at 79 the general clear follows
  // directly.
  if (Link->GetEncoderInfoByte() >= 80) {
    Link->ResponseEvent.Reset();
    CEncoderTelegram first;
    BuildBoardTelegram(first, kOpClearFirst, nullptr, 0);
    Link->SendTelegram(first);
    Link->WaitSeconds(2);
  }
  // Nothing waited for an answer to the preceding telegrams, so one that came meanwhile must not
  // pass for the answer to kOpClear.
  Link->ResponseEvent.Reset();
  CEncoderTelegram clear;
  BuildBoardTelegram(clear, kOpClear, nullptr, 0);
  Link->SendTelegram(clear);

  bool ok = false;
  if (!WaitResponse(kClearWaitMs)) {
    AddMessage(Cancelled() ? "Download canceled!" : "No boot sign received!");
  } else {
    AddMessage("OK");
    // Encoder and program files count separately, because a codec download alternates between both
    // kinds and each has its own percentage.
    uint64_t programDone = 0, dataDone = 0;
    ok = true;
    for (int i = 0; i < kBoardFiles && ok; ++i) {
      if (!LoadsFile(audioType, i)) continue;
      const std::string path = BoardFileName(i);
      AddMessage(Format("File %s", path.c_str()));
      const uint8_t flag = BoardFlag(i);
      ok = flag == kEncoderPartFlag ? TransferBoardFile(path, flag, DataPercent, dataDone, dataTotal, firstWait)
                                    : TransferBoardFile(path, flag, ProgramPercent, programDone, programTotal, firstWait);
    }
    if (ok) {
      const std::string controller = ControllerFileName();
      AddMessage(Format("File %s", controller.c_str()));
      ok = TransferControllerFile(controller, EpromPercent);
    }
  }

  if (ok) {
    Link->WaitSeconds(2);
    Link->ResponseEvent.Reset();
    QueueCommand({kDownloadModeCode, 0});
    // Without a NotifyWindow there is no one to ask, so the boot goes ahead.
    bool boot = true;
    if (NotifyWindow)
      boot = ShowBox("Activation of the software after reset! Reset?", "Question",
                     platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    if (boot) {
      AddMessage("Booting Codecs ....");
      QueueBoot();
      Link->WaitSeconds(20);
    }
    QueueCommand({kSearchCode});
    AddMessage("Searching Codecs ....");
    Link->WaitSeconds(20);
    Busy = 0;
    ReportProgress();
    return 1;
  }
  // After a failure the boot is not optional: download mode is switched off and the codecs restart
  // without a question.
  Link->ResponseEvent.Reset();
  QueueCommand({kDownloadModeCode, 0});
  AddMessage("Booting Codecs ....");
  QueueBoot();
  Link->WaitSeconds(10);
  QueueCommand({kSearchCode});
  AddMessage("Searching Codecs ....");
  Link->WaitSeconds(20);
  Busy = 0;
  ReportProgress();
  return 0;
}

}  // namespace vyd::devicelink
