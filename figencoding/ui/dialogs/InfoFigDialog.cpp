/*
 * Hands derived dialogs the document's coding data and their own controls, looked up by id. The
 * data getters form a chain from document to coding context and on to the data lists or the
 * ensemble's services; a null at one step comes out as null at the end, so callers must test the
 * result. The class keeps no pointer of its own here: each call looks up the document or control
 * again.
 */
#include "figencoding/ui/dialogs/InfoFigDialog.h"

#include <QAbstractButton>
#include <QCheckBox>

#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

INeloCodingContext* CInfoFigDialog::Context() const {
  INeloDocument* doc = Document();
  return doc ? &doc->CodingContext() : nullptr;
}

CDataLists* CInfoFigDialog::DataLists() const {
  INeloCodingContext* context = Context();
  return context ? context->GetDataLists() : nullptr;
}

CServiceList* CInfoFigDialog::Services() const {
  INeloCodingContext* context = Context();
  CEnsembleData* data = context ? context->GetEnsembleData() : nullptr;
  return data ? data->GetServiceList() : nullptr;
}

const CServiceEntry* CInfoFigDialog::CurrentService() const {
  INeloDocument* doc = Document();
  return doc ? doc->GetCurrentService() : nullptr;
}

bool CInfoFigDialog::OeForced(int extension) const {
  INeloDocument* doc = Document();
  // Bit number extension decides: with mask 0x220, extension 9 gives 0x220 >> 9 = 1, so true,
  // while extension 10 gives 0. The extension must be non-negative and below the mask's bit width.
  return doc && ((doc->GetForceOeMask() >> extension) & 1u) != 0;
}

void CInfoFigDialog::ShowIds(std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CInfoFigDialog::EnableIds(std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool CInfoFigDialog::Shown(int id) {
  QWidget* w = GetDlgItem(id);
  // isHidden rather than isVisible, which would read false for every control while the dialog
  // itself is not yet on screen.
  return w && !w->isHidden();
}

platform::ComboBox* CInfoFigDialog::ComboAt(int id) { return GetDlgItemAs<platform::ComboBox>(id); }
platform::ListBox* CInfoFigDialog::ListAt(int id) { return GetDlgItemAs<platform::ListBox>(id); }
QCheckBox* CInfoFigDialog::CheckAt(int id) { return GetDlgItemAs<QCheckBox>(id); }

std::string CInfoFigDialog::TextOf(int id) {
  QWidget* w = GetDlgItem(id);
  return w ? platform::GetWindowText(w) : std::string();
}

void CInfoFigDialog::SetTextOf(int id, std::string_view text) {
  if (QWidget* w = GetDlgItem(id)) platform::SetWindowText(w, text);
}

bool CInfoFigDialog::IsChecked(int id) {
  auto* button = GetDlgItemAs<QAbstractButton>(id);
  return button && button->isChecked();
}

void CInfoFigDialog::SetChecked(int id, bool on) {
  // setChecked emits toggled on a change but not clicked, so handlers bound to clicked do not run.
  if (auto* button = GetDlgItemAs<QAbstractButton>(id)) button->setChecked(on);
}

std::string CInfoFigDialog::SelectedText(int id) {
  platform::ComboBox* combo = ComboAt(id);
  if (!combo || combo->GetCurSel() < 0) return std::string();
  return combo->GetLBText(combo->GetCurSel());
}

}  // namespace vyd::figencoding
