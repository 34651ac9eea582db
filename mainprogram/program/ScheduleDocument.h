#pragma once
// The schedule document type of the main program (string 136) as the program plugs it
// in: the document with its scheduler window, the parts of that window the configuration
// document's windows use (the reconfiguration item sheet, the TTL input dialog), and the
// link to the configuration document whose scheduler it shows.
#include <memory>

#include "mainprogram/program/ProgramAdapters.h"

namespace vyd::mainprogram {

class IScheduleDocumentSide {
 public:
  virtual ~IScheduleDocumentSide() = default;
  // The factory of the schedule document type; none when this build has no scheduler
  // window.
  virtual OpenedDocument OpenDocument() = 0;
  virtual SchedulerSide WindowParts() = 0;
  // The configuration document and its main frame, once they have started.
  virtual void SetConfigDocument(CMavrokDoc* document, IFrameWindow* mainFrame) = 0;
};

std::unique_ptr<IScheduleDocumentSide> MakeScheduleDocumentSide();

}  // namespace vyd::mainprogram
