// The program settings of the document: the sections "DIRS", "CONFIG", "VYD", "FIG" and
// "Test" of the program settings, the shared settings of the station's programs, and the
// parallel-port library that the "FIG" switches call for.
#include "mainprogram/config/MavrokDoc.h"
#include "parport/Dunlex.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

namespace {

// TimeoutCount below 40 (one second) is no time-out of the STI-C link.
uint16_t TimeoutRule(uint16_t value) { return value < 40 ? 120 : value; }

// Keeps the lowest 8 bits and does not limit the value: 300 becomes 44 and -1 becomes 255.
uint8_t LowByte(int value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

// Fills the members from the settings; the last argument of each read is the value used when the
// entry is missing. The two ids are unsigned but stored as int, and the casts here and in
// WriteStartupSettings carry them through unchanged.
void CMavrokDoc::ReadStartupSettings() {
  m_strSppPath = m_profile.GetProfileString("DIRS", "SPP", "SPP.TXT");
  m_strVydPath = m_profile.GetProfileString("DIRS", "VYD", "VYD_Gui.EXE");
  m_strNeloPath = m_profile.GetProfileString("DIRS", "NELO", "NELO.EXE");
  m_nSppId = static_cast<uint32_t>(m_profile.GetProfileInt("CONFIG", "SPPID", 0));
  m_nEpId = static_cast<uint32_t>(m_profile.GetProfileInt("CONFIG", "EPID", 0));
  m_bSyncTime = m_profile.GetProfileInt("CONFIG", "SyncTime", 1) != 0;
  for (CTtlInputSettings& input : m_ttlInputs) input.Load(m_profile);
}

void CMavrokDoc::WriteStartupSettings() {
  // A trial write that shows whether the settings can be written at all. If it fails the user is
  // told once, and the remaining writes are still attempted.
  if (!m_profile.WriteProfileInt("Test", "Test", 1)) platform::AfxMessageBox(kMsgNoRegistryRights, platform::MB_OK);
  m_profile.WriteProfileString("DIRS", "SPP", m_strSppPath);
  m_profile.WriteProfileString("DIRS", "VYD", m_strVydPath);
  m_profile.WriteProfileString("DIRS", "NELO", m_strNeloPath);
  m_profile.WriteProfileInt("CONFIG", "SPPID", static_cast<int>(m_nSppId));
  m_profile.WriteProfileInt("CONFIG", "EPID", static_cast<int>(m_nEpId));
  m_profile.WriteProfileInt("CONFIG", "SyncTime", m_bSyncTime ? 1 : 0);
  for (const CTtlInputSettings& input : m_ttlInputs) input.Save(m_profile);
}

void CMavrokDoc::ReadVydSettings() {
  IVydSharedSettings* shared = m_context.shared;
  // Without the shared settings there is nowhere to put the values, so nothing is read.
  if (!shared) return;
  auto get16 = [this](const char* key, int def) {
    return static_cast<uint16_t>(m_profile.GetProfileInt("VYD", key, def));
  };
  // The rule is applied to the value read: 39 becomes 120, while 40 stays 40.
  shared->SetTimeoutCount(TimeoutRule(get16("TimeoutCount", 120)));
  shared->SetProtectionLevelProgram(get16("ProtLevelProgram", 3));
  shared->SetProtectionLevelData(get16("ProtLevelData", 3));
  shared->SetEditProtectionLevel(m_profile.GetProfileInt("VYD", "EditProtLevel", 1));
  shared->SetDabMode(get16("DABMODE", 1));
  // The entries are counted from 1 and the bytes from 0. The defaults are two characters and a
  // zero, stored as numbers, and only the low byte of each entry is used.
  shared->SetEccByte(0, LowByte(m_profile.GetProfileInt("VYD", "ECC_1", 'E')));
  shared->SetEccByte(1, LowByte(m_profile.GetProfileInt("VYD", "ECC_2", '0')));
  shared->SetEccByte(2, LowByte(m_profile.GetProfileInt("VYD", "ECC_3", 0)));
  shared->SetCharSet(get16("CHARSET", 0));
  shared->SetDefineSCIdSForEveryComponent(m_profile.GetProfileInt("VYD", "AlwaysDefineSCIdS", 1));
  shared->SetExtendedLabelEncoding(m_profile.GetProfileInt("VYD", "ExtLabelCoding", 1));
}

void CMavrokDoc::WriteVydSettings() {
  IVydSharedSettings* shared = m_context.shared;
  if (!shared) return;
  // The corrected value goes back into the shared settings before it is saved, so a count of 10
  // becomes 120 both there and in the stored entry.
  shared->SetTimeoutCount(TimeoutRule(shared->GetTimeoutCount()));
  m_profile.WriteProfileInt("VYD", "TimeoutCount", shared->GetTimeoutCount());
  m_profile.WriteProfileInt("VYD", "ProtLevelProgram", shared->GetProtectionLevelProgram());
  m_profile.WriteProfileInt("VYD", "ProtLevelData", shared->GetProtectionLevelData());
  m_profile.WriteProfileInt("VYD", "EditProtLevel", shared->GetEditProtectionLevel());
  m_profile.WriteProfileInt("VYD", "DABMODE", shared->GetDabMode());
  m_profile.WriteProfileInt("VYD", "ECC_1", shared->GetEccByte(0));
  m_profile.WriteProfileInt("VYD", "ECC_2", shared->GetEccByte(1));
  m_profile.WriteProfileInt("VYD", "ECC_3", shared->GetEccByte(2));
  m_profile.WriteProfileInt("VYD", "CHARSET", shared->GetCharSet());
  m_profile.WriteProfileInt("VYD", "AlwaysDefineSCIdS", shared->GetDefineSCIdSForEveryComponent());
  m_profile.WriteProfileInt("VYD", "ExtLabelCoding", shared->GetExtendedLabelEncoding());
}

// Reads both sets of values, masks and pins; ApplyFigInputSettings decides by the mode which set
// is used. The two switches are the same entries that ReadFigOutputSettings reads.
FigInputSettings CMavrokDoc::ReadFigInputSettings() {
  FigInputSettings s;
  s.figI = m_profile.GetProfileInt("FIG", "FigI", 0);
  s.figO = m_profile.GetProfileInt("FIG", "FigO", 0);
  s.port = m_profile.GetProfileInt("FIG", "FigIPort", 0x378);
  s.mode = m_profile.GetProfileInt("FIG", "FigIMode", 1);
  s.mask0 = LowByte(m_profile.GetProfileInt("FIG", "FigI_0_mask", 127));
  s.mask1 = LowByte(m_profile.GetProfileInt("FIG", "FigI_1_mask", 0));
  s.maskN = LowByte(m_profile.GetProfileInt("FIG", "FigI_N_mask", 0));
  s.pin10 = LowByte(m_profile.GetProfileInt("FIG", "FigI_Pin10", 0));
  s.pin11 = LowByte(m_profile.GetProfileInt("FIG", "FigI_Pin11", 0));
  s.pin12 = LowByte(m_profile.GetProfileInt("FIG", "FigI_Pin12", 0));
  s.pin13 = LowByte(m_profile.GetProfileInt("FIG", "FigI_Pin13", 0));
  s.pin15 = LowByte(m_profile.GetProfileInt("FIG", "FigI_Pin15", 0));
  s.debug = m_profile.GetProfileInt("FIG", "FigIDebug", 0);
  return s;
}

// Keeps the library loaded as long as one of the two switches is on. The result is true only if
// this very call loaded it; it is false if it was loaded before, could not be loaded or was
// unloaded. ApplyFigOutputSettings relies on that to tell whether the library still needs its
// start.
bool CMavrokDoc::UpdateDunlexPresence(int figI, int figO) {
  IMavrokApp* app = m_context.app;
  if (!app) return false;
  if ((figI != 0 || figO != 0) && !app->IsDunlexLoaded()) return app->LoadDunlex(DUNLEX_LIBRARY_FILE);
  if (figI == 0 && figO == 0 && app->IsDunlexLoaded()) app->UnloadDunlex();
  return false;
}

int CMavrokDoc::ApplyFigInputSettings(const FigInputSettings& s, const platform::WindowHandle& window,
                                      int firstCommandId, bool save) {
  // Comes before the library pointer is fetched, because it may load or unload the library; a
  // pointer taken earlier could be missing or outdated.
  UpdateDunlexPresence(s.figI, s.figO);
  IMavrokApp* app = m_context.app;
  IDunlex* dunlex = app && app->IsDunlexLoaded() ? app->Dunlex() : nullptr;
  if (dunlex) {
    uint32_t first, second, third;
    // Mode 1 packs the pin values in pairs, the second in the higher byte: pin12 = 0 and pin13 =
    // 128 give 32768. The other modes pass the three masks as they are.
    if (s.mode == 1) {
      first = s.pin10 + 256u * s.pin11;
      second = s.pin12 + 256u * s.pin13;
      third = s.pin15;
    } else {
      first = s.mask0;
      second = s.mask1;
      third = s.maskN;
    }
    // The library reaches the port by its address (there is no driver that knows it), so
    // it gets the address also when only the outputs are on; with no window it can post
    // nothing, and Begin starts no input thread then.
    const uint32_t target = s.figI != 0 ? DunlexWindowValue(window) : 0;
    dunlex->SetParameter(target, static_cast<uint32_t>(s.port), firstCommandId, s.mode, first, second, third,
                         s.debug);
    // Not every library offers this second call, so it is asked for first. The message number is
    // needed only for inputs.
    if (s.figI != 0 && dunlex->HasSetParameter2()) dunlex->SetParameter2(kTtlInputMessage);
    // The argument is 1 only when the outputs are on without the inputs. The parameters have to be
    // set before this call, as it starts the work with them.
    dunlex->Begin(s.figI == 0 && s.figO != 0 ? 1 : 0);
    dunlex->OutputDataPin(0, 0);
  }
  // Kept even when no library is loaded: ApplyFigOutputSettings later takes the port, mode and
  // debug value from here.
  m_figInput = s;
  m_nFigI = s.figI;
  m_nFigIDebug = s.debug;
  m_nFigO = s.figO;
  if (save) {
    m_profile.WriteProfileInt("FIG", "FigO", s.figO);
    m_profile.WriteProfileInt("FIG", "FigI", s.figI);
    m_profile.WriteProfileInt("FIG", "FigIPort", s.port);
    m_profile.WriteProfileInt("FIG", "FigIMode", s.mode);
    m_profile.WriteProfileInt("FIG", "FigI_0_mask", s.mask0);
    m_profile.WriteProfileInt("FIG", "FigI_1_mask", s.mask1);
    m_profile.WriteProfileInt("FIG", "FigI_N_mask", s.maskN);
    m_profile.WriteProfileInt("FIG", "FigI_Pin10", s.pin10);
    m_profile.WriteProfileInt("FIG", "FigI_Pin11", s.pin11);
    m_profile.WriteProfileInt("FIG", "FigI_Pin12", s.pin12);
    m_profile.WriteProfileInt("FIG", "FigI_Pin13", s.pin13);
    m_profile.WriteProfileInt("FIG", "FigI_Pin15", s.pin15);
    m_profile.WriteProfileInt("FIG", "FigIDebug", s.debug);
  }
  return s.figI;
}

// Applies what is already stored, so nothing is written back.
void CMavrokDoc::ApplyStoredFigInputSettings() {
  ApplyFigInputSettings(ReadFigInputSettings(), MainWindow(), kFirstFigCommandId, false);
}

FigOutputSettings CMavrokDoc::ReadFigOutputSettings() {
  FigOutputSettings s;
  s.figI = m_profile.GetProfileInt("FIG", "FigI", 0);
  s.figO = m_profile.GetProfileInt("FIG", "FigO", 0);
  // The entries are numbered from 1, so index 0 reads "FigO1Cond" and index 4 reads "FigO5Cond".
  // ApplyFigOutputSettings writes them under the same names.
  for (int i = 0; i < 5; ++i)
    s.cond[i] = LowByte(m_profile.GetProfileInt("FIG", ("FigO" + std::to_string(i + 1) + "Cond").c_str(), 0));
  return s;
}

void CMavrokDoc::ApplyFigOutputSettings(const FigOutputSettings& s, bool save) {
  for (int i = 0; i < 5; ++i) m_nFigOCond[i] = s.cond[i];
  m_nFigI = s.figI;
  m_nFigO = s.figO;
  const bool loadedHere = UpdateDunlexPresence(s.figI, s.figO);
  IMavrokApp* app = m_context.app;
  IDunlex* dunlex = app && app->IsDunlexLoaded() ? app->Dunlex() : nullptr;
  // A library that was loaded before this call is left running as it is; starting it here is
  // needed only when the switch to outputs has just loaded it.
  if (s.figO != 0 && dunlex && loadedHere) {
    // a library loaded here has not been given the port yet (see ApplyFigInputSettings)
    if (s.figI == 0)
      dunlex->SetParameter(0, static_cast<uint32_t>(m_figInput.port), kFirstFigCommandId, m_figInput.mode, 0, 0, 0,
                           m_figInput.debug);
    dunlex->Begin(1);
    dunlex->OutputDataPin(0, 0);
  }
  if (save) {
    m_profile.WriteProfileInt("FIG", "FigO", s.figO);
    m_profile.WriteProfileInt("FIG", "FigI", s.figI);
    for (int i = 0; i < 5; ++i)
      m_profile.WriteProfileInt("FIG", ("FigO" + std::to_string(i + 1) + "Cond").c_str(), s.cond[i]);
  }
}

void CMavrokDoc::ApplyStoredFigOutputSettings() { ApplyFigOutputSettings(ReadFigOutputSettings(), false); }

void CMavrokDoc::OnTtlInputSettings() {
  FigInputSettings s = ReadFigInputSettings();
  // The dialog edits copies, so when it is cancelled the document and the stored settings stay as
  // they were.
  CTtlInputSettings input4 = m_ttlInputs[3];
  CTtlInputSettings input5 = m_ttlInputs[4];
  if (!Views().RunTtlInputDialog(s, input4, input5)) return;
  // With the inputs on, the pin values must count and not the masks, and ApplyFigInputSettings
  // uses the pins only in mode 1.
  if (s.figI != 0) s.mode = 1;
  m_ttlInputs[3] = input4;
  m_ttlInputs[4] = input5;
  // Pins 13 and 15 follow from the fourth and fifth input: 128 if the input has an action,
  // otherwise 0. This replaces the values read from the settings.
  s.pin13 = input4.HasAction() ? 128 : 0;
  s.pin15 = input5.HasAction() ? 128 : 0;
  // Saves the "FIG" section only; the inputs changed above are written by WriteStartupSettings, so
  // both calls are needed.
  ApplyFigInputSettings(s, MainWindow(), kFirstFigCommandId, true);
  WriteStartupSettings();
}

}  // namespace vyd::mainprogram
