#pragma once
// The file-open and file-save dialogs (CFileDialog), as Qt's own (non-native) file dialog.
//
// The filter is the framework's filter string: pairs of a shown text and its patterns,
// each ended by '|', the whole ended by another '|':
//   "Logfiles (*.txt)|*.txt|All Files (*.*)|*.*||"
// Patterns are separated by ';'. "*.*" stands for every file, as it does on Windows (in
// Qt it would need a dot in the name), so "All Files (*.*)" shows as "All Files (*)".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vyd::platform {

struct FileDialogRequest {
  bool open = true;            // false: a save dialog
  std::string title;           // empty: "Open" or "Save As"
  std::string defaultExt;      // added to a typed name without an extension ("txt")
  std::string filter;          // the framework's filter string
  std::string initialDir;      // empty: the working directory
  std::string initialName;     // the name shown at first
};

// Qt's name filters for a filter string, in its order.
std::vector<std::string> FileDialogFilters(std::string_view filter);

// Runs the dialog modally; the chosen file's path, or nullopt when the operator cancelled.
// The working directory stays as it is.
std::optional<std::string> RunFileDialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace vyd::platform
