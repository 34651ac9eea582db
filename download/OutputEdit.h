#pragma once
// The multi-line, read-only output edit of the System Panel as the device's text sink
// writes into it (TextSink.h): character positions count each line end as CR LF, as in
// an edit control.
#include <QPlainTextEdit>

#include "download/TextSink.h"

namespace vyd::download {

class CQtOutputEdit : public QPlainTextEdit, public COutputEdit {
 public:
  explicit CQtOutputEdit(QWidget* parent = nullptr);
  bool IsWindow() const override { return true; }
  size_t GetTextLength() const override;
  void SetSel(size_t start, size_t end) override;
  void ReplaceSel(std::string_view text) override;
  int GetLineCount() const override;
  int GetFirstVisibleLine() const override;
  void LineScroll(int lines) override;
  // The text with CR LF line ends (Windows-1252).
  std::string Text() const;

 private:
  // The document position of an edit position.
  int DocumentPosition(size_t editPosition) const;
  int selStart_ = 0;
  int selEnd_ = 0;
};

}  // namespace vyd::download
