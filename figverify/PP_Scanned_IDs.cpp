/*
 * Sorts the ids of one kind into a valid and a false list and keeps them growing while the page is
 * active. OnSetActive empties the lists, fills them and starts the timer, whose ticks run Fill
 * again; leaving, applying or cancelling stops it.
 */
#include "figverify/PP_Scanned_IDs.h"

#include <QListWidget>

#include "common/Format.h"
#include "common/QtText.h"

namespace vyd::figverify {

namespace {

// Compares the displayed text, so two ids that the format writes alike count as one entry.
bool Holds(const QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return true;
  return false;
}

}  // namespace

// The page keeps a reference to scanned, which must outlive it; that is how later ticks see new
// ids.
CPP_Scanned_IDs::CPP_Scanned_IDs(const ScannedIds& scanned, std::string kind, std::string format)
    : PropertyPage({113, "\"" + kind + "\" - IDs", 230, 168}),
      m_Scanned(scanned),
      m_Kind(std::move(kind)),
      m_Format(std::move(format)) {
  m_Timer.setInterval(kFillElapseMs);
  QObject::connect(&m_Timer, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER_FILL); });
}

void CPP_Scanned_IDs::CreateControls(platform::DialogBuilder& b) {
  b.Text("Valid IDs:", 7, 7, 100, 8);
  m_Valid = b.Control(new QListWidget(b.Dialog()), IDC_LIST_VALID_IDS, 7, 18, 102, 143);
  b.Text("False IDs:", 121, 7, 100, 8);
  m_False = b.Control(new QListWidget(b.Dialog()), IDC_LIST_FALSE_IDS, 121, 18, 102, 143);
}

void CPP_Scanned_IDs::Fill() {
  if (!m_Valid || !m_False) return;
  const auto kind = m_Scanned.find(m_Kind);
  if (kind == m_Scanned.end()) return;
  for (const auto& [id, valid] : kind->second) {
    QListWidget* list = valid ? m_Valid : m_False;
    const QString text = ToQString(Format(m_Format.c_str(), id));
    // An id found on a later tick goes to the end of its list; the next OnSetActive rebuilds the
    // order.
    if (!Holds(list, text)) list->addItem(text);
  }
}

void CPP_Scanned_IDs::OnTimer(int id) {
  if (id == ID_TIMER_FILL) Fill();
}

bool CPP_Scanned_IDs::OnSetActive() {
  if (!PropertyPage::OnSetActive()) return false;
  if (m_Valid) m_Valid->clear();
  if (m_False) m_False->clear();
  Fill();
  m_Timer.start();
  return true;
}

bool CPP_Scanned_IDs::OnKillActive() {
  if (!PropertyPage::OnKillActive()) return false;
  m_Timer.stop();
  return true;
}

void CPP_Scanned_IDs::OnReset() {
  m_Timer.stop();
  PropertyPage::OnReset();
}

bool CPP_Scanned_IDs::OnApply() {
  m_Timer.stop();
  return PropertyPage::OnApply();
}

}  // namespace vyd::figverify
