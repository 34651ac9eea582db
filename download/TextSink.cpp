#include "download/TextSink.h"

#include <string>

namespace vyd::download {

void CTextSink::Append(std::string_view text) {
  if (!edit_ || !edit_->IsWindow()) return;
  if (edit_->GetTextLength() > kMaxChars) {
    edit_->SetSel(0, kCutChars);
    edit_->ReplaceSel("\r\n");
  }
  const size_t end = edit_->GetTextLength();
  edit_->SetSel(end, end);
  std::string line;
  char lastEnd = 0;  // the line end that ended the last line, while nothing else followed
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (lastEnd != 0 && c != lastEnd) {
        lastEnd = 0;  // the second half of "\r\n" or "\n\r"
        continue;
      }
      edit_->ReplaceSel(line + "\r\n");
      line.clear();
      lastEnd = c;
      continue;
    }
    lastEnd = 0;
    line += c;
  }
  if (!line.empty()) edit_->ReplaceSel(line);
  const int lines = edit_->GetLineCount();
  if (lines > kLinesInView) edit_->LineScroll(lines - kLinesInView - edit_->GetFirstVisibleLine());
}

}  // namespace vyd::download
