#pragma once
// The settings sheet of the KORVA device or devices (CPSConfiguration, caption string 112
// "Configuration"): provider ids, STI output and input, the ten encoder slots, encoder
// detection, conditional FIG files and TTL lines, and the scheduler times. Two modes,
// both started by the configuration document: the settings mode of "Multiplexer
// Configuration" (a normal sheet; the document removes the detection page and appends
// the shared settings page), and the first-start wizard (wizard mode, the detection page
// first and the shared settings page after the encoder page).
//
// Pages, in this order: detection, ids, STI output, STI input, encoder, the extra page
// when given, conditional FIG, scheduler. DoModal first takes the baseline of the ids,
// STI output, STI input and encoder pages; the pages keep their values after the sheet's
// window has gone, so the document reads them after DoModal. The close box sends the
// extra page IDOK before the sheet closes. What the document does with the pages'
// answers (the store question 32837, the sends, the reconnect) is its own.
#include "mainprogram/ui/sheets/CodecPages.h"
#include "mainprogram/ui/sheets/ConfigPages.h"
#include "mainprogram/ui/sheets/MiscPage.h"
#include "mainprogram/ui/sheets/SchedulerPage.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {

inline constexpr int IDS_CONFIGURATION_CAPTION = 112;
inline constexpr int IDS_STORE_INTERRUPTION = 32837;
inline constexpr int IDS_NO_BACKCHANNEL = 5999;

class CPSConfiguration : public platform::PropertySheet {
 public:
  explicit CPSConfiguration(platform::PropertyPage* extraPage = nullptr, QWidget* parent = nullptr);
  ~CPSConfiguration() override;

  // The document the pages read device options through (set before DoModal).
  void SetDocument(IConfigSheetDocument* document);
  IConfigSheetDocument* GetDocument() const { return m_pDocument; }
  // The device link of the pages' sends (the application's when none is given).
  void SetDeviceLink(IDeviceLink* link);

  // The baseline of the ids, STI output, STI input and encoder pages, then the sheet.
  int DoModal();
  // The same without a modal loop (tests): the baseline, then the sheet is shown.
  void Create();

  void SetDetectRequest(bool request) { m_bDetectRequest = request; }
  bool IsDetectRequested() const { return m_bDetectRequest; }
  platform::PropertyPage* ExtraPage() const { return m_pExtraPage; }

  bool m_bDetectRequest = false;
  CPPIDs m_ids;
  CPPConfigSTIOutput m_stiOutput;
  CPPConfigSTIInput m_stiInput;
  CPPConfigCodec m_codec;
  CPPConfigDetectEnc m_detect;
  CPPConfigMisc m_misc;
  CPPConfigScheduler m_scheduler;

 private:
  void StoreBaselines();

  platform::PropertyPage* m_pExtraPage;
  IConfigSheetDocument* m_pDocument = nullptr;
};

}  // namespace vyd::mainprogram
