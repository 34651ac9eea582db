/*
 * Runs the modal sheets and dialogs behind the view's commands and hands the user's choice back as
 * an optional, empty when there is none. The stream sheet is built here: its pages are filled from
 * the request, the sheet runs, and the pages are read back into a copy of the request's stream.
 * The scheduler sheet is left to a function given at construction, and the profile and name
 * dialogs to helper functions.
 */
#include "mainprogram/ui/shell/ViewSheets.h"

#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/StreamTypes.h"
#include "mainprogram/ui/dialogs/ButtonMessageBox.h"
#include "mainprogram/ui/dialogs/FigDialogs.h"
#include "mainprogram/ui/dialogs/FileDialogs.h"
#include "mainprogram/ui/sheets/StreamSheet.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

std::optional<CStreamData> CProgramViewSheets::RunStreamSheet(const StreamSheet& sheet) {
  CPSStreamCfg ps(sheet.title, m_parent, 0);
  ps.SetDocument(m_streamDocument);
  // A local copy, because the codec page takes a non-const pointer and the request is const.
  CCodecTable codecs = sheet.codecs;
  ps.m_codec.SetCodecTable(&codecs, static_cast<int>(codecs.size()));
  // The name page points into the request's own stream list, so the request must stay alive until
  // the sheet has closed.
  ps.m_name.m_pStreams = &sheet.configuration.GetStreamList();
  ps.m_rate.m_config = sheet.configuration;
  ps.m_type.m_strInfo = sheet.warning;
  if (sheet.edit) {
    const CStreamData& s = sheet.stream;
    ps.m_type.SetEditFlag(true);
    ps.m_type.SetStreamType(GetStreamKind(s.GetType(), s.GetTypeExtension()), s.GetTypeExtension());
    ps.m_type.SetVirtual(s.IsVirtual());
    ps.m_type.SetExternal(s.IsExternal());
    ps.m_name.m_strName = s.GetName();
    ps.m_name.m_nStreamId = s.GetId();
    ps.m_mode.m_nMode = static_cast<int>(s.GetCodingMode());
    ps.m_mode.m_nSampling = s.IsLowSamplingRate() ? 1 : 0;
    ps.m_rate.SetRate(s.GetRate());
    // The search gives an index into the table, whereas the page holds the encoder's number. A
    // negative index leaves the page's slot as it was.
    const int slot = s.FindCodecIndex(codecs);
    if (slot >= 0) ps.m_codec.m_nSlot = codecs[static_cast<size_t>(slot)].GetNumber();
    // the page is opened only when the sheet has that many pages
    if (sheet.startPage >= 0 && sheet.startPage < ps.GetPageCount()) ps.SetActivePage(sheet.startPage);
  } else {
    ps.SetWizardMode();
  }
  const int result = ps.DoModal();
  if (result != platform::ID_WIZFINISH && result != platform::IDOK) return std::nullopt;
  // Starting from the request's stream keeps the values that GetStreamData does not write.
  CStreamData stream = sheet.stream;
  if (!ps.GetStreamData(stream)) return std::nullopt;
  return stream;
}

std::optional<IViewSheets::SchedulerChoice> CProgramViewSheets::RunSchedulerSheet(const SchedulerSheet& sheet) {
  // Calling an empty std::function would throw, so a missing runner ends like a cancelled sheet.
  if (!m_scheduler) return std::nullopt;
  return m_scheduler(sheet);
}

std::optional<std::string> CProgramViewSheets::SelectProfile(const std::vector<std::string>& profiles,
                                                             const std::string& currentProfile,
                                                             const std::string& preset) {
  return RunSelectProfileDialog(profiles, currentProfile, preset, m_parent);
}

std::optional<std::string> CProgramViewSheets::AskName(const std::string& item) { return AskNewName(item, "", m_parent); }

void CProgramViewSheets::ShowOtherProfileBox() {
  CButtonMessageBox box(m_parent);
  box.SetTitle("Reconfiguring in a different profile!");
  box.SetRichText(true);
  box.SetMessage(IDS_OTHER_PROFILE);
  box.AddButton(7, true, true, " OK ");
  box.SetIcon(IDI_EXCLAMATION);
  // The result is not used, as the box has a single button and leaves nothing to choose.
  box.DoModal();
}

}  // namespace vyd::mainprogram
