/*
 * Lets the operator pick one name from a sorted list. SetProfiles has to run before the dialog is
 * initialised, because OnInitDialog copies the stored names into the list box and selects the
 * first one given. OnOK turns the selection into the chosen name; a dialog left in another way
 * does not set it.
 */
#include "profiles/kestrin_gui/SelectProfileDlg.h"

#include <algorithm>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "profiles/database/SppRecord.h"

namespace vyd::profiles {

CSelectProfileDlg::CSelectProfileDlg() : platform::Dialog({IDD_SELECT_PROFILE, "Select SPP", 120, 122}) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
}

void CSelectProfileDlg::SetProfiles(std::string_view list) {
  names_.clear();
  // Without a newline the end is npos and the whole text is the first name. A text that begins
  // with a newline gives an empty first name, and OnInitDialog then selects nothing.
  const size_t firstEnd = list.find('\n');
  first_ = std::string(list.substr(0, firstEnd));
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find('\n', pos);
    if (end == std::string_view::npos) end = list.size();
    // In "A\n\nB" the second piece begins and ends at 2, so it is skipped and the names are A and
    // B.
    if (end > pos) names_.emplace_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
}

void CSelectProfileDlg::CreateControls(platform::DialogBuilder& b) {
  auto* list = new QListWidget(b.Dialog());
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_ = b.Control(list, IDC_PROFILE_LIST, 7, 7, 106, 88);
  b.PushButton(platform::IDOK, "SELECT", 35, 101, 50, 14, true);
}

bool CSelectProfileDlg::OnInitDialog() {
  const bool focus = platform::Dialog::OnInitDialog();
  // a sorted list box: each entry in its place, compared without case
  for (const std::string& name : names_) {
    const QString text = ToQString(name);
    int at = 0;
    while (at < list_->count() && QString::compare(list_->item(at)->text(), text, Qt::CaseInsensitive) <= 0)
      ++at;
    list_->insertItem(at, text);
  }
  if (!first_.empty()) {
    const QString wanted = ToQString(first_);
    for (int i = 0; i < list_->count(); ++i) {
      // This comparison heeds case although the sorting does not, so "ab" does not select "AB".
      if (list_->item(i)->text() == wanted) {
        list_->setCurrentRow(i);
        break;
      }
    }
  }
  return focus;
}

std::vector<std::string> CSelectProfileDlg::Entries() const {
  std::vector<std::string> out;
  if (!list_) return out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(FromQString(list_->item(i)->text()));
  return out;
}

std::string CSelectProfileDlg::Selection() const {
  if (!list_) return {};
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? std::string() : FromQString(selected.front()->text());
}

void CSelectProfileDlg::OnOK() {
  const std::string selected = Selection();
  // The choice is stored before the base handler runs, so it is in place when the dialog ends.
  chosen_ = selected.empty() ? std::string(kCurrentProfileName) : selected;
  platform::Dialog::OnOK();
}

}  // namespace vyd::profiles
