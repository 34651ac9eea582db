/*
 * Carries the state of one download run between the dialog and the worker. Fill copies the
 * request's pointers without owning their targets, so these must outlive the run. The reporting
 * helpers and the cancel checks work through those pointers, and a null target just drops the
 * report.
 */
#include "download/DownloadJob.h"

#include "download/Korva.h"
#include "platform/MessageService.h"

namespace vyd::download {

void CDownloadJob::Fill(const DownloadStartRequest& request, CKorva* dev) {
  stopEvent = request.stopEvent;
  cancelWord = request.cancelWord;
  messageList = request.messageList;
  device = dev;
  basePath = request.basePath;
  notifyWindow = request.notifyWindow;
  copyDataId = request.copyDataId;
}

void CDownloadJob::ReportProgress() {
  if (!notifyWindow) return;
  DownloadProgress p;
  p.first = firstProgress;
  p.second = secondProgress;
  p.third = thirdProgress;
  p.retries = retryCount;
  p.running = running;
  notifyWindow->ReportProgress(copyDataId, p);
}

void CDownloadJob::MessageLine(std::string_view text) {
  if (messageList) messageList->AddLine(text);
}

void CDownloadJob::ClearMessages() {
  if (messageList) messageList->ResetContent();
}

void CDownloadJob::MessageBox(std::string_view text) {
  platform::AfxMessageBox(text, platform::MB_OK);
}

platform::Clock& CDownloadJob::Clock() const {
  return device ? *device->GetClockForUnits() : platform::DefaultClock();
}

void CDownloadJob::KeepStop() {
  if (stopEvent) stopEvent->Set();
}

bool CDownloadJob::Pause(uint32_t ms) {
  if (Cancelled()) return false;
  if (!stopEvent) {
    // without an event the cancel word is looked at every tenth of a second
    for (uint32_t left = ms; left > 0 && !Cancelled();) {
      // The last step is cut to the rest: 250 ms sleeps 100, 100 and 50.
      const uint32_t step = left < 100 ? left : 100;
      Clock().Sleep(step);
      left -= step;
    }
  } else if (Clock().WaitEvent(*stopEvent, ms)) {
    KeepStop();
    return false;
  }
  // The cancel word can change during the wait without the event being set, so it is read once
  // more.
  return !Cancelled();
}

}  // namespace vyd::download
