// The settings sheet of the KORVA device or devices and the first multiplexer
// configuration with the encoder detection: what the document gives the sheet's pages,
// what it takes back, and what it sends to the device and the command handler after the
// sheet has closed.
#include <algorithm>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

constexpr int kCmdMultiplexerConfiguration = 32827;
constexpr int kCmdFirstMultiplexerConfiguration = 33140;
// The result of Run when the wizard was ended with Finish; DetectEncoders treats no other result
// as accepted settings.
constexpr int kWizardFinish = 12325;

constexpr const char* kMsgStoreInterruption =  // 32837
    "This will cause a short interruption of the audio signal.\nAre you sure ?";
constexpr const char* kMsgNoBackchannel =  // 5999
    "You will not be able to receive\nerror messages, because you do not\nhave a control file backchannel!";
constexpr const char* kMsgWaitStoring =  // 32836
    "Waiting for end of storing the settings in the KORVA.\rIt takes up to %d %s.\rPlease wait.";
constexpr const char* kMsgWaitEncoderList =  // 32824
    "Waiting for the adresslist of the encoders. \rIt takes about %d %s. \rPlease wait";
constexpr const char* kMsgDetectionFailed = "An error ocoured during detection of the encoders\nPlease try again!";
constexpr const char* kFinishing = "Finishing initialization";

}  // namespace

void CMavrokDoc::MapSheetCommands() {
  MapCommand(kCmdMultiplexerConfiguration, [this] { OnMultiplexerConfiguration(); });
  MapCommand(kCmdFirstMultiplexerConfiguration, [this] {
    // DetectEncoders returns true only after a finished wizard, so a cancelled or failed detection
    // leaves the switch as it was.
    if (DetectEncoders()) m_bInitialConfigSwitch = false;
  });
}

// Fills the first half with the codec numbers of table 0 and the second half with fixed ids from
// 4000: for i = 3, ids[3] is the codec's number and ids[13] is 4003. The offset 10 and the array
// size 20 both depend on a table of ten codecs.
void CMavrokDoc::GetStreamIdList(uint16_t ids[20]) const {
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    ids[i] = static_cast<uint16_t>(m_codecs[0][i].GetNumber());
    ids[10 + i] = static_cast<uint16_t>(4000 + i);
  }
}

// Builds a snapshot for the sheet after reading the VYD settings afresh. The pages edit this copy,
// and the document changes only when a caller hands the result to TakeConfigSheetValues.
ConfigSheetValues CMavrokDoc::PrepareConfigSheetValues() {
  ReadVydSettings();
  ConfigSheetValues v;
  v.sppId = m_nSppId;
  v.epId = m_nEpId;
  v.lineInterface = m_nLineInterface;
  v.lineClk = m_nLineClk;
  v.frameFormat = m_nFrameFormat;
  v.oFirstSlot = m_nOFirstSlot;
  v.oUsedSlots = m_nOUsedSlots;
  v.cfLength = m_nCfLength;
  v.twoDevices = m_bTwoDevices;
  v.backchannel = !m_bUni;
  v.iFirstSlot = m_nIFirstSlot;
  v.hsdInput = m_nHsdInput;
  v.hsdDataRate = m_nHsdDataRate;
  v.lsdInput = m_nLsdInput;
  v.lsdDataRate = m_nLsdDataRate;
  v.e1Input = m_nE1Input != 0;
  v.iUsedSlots = m_nIUsedSlots;
  {
    // One lock covers the count and the records, so that both belong to the same detection.
    DocGuard g(m_cs);
    // The count is limited to the table before it is used as a bound: 12 becomes 10, a negative
    // count becomes 0.
    const int count = std::clamp<int>(m_nCodecCount[0], 0, static_cast<int>(kCodecTableSize));
    v.codecCount = count;
    for (size_t i = 0; i < kCodecTableSize; ++i) {
      if (static_cast<int>(i) < count) {
        v.codecs[i] = m_codecs[0][i];
      } else {
        // a slot without a detected codec: a fresh record that keeps the slot's number
        CCodecData fresh;
        fresh.SetNumber(m_codecs[0][i].GetNumber());
        v.codecs[i] = fresh;
      }
    }
  }
  v.maxMciTime = m_scheduler.GetMaxMciTime();
  v.minMciTime = m_scheduler.GetMinMciTime();
  v.korvaTime = m_scheduler.GetKorvaTime();
  v.asapTime = m_scheduler.GetAsapTime();
  v.autoLoad = m_scheduler.GetAutoLoad();
  v.startAfterLoading = m_scheduler.GetStartAfterLoading();
  v.sclFile = m_scheduler.GetSclFile();
  v.figInput = ReadFigInputSettings();
  v.figOutput = ReadFigOutputSettings();
  return v;
}

// Takes the device settings and the codecs only; the callers pass the scheduler and FIG values on
// themselves. Both ids also go to the profile at once.
void CMavrokDoc::TakeConfigSheetValues(const ConfigSheetValues& v) {
  // STI output
  m_nLineInterface = v.lineInterface;
  m_nLineClk = v.lineClk;
  m_nFrameFormat = v.frameFormat;
  m_nOFirstSlot = v.oFirstSlot;
  m_nOUsedSlots = v.oUsedSlots;
  m_nCfLength = v.cfLength;
  // ids
  m_nEpId = v.epId;
  m_nSppId = v.sppId;
  m_profile.WriteProfileInt("CONFIG", "EPID", static_cast<int>(m_nEpId));
  m_profile.WriteProfileInt("CONFIG", "SPPID", static_cast<int>(m_nSppId));
  // STI input; the LSD switch and rate too, which the input page has just sent to the
  // device, so that the document (and "standard.mcf") says what the device has
  m_nHsdInput = v.hsdInput;
  m_nHsdDataRate = v.hsdDataRate;
  m_bUni = !v.backchannel;
  // The E1 input and the used input slots are fixed here, whatever e1Input and iUsedSlots hold in
  // the sheet's values.
  m_nE1Input = 0;
  m_nIFirstSlot = v.iFirstSlot;
  m_nIUsedSlots = 1;
  m_nLsdInput = v.lsdInput;
  m_nLsdDataRate = v.lsdDataRate;
  // the ten codecs, each keeping its number
  DocGuard g(m_cs);
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    // Read before the assignment overwrites the record: if the slot has number 3 and the sheet's
    // record has 7, the slot gets the new settings and stays 3.
    const int32_t number = m_codecs[0][i].GetNumber();
    m_codecs[0][i] = v.codecs[i];
    m_codecs[0][i].SetNumber(number);
  }
}

namespace {

// The scheduler page's values into the scheduler, which saves them.
void TakeSchedulerValues(CScheduler& scheduler, const ConfigSheetValues& v) {
  scheduler.SetMaxMciTime(v.maxMciTime);
  scheduler.SetMinMciTime(v.minMciTime);
  scheduler.SetKorvaTime(v.korvaTime);
  scheduler.SetAsapTime(v.asapTime);
  scheduler.SetAutoLoad(v.autoLoad);
  scheduler.SetStartAfterLoading(v.startAfterLoading);
  scheduler.SetSclFile(v.sclFile);
  // Has to come after all the setters, or the last values would be missing from what is saved.
  scheduler.SaveSettings();
}

}  // namespace

// Runs the sheet, then works in a fixed order: disconnect the command handler if a page needs it,
// ask about the interruption, send the pages, take the values into the document, store them in the
// device, save the files and connect again. Up to the question nothing has been sent to the device
// or changed in the document, which is why a No can simply return.
void CMavrokDoc::OnMultiplexerConfiguration() {
  if (!m_pConfigSheets) {
    UpdateViews(nullptr, 0, nullptr);
    return;
  }
  std::unique_ptr<IMultiplexerConfigSheet> sheet = m_pConfigSheets->CreateConfigSheet(false, PrepareConfigSheetValues());
  if (!sheet || sheet->Run() != platform::IDOK) {
    UpdateViews(nullptr, 0, nullptr);
    return;
  }
  using P = ConfigSheetPage;
  const ConfigSheetValues v = sheet->Values();
  IDeviceLink* device = m_context.deviceLink;
  // Without a device link the commands are dropped, but the document and the files still take the
  // new settings.
  auto send = [device](unsigned code, const void* data) {
    if (device) device->SendCommand(code, data);
  };

  // Compares the shared timeout count with the stored one, 120 if the profile has none. A
  // difference is enough for a reconnect even if no page asks for one; without shared data it
  // counts as unchanged.
  const bool timeoutChanged =
      m_context.shared && m_context.shared->GetTimeoutCount() != m_profile.GetProfileInt("VYD", "TimeoutCount", 120);
  bool disconnected = false;
  if (m_bCommandHandlerConnected &&
      (sheet->NeedsReconnect(P::Ids) || sheet->NeedsReconnect(P::StiOutput) || sheet->NeedsReconnect(P::StiInput) ||
       sheet->NeedsReconnect(P::Codec) || timeoutChanged)) {
    SendDisconnect(true);
    disconnected = true;
    // the link down has ended the waits on the request-pending word: the pause starts
    // afresh (the wait box's Cancel still ends it)
    m_bAbortWait = 0;
    WaitForEvent(&m_bAbortWait, 17, 3);
  }

  // The codec page counts as soon as it is modified, while the other three decide through
  // NeedsStore.
  const bool storeNeeded = sheet->NeedsStore(P::Ids) || sheet->NeedsStore(P::StiOutput) ||
                           sheet->NeedsStore(P::StiInput) || sheet->IsModified(P::Codec);
  if (storeNeeded) {
    if (platform::AfxMessageBox(kMsgStoreInterruption, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES) {
      // nothing goes to the device; a command handler disconnected above comes back
      if (disconnected && !m_bCommandHandlerConnected) SendConnect(true);
      return;
    }
    // Goes with the SM_CALL further down; both depend on storeNeeded and must keep the same
    // condition.
    send(SM_DISCONNECT, nullptr);
  }
  if (!v.backchannel) platform::AfxMessageBox(kMsgNoBackchannel, platform::MB_OK | platform::MB_ICONEXCLAMATION);

  send(SM_SERVICE_LOGIN, nullptr);
  sheet->SendToDevice(P::StiOutput, false);
  // The ids come from the document before it takes the sheet's values; that gives the same list,
  // because TakeConfigSheetValues keeps every codec's number.
  uint16_t ids[20];
  GetStreamIdList(ids);
  send(SM_SET_STREAM_IDS, ids);
  sheet->SendToDevice(P::Ids, false);
  sheet->SendToDevice(P::StiInput, false);
  sheet->SendToDevice(P::Codec, false);
  TakeConfigSheetValues(v);

  const bool encoderParams = sheet->AreEncoderParamsModified();
  if (encoderParams) {
    const uint8_t all[4] = {0xFF, 0x1F, 0, 0};
    send(SM_ENCODER_COMMAND, all);
  }
  const bool outputChanged = sheet->IsModified(P::StiOutput), inputChanged = sheet->IsModified(P::StiInput);
  if (outputChanged || inputChanged) send(SM_SAVE_CODEC_CONFIG, nullptr);
  // If only the ids page was modified, the codec configuration is not saved but the encoder list
  // and the STI settings are. A codec page change without modified encoder parameters triggers
  // neither group.
  if (sheet->IsModified(P::Ids) || outputChanged || inputChanged || encoderParams) {
    send(SM_STORE_ENCODER_LIST, nullptr);
    send(SM_STI_SAVE, nullptr);
  }
  if (storeNeeded) send(SM_CALL, nullptr);

  IMavrokDialogs& ui = Dialogs();
  ui.OpenWaitBox(1, 90, kMsgWaitStoring, "seconds");
  TakeSchedulerValues(m_scheduler, v);
  WriteVydSettings();
  ApplyFigInputSettings(v.figInput, MainWindow(), kFirstFigCommandId, true);
  ApplyFigOutputSettings(v.figOutput, true);
  BuildConditionalFigMenus();
  // Has to follow TakeConfigSheetValues, so that the file holds the settings just accepted.
  SaveMultiplexerConfiguration(ProgramFolder() + "standard.mcf");
  FinishInitialization(0, 10);
  ui.CloseWaitBox(1);
  // Tests the connection and not "disconnected", so a command handler that was already offline
  // before the sheet opened is connected too.
  if (!m_bCommandHandlerConnected) SendConnect(true);
  UpdateViews(nullptr, 0, nullptr);
}

// Shows the wizard with the encoders known so far and acts on how it ended. Finish takes and
// transmits everything and returns true; a detect request starts a search and, once the encoders
// have answered, calls this method again to show the new result; any other end returns false.
bool CMavrokDoc::DetectEncoders() {
  IMavrokDialogs& ui = Dialogs();
  ui.SetSplashText(kFinishing, 100);
  ConfigSheetValues values = PrepareConfigSheetValues();
  {
    DocGuard g(m_cs);
    // Reads the codec tables without locking, so it may be called only while the guard above is
    // held. Each title starts with a line break, and an empty table gives an empty text.
    auto titles = [this](int table) {
      std::string text;
      const int count = std::clamp<int>(m_nCodecCount[table], 0, static_cast<int>(kCodecTableSize));
      for (int i = 0; i < count; ++i) text += "\r\n" + m_codecs[table][static_cast<size_t>(i)].FormatTitle(i);
      return text;
    };
    if (m_bTwoDevices) {
      values.detectResult = "KORVA 1\r\n" + titles(1) + "\r\n\r\nKORVA 2\r\n" + titles(2);
      // With two devices, tables 1 and 2 are shown instead of table 0; counts of 4 and 3 give "4/3
      // Encoder".
      values.detectCaption = Format("%d/%d Encoder", m_nCodecCount[1], m_nCodecCount[2]);
    } else {
      values.detectResult = titles(0);
      values.detectCaption = Format("%d Encoder", m_nCodecCount[0]);
    }
  }
  if (!m_pConfigSheets) return false;
  std::unique_ptr<IMultiplexerConfigSheet> sheet = m_pConfigSheets->CreateConfigSheet(true, values);
  if (!sheet) return false;
  const int result = sheet->Run();
  IDeviceLink* device = m_context.deviceLink;

  if (result == kWizardFinish) {
    const ConfigSheetValues v = sheet->Values();
    if (m_bCommandHandlerConnected) SendDisconnect(true);
    if (!v.backchannel) platform::AfxMessageBox(kMsgNoBackchannel, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    TakeSchedulerValues(m_scheduler, v);
    // Must come before TransmitDeviceSettings, which gets no values passed and so relies on what
    // the document holds.
    TakeConfigSheetValues(v);
    ui.OpenWaitBox(1, 90, kMsgWaitStoring, "seconds");
    TransmitDeviceSettings();
    FinishInitialization(0, 90);
    ApplyFigInputSettings(v.figInput, MainWindow(), kFirstFigCommandId, true);
    ApplyFigOutputSettings(v.figOutput, true);
    WriteVydSettings();
    WaitForEvent(nullptr, 0, 2);
    ui.CloseWaitBox(1);
    if (!m_bCommandHandlerConnected) SendConnect(true);
    return true;
  }
  if (!sheet->IsDetectRequested()) return false;

  // "Detect": the devices search their encoders, then the wizard again
  for (unsigned flag : {0u, 18u, 19u}) m_eventFlags.SetFlag(flag, false);
  m_bAbortWait = 0;
  ui.OpenWaitBox(1, 90, kMsgWaitEncoderList, "seconds");
  WaitForEvent(nullptr, 0, 2);
  if (m_bCommandHandlerConnected) SendDisconnect(true);
  m_bAbortWait = 0;  // as above: the disconnect's link down is no Cancel of this wait
  if (device) device->SendCommand(SM_DETECT_ENCODERS, nullptr);
  ui.EnableMainWindow(false);
  bool found = false;
  if (m_bTwoDevices) {
    // Flag 19 decides the result. Flag 18 gets up to 30 more seconds if it is not set yet, but the
    // outcome of that wait is ignored, so the wizard can reappear without it.
    found = WaitForEvent(&m_bAbortWait, 19, 90);
    if (found && !m_eventFlags.IsFlagSet(18)) WaitForEvent(&m_bAbortWait, 18, 30);
  } else {
    // A single device needs both flags in this order: up to 90 seconds for flag 0, then up to 10
    // for flag 17.
    found = WaitForEvent(&m_bAbortWait, 0, 90) && WaitForEvent(&m_bAbortWait, 17, 10);
  }
  // Done before the result is looked at, so the command handler is connected again after a failed
  // search as well.
  if (!m_bCommandHandlerConnected) SendConnect(true);
  if (found) {
    // The main window was disabled for the search and has to be enabled on both ways out, here
    // before the wizard opens again.
    ui.EnableMainWindow(true);
    ui.CloseWaitBox(1);
    // Each further detect request nests one call deeper, and the result of the last wizard is
    // handed back through all of them.
    return DetectEncoders();
  }
  ui.CloseWaitBox(1);
  platform::LogLine(platform::LogLevel::Warning, "encoder detection: no encoder list came");
  platform::AfxMessageBox(kMsgDetectionFailed, platform::MB_OK);
  ui.EnableMainWindow(true);
  return false;
}

}  // namespace vyd::mainprogram
