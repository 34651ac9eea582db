#pragma once
// The device object's console output: the text the device sends (and the System Panel's
// own answers) appended to the panel's output edit, a line at a time, with the last 21
// lines in view. Without a bound edit (or when its window has gone) nothing happens.
#include <cstddef>
#include <string_view>

namespace vyd::download {

// The multi-line edit the sink writes into, as an edit control offers it (character
// positions count the CR LF line ends of the edit's text).
class COutputEdit {
 public:
  virtual ~COutputEdit() = default;
  virtual bool IsWindow() const = 0;
  virtual size_t GetTextLength() const = 0;
  virtual void SetSel(size_t start, size_t end) = 0;
  virtual void ReplaceSel(std::string_view text) = 0;
  virtual int GetLineCount() const = 0;
  virtual int GetFirstVisibleLine() const = 0;
  virtual void LineScroll(int lines) = 0;
};

class CTextSink {
 public:
  static constexpr int kLinesInView = 21;
  // Above this many characters the first kCutChars give way to a line end.
  static constexpr size_t kMaxChars = 64000;
  static constexpr size_t kCutChars = 32000;

  void SetEdit(COutputEdit* edit) { edit_ = edit; }
  COutputEdit* Edit() const { return edit_; }
  // "\r\n", "\n\r", "\r" and "\n" each end one line; every line goes in with "\r\n", a
  // rest without a line end as it is.
  void Append(std::string_view text);

 private:
  COutputEdit* edit_ = nullptr;
};

}  // namespace vyd::download
