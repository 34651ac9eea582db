/*
 * Runs Qt's file dialog for one request and returns the chosen path. FileDialogFilters rewrites
 * the framework's filter string into Qt's name filters, and RunFileDialog hands these to the
 * dialog before showing it.
 */
#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "common/QtText.h"
#include "common/StringUtil.h"

namespace vyd::platform {

std::vector<std::string> FileDialogFilters(std::string_view filter) {
  std::vector<std::string> parts = Split(filter, '|');
  std::vector<std::string> out;
  // Parts are taken in twos, the shown text and then its patterns; a last part without a partner
  // is left out.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string text = parts[i];
    if (text.empty()) break;  // the closing "||"
    // Qt reads the patterns from the last "( )" of the text: drop the shown ones
    if (!text.empty() && text.back() == ')') {
      const size_t open = text.rfind('(');
      if (open != std::string::npos) text = std::string(TrimRight(std::string_view(text).substr(0, open)));
    }
    std::string patterns;
    for (const std::string& p : Split(parts[i + 1], ';')) {
      const std::string_view pattern = Trim(p);
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      if (pattern == "*.*")
        patterns.push_back('*');
      else
        patterns.append(pattern);
    }
    // A pair with only blank patterns shows every file, as empty brackets would give Qt no pattern
    // to match.
    if (patterns.empty()) patterns.push_back('*');
    // The text "Logfiles (*.txt)" with the patterns "*.txt;*.log" ends as "Logfiles (*.txt
    // *.log)". The 3 reserved characters are the space and the two brackets.
    std::string entry;
    entry.reserve(text.size() + patterns.size() + 3);
    entry.append(text).append(" (").append(patterns).append(")");
    out.push_back(std::move(entry));
  }
  return out;
}

// Empty fields of the request leave the dialog's own settings in place, except the title, which
// falls back to one that suits the mode. Accepting without a file gives nullopt just as cancelling
// does.
std::optional<std::string> RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent);
  // Set before the other properties, because Qt wants this option fixed before the dialog is
  // configured or shown.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setWindowTitle(ToQString(request.title.empty() ? (request.open ? "Open" : "Save As") : request.title));
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(ToQString(request.defaultExt));
  QStringList filters;
  for (const std::string& f : FileDialogFilters(request.filter)) filters << ToQString(f);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.initialDir.empty()) dialog.setDirectory(ToQString(request.initialDir));
  if (!request.initialName.empty()) dialog.selectFile(ToQString(request.initialName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return FromQString(chosen.front());
}

}  // namespace vyd::platform
