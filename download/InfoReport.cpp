/*
 * Builds the report as RTF text from the inside out: table rows are formatted first, then the
 * boards part around them, then the frame around everything. Device state is read through the
 * CKorva object, with the boards taken as a copy so that no lock is held while formatting. Parts
 * that do not apply stay empty strings, which the frame's places accept.
 */
#include "download/InfoReport.h"

#include "common/Format.h"
#include "download/Korva.h"

namespace vyd::download {

const char* const kReportFrame =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
    "\\pard\\tx3976\\tx9088\\f0\\fs24"
    "{\\b Hardware Version:}\\tab %s\\par"
    "\\par"
    "{\\b Software Version QIB:}\\tab %s\\par"
    "\\par"
    "%s%s"
    "\\pard\\par}";

const char* const kReportS0Part = "{\\b S0 Interface Software Version:}\\tab %s\\par\\par";

// The second \pard gives the rows tab stops of their own, so a column moved in the heading must be
// moved there too.
const char* const kReportBoards =
    "\\pard{\\b Detected Audio Boards:}\\par"
    "{\\fs8 \\par}"
    "\\pard\\tx142\\tx994\\tx2698\\tx3692\\tx5112\\tx6390\\tx7952\\fs20"
    "\\tab Address\\tab Type\\tab AES/EBU\\tab Name\\tab Boot Eprom\\tab Version\\tab State\\par"
    "------------------------------------------------------------------------"
    "------------------------------------------------------------------------\\par"
    "\\pard\\tx150\\tx994\\tx2982\\tx3692\\tx5396\\tx6390\\tx7952\\fs20 "
    "%s";

// "A{1}" becomes "A\{1\}"; other bytes pass through unchanged.
std::string RtfEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

std::string BuildInfoReport(CKorva& device) {
  const CDeviceInfo& info = device.DeviceInfo();
  // 1.
  std::string s0;
  if (info.HasS0Interface()) s0 = Format(kReportS0Part, info.GetS0VersionText().c_str());
  // 2.
  std::string boards;
  const std::vector<CAudioCodecBoard> list = device.BoardsCopy();
  // Without boards the heading and rule are left out as well.
  if (!list.empty()) {
    // Besides HasSti and a known type, bits 0x08 and 0x10 must both be clear: type 0x10 hides the
    // CT text.
    const bool ctShown = info.HasSti() && info.Type() != CDeviceInfo::kNoType && !(info.Type() & 0x18);
    std::string rows;
    for (const CAudioCodecBoard& b : list) {
      const std::string name = RtfEscape(b.Name());
      // each cell is a text of the device: escaped, and passed as an argument, never as a format
      if (b.IsQx5()) {
        // Blanks fill the last four cells, so this row has eight cells like the other kind.
        rows += Format("\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\par",
                       RtfEscape(b.AddressText()).c_str(), RtfEscape(b.TypeText()).c_str(), "yes", name.c_str(), " ",
                       " ", " ", " ");
      } else {
        const std::string ct = ctShown ? (b.CtEnabled() ? "CT enabled" : "CT locked") : "";
        rows += Format("\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\tab %s\\par",
                       RtfEscape(b.AddressText()).c_str(), RtfEscape(b.TypeText()).c_str(), b.AesEbuText().c_str(),
                       name.c_str(), RtfEscape(b.BootEpromText()).c_str(), RtfEscape(b.VersionText()).c_str(),
                       b.StateOk() ? "OK" : "Error", ct.c_str());
      }
    }
    boards = Format(kReportBoards, rows.c_str());
  }
  // 3.
  return Format(kReportFrame, RtfEscape(info.GetModelText()).c_str(), RtfEscape(info.GetQibVersionText()).c_str(),
                s0.c_str(), boards.c_str());
}

}  // namespace vyd::download
