/*
 * Runs the settings sheet on behalf of the configuration document and carries the settings in and
 * out of it as one ConfigSheetValues record. The adapter registers itself with the document; its
 * CreateConfigSheet builds a run object that owns the sheet, fills the pages through FillSheet and
 * shows them modally in Run. Afterwards the run answers from the pages, which stay alive as long
 * as it does: ReadSheet turns them back into a record, and the per-page queries and SendToDevice
 * go straight to the page concerned. In the other direction the sheet holds the adapter as its
 * document and gets its answers from CMavrokDoc.
 */
#include "mainprogram/ui/shell/MavrokSheetDocument.h"

#include <QTimer>

#include "mainprogram/ui/sheets/PSConfiguration.h"
#include "platform/ui/PropertyPage.h"
#include "settings/VYDInitiation.h"

namespace vyd::mainprogram {

namespace {

// One run of the settings sheet: the sheet, its shared settings page and the values it
// started from.
class CConfigSheetRun final : public IMultiplexerConfigSheet {
 public:
  // Keeps its own copy of the start values, because ReadSheet later needs them for whatever the
  // pages do not give back. The pages are filled last, once the page set, the document and the
  // device link are in place.
  CConfigSheetRun(bool wizard, const ConfigSheetValues& values, IConfigSheetDocument* document, IDeviceLink* link,
                  std::unique_ptr<platform::PropertyPage> shared, QWidget* parent,
                  std::function<void(CPSConfiguration&)> onShown)
      : m_shared(std::move(shared)), m_before(values), m_onShown(std::move(onShown)) {
    if (wizard) {
      // the shared settings page after the encoder page
      m_sheet = std::make_unique<CPSConfiguration>(m_shared.get(), parent);
      m_sheet->SetWizardMode();
    } else {
      // no detection page; the shared settings page last
      m_sheet = std::make_unique<CPSConfiguration>(nullptr, parent);
      m_sheet->RemovePage(&m_sheet->m_detect);
      // A missing shared page is allowed: the sheet then simply runs without it.
      if (m_shared) m_sheet->AddPage(m_shared.get());
    }
    m_sheet->SetDocument(document);
    m_sheet->SetDeviceLink(link);
    CMavrokSheetDocument::FillSheet(*m_sheet, values);
  }
  ~CConfigSheetRun() override {
    // the sheet lets its pages go before the shared page is deleted
    m_sheet.reset();
  }

  int Run() override {
    if (m_onShown) {
      CPSConfiguration* sheet = m_sheet.get();
      // DoModal blocks, so the callback is queued beforehand and fires from the sheet's own event
      // loop. With the sheet as context object, Qt drops the call if the sheet is destroyed first;
      // IsRunning covers a sheet that exists but is not being shown at that moment.
      QTimer::singleShot(0, sheet, [this, sheet] {
        if (sheet->IsRunning()) m_onShown(*sheet);
      });
    }
    return m_sheet->DoModal();
  }
  ConfigSheetValues Values() const override { return CMavrokSheetDocument::ReadSheet(*m_sheet, m_before); }
  bool IsModified(ConfigSheetPage page) const override {
    // There is no default branch: a page added to ConfigSheetPage reports false here, and in the
    // two queries below, until it gets its own case.
    switch (page) {
      case ConfigSheetPage::Ids: return m_sheet->m_ids.IsModified();
      case ConfigSheetPage::StiOutput: return m_sheet->m_stiOutput.IsModified();
      case ConfigSheetPage::StiInput: return m_sheet->m_stiInput.IsModified();
      case ConfigSheetPage::Codec: return m_sheet->m_codec.IsModified();
    }
    return false;
  }
  bool NeedsStore(ConfigSheetPage page) const override {
    switch (page) {
      case ConfigSheetPage::Ids: return m_sheet->m_ids.NeedsStore();
      case ConfigSheetPage::StiOutput: return m_sheet->m_stiOutput.NeedsStore();
      case ConfigSheetPage::StiInput: return m_sheet->m_stiInput.NeedsStore();
      // the encoder page's part of the store decision is its IsModified
      case ConfigSheetPage::Codec: return m_sheet->m_codec.IsModified();
    }
    return false;
  }
  bool NeedsReconnect(ConfigSheetPage page) const override {
    switch (page) {
      case ConfigSheetPage::Ids: return m_sheet->m_ids.NeedsReconnect();
      case ConfigSheetPage::StiOutput: return m_sheet->m_stiOutput.NeedsReconnect();
      case ConfigSheetPage::StiInput: return m_sheet->m_stiInput.NeedsReconnect();
      case ConfigSheetPage::Codec: return m_sheet->m_codec.NeedsReconnect();
    }
    return false;
  }
  bool AreEncoderParamsModified() const override { return m_sheet->m_codec.AreEncoderParamsModified(); }
  void SendToDevice(ConfigSheetPage page, bool force) override {
    // A page without a case here sends nothing, and the caller gets no sign of it.
    switch (page) {
      case ConfigSheetPage::Ids: m_sheet->m_ids.SendToDevice(force); break;
      case ConfigSheetPage::StiOutput: m_sheet->m_stiOutput.SendToDevice(force); break;
      case ConfigSheetPage::StiInput: m_sheet->m_stiInput.SendToDevice(force); break;
      case ConfigSheetPage::Codec: m_sheet->m_codec.SendToDevice(force); break;
    }
  }
  bool IsDetectRequested() const override { return m_sheet->IsDetectRequested(); }

 private:
  // Declared before m_sheet, which points to this page without owning it. Members are destroyed in
  // reverse order, so the page outlives the sheet by declaration order as well.
  std::unique_ptr<platform::PropertyPage> m_shared;
  std::unique_ptr<CPSConfiguration> m_sheet;
  ConfigSheetValues m_before;
  std::function<void(CPSConfiguration&)> m_onShown;
};

}  // namespace

// The document must outlive this object, since the destructor still reads and writes its
// registration pointer.
CMavrokSheetDocument::CMavrokSheetDocument(CMavrokDoc& doc, QWidget* parent) : m_doc(doc), m_parent(parent) {
  m_doc.m_pConfigSheets = this;
}

CMavrokSheetDocument::~CMavrokSheetDocument() {
  // Clears the registration only if it is still this object's own; an adapter registered later
  // stays in place when an older one goes.
  if (m_doc.m_pConfigSheets == this) m_doc.m_pConfigSheets = nullptr;
}

bool CMavrokSheetDocument::HasLsdHsdInputOption() { return m_doc.HasLsdHsdInputOption(); }
bool CMavrokSheetDocument::ReadFigFile(const std::string& path, CFIGFileData& record) {
  return m_doc.ReadFigFile(path, record);
}
// This and the next two answers come from the document's members, not from the fields of an open
// sheet.
bool CMavrokSheetDocument::IsHsdInput() { return m_doc.m_nHsdInput != 0; }
bool CMavrokSheetDocument::IsLsdInput() { return m_doc.m_nLsdInput != 0; }
bool CMavrokSheetDocument::IsOffline() { return m_doc.m_bOffline; }
int CMavrokSheetDocument::GetHsdDataRate() { return m_doc.GetHsdDataRate(); }
uint32_t CMavrokSheetDocument::GetFreeStreamId(uint32_t start, uint32_t end) { return m_doc.GetFreeStreamId(start, end); }
// Folds the success flag and the output parameter into one result: an empty optional means the
// request failed, while a rate of 0 from a successful request is still a value.
std::optional<int> CMavrokSheetDocument::RequestMaxRate(uint32_t streamId, const CConfiguration& configuration) {
  uint32_t rate = 0;
  if (!m_doc.RequestMaxRate(streamId, rate, configuration)) return std::nullopt;
  return static_cast<int>(rate);
}

std::unique_ptr<IMultiplexerConfigSheet> CMavrokSheetDocument::CreateConfigSheet(bool wizard,
                                                                                 const ConfigSheetValues& values) {
  // The run takes ownership of the page from either source, so makeSharedPage has to supply a page
  // that nobody else deletes.
  std::unique_ptr<platform::PropertyPage> shared(makeSharedPage ? makeSharedPage() : GetVYDIniPage());
  return std::make_unique<CConfigSheetRun>(wizard, values, this, m_doc.m_context.deviceLink, std::move(shared),
                                           m_parent, onSheetShown);
}

void CMavrokSheetDocument::FillSheet(CPSConfiguration& sheet, const ConfigSheetValues& v) {
  sheet.m_ids.m_nSppId = v.sppId;
  sheet.m_ids.m_nEpId = v.epId;

  CPPConfigSTIOutput& out = sheet.m_stiOutput;
  out.SetLineInterface(v.lineInterface);
  out.m_nClock = v.lineClk;
  out.m_nFrameFormat = v.frameFormat;
  out.m_nFirstSlot = v.oFirstSlot;
  out.m_nUsedSlots = v.oUsedSlots;
  out.m_nCfLength = v.cfLength;
  out.m_bTwoDevices = v.twoDevices ? 1 : 0;

  CPPConfigSTIInput& in = sheet.m_stiInput;
  in.m_bBackchannel = v.backchannel ? 1 : 0;
  in.m_nSlot = v.iFirstSlot;
  in.SetHsdInput(v.hsdInput);
  in.m_nHsdRate = v.hsdDataRate;
  in.m_bLsdInput = v.lsdInput != 0 ? 1 : 0;
  // Rates 0 to 6 are taken over as the choice; a larger one, such as 7, becomes -1.
  in.m_nLsdBaud = v.lsdDataRate <= 6 ? v.lsdDataRate : -1;

  sheet.m_codec.m_codecs = v.codecs;
  sheet.m_codec.m_nCodecs = v.codecCount;

  sheet.m_detect.m_strCaption = v.detectCaption;
  sheet.m_detect.m_strResult = v.detectResult;

  CPPConfigScheduler& s = sheet.m_scheduler;
  s.SetMaxMciTime(v.maxMciTime);
  s.SetMinMciTime(v.minMciTime);
  s.SetKorvaTime(v.korvaTime);
  s.SetAsapTime(v.asapTime);
  s.m_bAutoLoad = v.autoLoad ? 1 : 0;
  s.m_bStartAfterLoading = v.startAfterLoading ? 1 : 0;
  s.m_strSclFile = v.sclFile;

  CPPConfigMisc& m = sheet.m_misc;
  const FigInputSettings& fi = v.figInput;
  m.m_bFigI = fi.figI != 0 ? 1 : 0;
  m.m_nFigIPort = static_cast<uint32_t>(fi.port);
  // The record counts modes from 1, the page from 0: mode 2 becomes choice 1. Any other mode, say
  // 5, becomes -1, which ReadSheet recognises and leaves alone.
  m.m_nFigIMode = fi.mode == 1 || fi.mode == 2 ? fi.mode - 1 : -1;
  m.m_nZeroMask = fi.mask0;
  m.m_nOneMask = fi.mask1;
  m.m_nNMask = fi.maskN;
  // The order is fixed by position, and index 4 is pin 15, not 14. ReadSheet unpacks by the same
  // indices, so both places must change together.
  m.m_nPinCond = {fi.pin10, fi.pin11, fi.pin12, fi.pin13, fi.pin15};
  m.m_bFigIDebug = fi.debug != 0 ? 1 : 0;
  m.m_bFigO = v.figOutput.figO != 0 ? 1 : 0;
  for (size_t i = 0; i < 5; ++i) m.m_nOutCond[i] = v.figOutput.cond[i];
}

ConfigSheetValues CMavrokSheetDocument::ReadSheet(const CPSConfiguration& sheet, const ConfigSheetValues& before) {
  // Starting from the old record preserves what is not read back below, such as codecCount and the
  // two detection texts.
  ConfigSheetValues v = before;
  v.sppId = sheet.m_ids.m_nSppId;
  v.epId = sheet.m_ids.m_nEpId;

  const CPPConfigSTIOutput& out = sheet.m_stiOutput;
  v.lineInterface = out.GetLineInterface();
  // The casts to a byte keep only the low eight bits, so a page value has to lie in 0 to 255 to
  // survive: 256 would come back as 0.
  v.lineClk = static_cast<uint8_t>(out.m_nClock);
  v.frameFormat = static_cast<uint8_t>(out.m_nFrameFormat);
  v.oFirstSlot = static_cast<uint8_t>(out.m_nFirstSlot);
  v.oUsedSlots = static_cast<uint8_t>(out.m_nUsedSlots);
  v.cfLength = static_cast<uint8_t>(out.m_nCfLength);

  const CPPConfigSTIInput& in = sheet.m_stiInput;
  v.backchannel = in.GetBackchannel();
  v.iFirstSlot = static_cast<uint8_t>(in.m_nSlot);
  v.hsdInput = static_cast<uint8_t>(in.m_bHsdInput);
  v.hsdDataRate = static_cast<uint8_t>(in.m_nHsdRate);
  v.lsdInput = in.m_bLsdInput != 0 ? 1 : 0;
  // as the page sends it: the choice as a byte
  v.lsdDataRate = static_cast<uint8_t>(in.m_nLsdBaud);
  // FillSheet sets neither of these two; the input page supplies them through its getters.
  v.e1Input = in.GetE1Input();
  v.iUsedSlots = static_cast<uint8_t>(in.GetUsedInputSlots());

  v.codecs = sheet.m_codec.m_codecs;

  const CPPConfigScheduler& s = sheet.m_scheduler;
  v.maxMciTime = static_cast<int>(s.GetMaxMciTime());
  v.minMciTime = static_cast<int>(s.GetMinMciTime());
  v.korvaTime = static_cast<int>(s.GetKorvaTime());
  v.asapTime = static_cast<int>(s.GetAsapTime());
  v.autoLoad = s.m_bAutoLoad != 0;
  v.startAfterLoading = s.m_bStartAfterLoading != 0;
  v.sclFile = s.m_strSclFile;

  const CPPConfigMisc& m = sheet.m_misc;
  FigInputSettings& fi = v.figInput;
  fi.figI = m.m_bFigI;
  // The output flag exists in both FIG records, but FillSheet takes it from figOutput alone.
  // Writing the page's value to both makes them agree: figInput 0 with figOutput 1 comes back as 1
  // and 1 if the user changes nothing.
  fi.figO = m.m_bFigO;
  fi.port = static_cast<int>(m.m_nFigIPort);
  // A choice of -1 leaves the mode from the old record standing, so an unlisted mode 5 is still 5
  // after the sheet.
  if (m.m_nFigIMode == 0 || m.m_nFigIMode == 1) fi.mode = m.m_nFigIMode + 1;
  fi.mask0 = m.m_nZeroMask;
  fi.mask1 = m.m_nOneMask;
  fi.maskN = m.m_nNMask;
  fi.pin10 = m.m_nPinCond[0];
  fi.pin11 = m.m_nPinCond[1];
  fi.pin12 = m.m_nPinCond[2];
  fi.pin13 = m.m_nPinCond[3];
  fi.pin15 = m.m_nPinCond[4];
  fi.debug = m.m_bFigIDebug;
  v.figOutput.figI = m.m_bFigI;
  v.figOutput.figO = m.m_bFigO;
  for (size_t i = 0; i < 5; ++i) v.figOutput.cond[i] = m.m_nOutCond[i];
  return v;
}

}  // namespace vyd::mainprogram
