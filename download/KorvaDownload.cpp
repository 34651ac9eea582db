// The download starters of the device object: one worker thread per download, which
// makes the download job from the start request, runs the procedure and reports the
// end in a message box.
#include "download/Korva.h"

#include <utility>

#include "platform/MessageService.h"

namespace vyd::download {
namespace {

constexpr const char* kCaption = "KORVA";

void Box(const char* text) { platform::MessageBox(text, kCaption, platform::MB_OK); }

}  // namespace

bool CKorva::StartQibDownload(const DownloadStartRequest& request) {
  return StartDownload(DownloadKind::Qib, request);
}

bool CKorva::StartS0Download(const DownloadStartRequest& request) {
  return StartDownload(DownloadKind::S0, request);
}

bool CKorva::StartAudioBoardDownload(const DownloadStartRequest& request) {
  return StartDownload(DownloadKind::Audio, request);
}

bool CKorva::JoinDownload(uint32_t ms) {
  if (!downloadThread_) return true;
  return downloadThread_->Join(ms);
}

bool CKorva::StartDownload(DownloadKind kind, const DownloadStartRequest& request) {
  if (downloadThread_ && downloadThread_->Running()) return false;
  // the start block: the request and this object, taken over by the worker
  auto copied = std::make_shared<platform::Event>(platform::Event::Kind::Manual);
  const DownloadStartRequest block = request;
  downloadThread_ = std::make_unique<platform::WorkerThread>();
  const bool started = downloadThread_->Start("Download", [this, kind, block, copied] {
    RunDownload(kind, block, *copied);
  });
  if (!started) return false;
  copied->Wait();
  return true;
}

void CKorva::RunDownload(DownloadKind kind, const DownloadStartRequest& request, platform::Event& copied) {
  switch (kind) {
    case DownloadKind::Qib: {
      CDownloadJob job;
      job.Fill(request, this);
      copied.Set();
      SetDownloadRunning(true);
      QibDownload(job, true);
      SetDownloadRunning(false);
      return;
    }
    case DownloadKind::S0: {
      CDownloadJob job;
      job.Fill(request, this);
      copied.Set();
      SetDownloadRunning(true);
      Box(S0Download(job) ? "Download was successful" : "Download failed");
      SetDownloadRunning(false);
      return;
    }
    case DownloadKind::Audio: {
      CAudioDownloadJob job;
      job.Fill(request, this);
      copied.Set();
      SetDownloadRunning(true);
      // the kinds among the detected boards
      const auto [count, kinds] = WithBoards([](const CAudioBoardList& list) {
        bool seen[5] = {};
        for (size_t i = 0; i < list.Count(); ++i) seen[static_cast<int>(list.Board(i)->Kind())] = true;
        const int n = seen[static_cast<int>(BoardKind::Codec)] + seen[static_cast<int>(BoardKind::Encoder)] +
                      seen[static_cast<int>(BoardKind::Decoder)] + seen[static_cast<int>(BoardKind::DecoderBoard)];
        return std::make_pair(list.Count(), n);
      });
      if (count == 0) Box("No Audio Board detected !");
      if (kinds > 1) {
        Box("There are different types of audio boards in the system (Codec/Encoder/Decoder) !\n"
            "The download will only work with one type.");
        SetDownloadRunning(false);
        return;
      }
      if (!AudioBoardDownload(job, request.downloadType)) {
        Box("Download failed");
        SetDownloadRunning(false);
        return;
      }
      WaitForReplyEvent(0, 5);
      ClearBoards();
      if (!RequestCodecList(true, 6, true)) {
        Box("Download finished");
        SetDownloadRunning(false);
        return;
      }
      // the boards have just been booted: the pauses run their time also after a cancel.
      // The queries go to the boards of the new list; their answers fill the list itself
      for (CAudioCodecBoard& b : BoardsCopy()) {
        b.RequestParameterList();
        WaitForReplyEvent(0, 1);
        b.RequestBoardInformation();
        WaitForReplyEvent(0, 1);
        b.RequestAnswer80();
        WaitForReplyEvent(0, 1);
      }
      RequestDeviceInfo(true, 6, true);
      const bool good = WithBoards([](const CAudioBoardList& list) {
        bool ok = list.Count() > 0;
        for (size_t i = 0; i < list.Count(); ++i)
          if (!list.Board(i)->StateOk()) ok = false;
        return ok;
      });
      Box(good ? "Download was successful" : "Download failed");
      SetDownloadRunning(false);
      return;
    }
  }
}

}  // namespace vyd::download
