/*
 * Assembles the settings sheet from pages it owns as members and passes the document and the
 * device link on to them. Baselines are taken right before the window opens, so the page values
 * must be filled in by then, or the filling itself would count as a modification.
 */
#include "mainprogram/ui/sheets/PSConfiguration.h"

#include "mainprogram/ui/MavrokStrings.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

CPSConfiguration::CPSConfiguration(platform::PropertyPage* extraPage, QWidget* parent)
    : PropertySheet(LoadMavrokString(IDS_CONFIGURATION_CAPTION).value_or("Configuration"), parent),
      m_pExtraPage(extraPage) {
  m_detect.setDetectRequest = [this](bool on) { SetDetectRequest(on); };
  // m_stiInput is declared before m_codec, so it outlives the page that is given its address.
  m_codec.SetStiInputPage(&m_stiInput);
  AddPage(&m_detect);
  AddPage(&m_ids);
  AddPage(&m_stiOutput);
  AddPage(&m_stiInput);
  AddPage(&m_codec);
  if (m_pExtraPage) {
    AddPage(m_pExtraPage);
    SetCloseCommand(m_pExtraPage, platform::IDOK);
  }
  AddPage(&m_misc);
  AddPage(&m_scheduler);
}

CPSConfiguration::~CPSConfiguration() = default;

void CPSConfiguration::SetDocument(IConfigSheetDocument* document) {
  m_pDocument = document;
  // The scheduler page derives straight from PropertyPage, so it cannot be in this list.
  for (CConfigPage* p : std::initializer_list<CConfigPage*>{&m_ids, &m_stiOutput, &m_stiInput, &m_codec, &m_detect, &m_misc})
    p->SetSheetDocument(document);
}

void CPSConfiguration::SetDeviceLink(IDeviceLink* link) {
  for (CConfigPage* p : std::initializer_list<CConfigPage*>{&m_ids, &m_stiOutput, &m_stiInput, &m_codec, &m_detect, &m_misc})
    p->SetDeviceLink(link);
}

void CPSConfiguration::StoreBaselines() {
  m_ids.StoreBaseline();
  m_stiOutput.StoreBaseline();
  m_stiInput.StoreBaseline();
  m_codec.StoreBaseline();
}

int CPSConfiguration::DoModal() {
  StoreBaselines();
  return PropertySheet::DoModal();
}

void CPSConfiguration::Create() {
  StoreBaselines();
  PropertySheet::Create();
}

}  // namespace vyd::mainprogram
