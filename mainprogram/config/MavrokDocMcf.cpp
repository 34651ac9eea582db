// The device settings file (".mcf", "standard.mcf" in the station folder) and the settings
// report. The file is a private-profile file of struct values (the bytes in memory order as
// upper-case hex and a sum byte); it is written into a temporary copy that then replaces
// the file, so that a failed save leaves the old one whole.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/IniFile.h"
#include "platform/Log.h"

namespace vyd::mainprogram {

using namespace docinternal;
namespace fs = std::filesystem;

namespace {

// Indexed by m_nLsdDataRate, so 5 gives 19200. The report checks the index first and prints 0
// above 6.
constexpr int kLsdBaud[] = {300, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr const char* kLevelText[] = {"-6.0", "-3.8", " 0", " 2.75", " 6.0", " 9.0", "12.0"};

// Callers name T explicitly because its size is part of the file format: Take accepts a value only
// in the size it was written. Changing uint8_t to int32_t for a key makes the value in existing
// files unreadable, so change Put and Take together.
template <class T>
void Put(platform::IniFile& ini, const char* section, const char* key, T value) {
  ini.WriteStruct(section, key, &value, sizeof value);
}

// Reads the value into the place only when the key holds one of the right size and sum.
template <class T>
bool Take(const platform::IniFile& ini, const char* section, const char* key, T& place) {
  // Read into a local first, so that a missing or damaged key leaves the current setting as it
  // was.
  T value{};
  if (!ini.GetStruct(section, key, &value, sizeof value)) return false;
  place = value;
  return true;
}

}  // namespace

// Binds the view, save and load commands. A file dialog that yields no choice ends the command
// without effect. Loading from here passes true and so also sends the settings to the device,
// unlike the offline start, which only fills the members.
void CMavrokDoc::MapMcfCommands() {
  MapCommand(kCmdViewMultiplexerConfiguration, [this] { Dialogs().ShowPrintList(FormatSettingsReport()); });
  MapCommand(kCmdSaveMultiplexerConfiguration, [this] {
    FileDialogRequest request{.open = false, .defaultExtension = "mcf", .filter = kMcfFilter, .overwritePrompt = true,
                              .keepCurrentFolder = true};
    if (const auto choice = Dialogs().RunFileDialog(request)) SaveMultiplexerConfiguration(choice->path);
  });
  MapCommand(kCmdLoadMultiplexerConfiguration, [this] {
    FileDialogRequest request{.open = true, .defaultExtension = "mcf", .filter = kMcfFilter, .overwritePrompt = true,
                              .keepCurrentFolder = true};
    if (const auto choice = Dialogs().RunFileDialog(request)) LoadMultiplexerConfiguration(choice->path, true);
  });
}

// Writes the current members, the FIG profile entries and the shared settings. Keys and value
// types must match those that LoadMultiplexerConfiguration takes. The result is that of the final
// rename.
bool CMavrokDoc::SaveMultiplexerConfiguration(const std::string& pathIn) {
  const fs::path path(LocalPath(pathIn));
  // Placed beside the target so that the rename stays within one folder and replaces the file in
  // one step.
  const fs::path temporary = path.string() + ".tmp";
  std::error_code ec;
  // A leftover from an interrupted save would make copy_file fail, and its old keys would then end
  // up in the new file.
  fs::remove(temporary, ec);
  // Starting from a copy keeps sections and keys that this method does not write.
  if (fs::exists(path, ec)) fs::copy_file(path, temporary, ec);
  {
    platform::IniFile ini(temporary);
    Put<uint32_t>(ini, "General", "SPPID", m_nSppId);
    Put<uint32_t>(ini, "General", "EPID", m_nEpId);
    Put<int32_t>(ini, "General", "Uni", m_bUni ? 1 : 0);
    Put<uint8_t>(ini, "General", "LineInterface", m_nLineInterface);
    Put<uint8_t>(ini, "General", "LineClk", m_nLineClk);
    Put<uint8_t>(ini, "General", "FrameFormat", m_nFrameFormat);
    Put<uint8_t>(ini, "General", "OFirstSlot", m_nOFirstSlot);
    Put<uint8_t>(ini, "General", "OUsedSlots", m_nOUsedSlots);
    Put<uint8_t>(ini, "General", "IFirstSlot", m_nIFirstSlot);
    Put<uint8_t>(ini, "General", "IUsedSlots", m_nIUsedSlots);
    Put<uint8_t>(ini, "General", "CfLength", m_nCfLength);
    Put<uint8_t>(ini, "General", "E1Input", m_nE1Input);
    Put<uint8_t>(ini, "General", "HsdInput", m_nHsdInput);
    Put<uint8_t>(ini, "General", "HsdDataRate", m_nHsdDataRate);
    Put<uint32_t>(ini, "General", "LsdInput", m_nLsdInput);
    Put<uint8_t>(ini, "General", "LsdDataRate", m_nLsdDataRate);
    Put<int32_t>(ini, "Audio", "Count", m_nCodecCount[0]);
    // Writes the whole table, not just the counted codecs, so the settings of entries beyond the
    // count are kept too. The section numbers start at 0.
    for (size_t i = 0; i < kCodecTableSize; ++i) {
      const std::string section = Format("AudioCodec%zu", i);
      const CCodecData& c = m_codecs[0][i];
      const char* s = section.c_str();
      Put<uint8_t>(ini, s, "CodecAdr", c.GetAddress());
      Put<uint8_t>(ini, s, "ReservedSlots", c.GetReservedSlots());
      Put<int32_t>(ini, s, "Disabled", c.IsDisabled() ? 1 : 0);
      Put<int32_t>(ini, s, "Pad", c.GetPad());
      Put<int32_t>(ini, s, "LevelIn", c.GetLevelIn());
      Put<int32_t>(ini, s, "Impedance", c.GetImpedance());
      Put<int32_t>(ini, s, "Interface", c.GetInterface());
      Put<int32_t>(ini, s, "Copy", c.GetCopy());
      Put<int32_t>(ini, s, "CopyRight", c.GetCopyRight());
      Put<int32_t>(ini, s, "LCI", c.GetLci());
      Put<uint8_t>(ini, s, "Equipment", c.GetEquipment());
    }
    Put<int32_t>(ini, "FIG", "FIGI", m_nFigI.load());
    // The port and the masks live in the profile rather than in members. If the profile lacks
    // them, the defaults given here are stored, and a later load writes those into the profile as
    // explicit values. The mask default 127 has all seven input bits set.
    Put<int32_t>(ini, "FIG", "IPort", m_profile.GetProfileInt("FIG", "FigIPort", 0));
    Put<int32_t>(ini, "FIG", "Debug", m_nFigIDebug);
    Put<int32_t>(ini, "FIG", "I_0_mask", m_profile.GetProfileInt("FIG", "FigI_0_mask", 127));
    Put<int32_t>(ini, "FIG", "I_1_mask", m_profile.GetProfileInt("FIG", "FigI_1_mask", 0));
    Put<int32_t>(ini, "FIG", "I_N_mask", m_profile.GetProfileInt("FIG", "FigI_N_mask", 0));
    // Without shared settings the section is not written, so one copied from the old file stays
    // unchanged.
    if (IVydSharedSettings* shared = m_context.shared) {
      Put<uint16_t>(ini, "VYD", "TimeOut", shared->GetTimeoutCount());
      for (int i = 0; i < 3; ++i) Put<uint8_t>(ini, "VYD", Format("ECC%d", i).c_str(), shared->GetEccByte(i));
      Put<uint16_t>(ini, "VYD", "DabMode", shared->GetDabMode());
      Put<uint16_t>(ini, "VYD", "ProtLevelProg", shared->GetProtectionLevelProgram());
      Put<uint16_t>(ini, "VYD", "ProtLevelData", shared->GetProtectionLevelData());
      Put<int32_t>(ini, "VYD", "EditProtLevel", shared->GetEditProtectionLevel());
      Put<int32_t>(ini, "VYD", "AlwaysDefineSCIdS", shared->GetDefineSCIdSForEveryComponent());
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    platform::LogF(platform::LogLevel::Error, "%s not written: %s", path.c_str(), ec.message().c_str());
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// Works in two stages: first the file's values replace the members, key by key, then, if asked and
// not offline, the result is sent to the device and read back. A file with only some of the keys
// changes only those settings.
bool CMavrokDoc::LoadMultiplexerConfiguration(const std::string& path, bool transmit) {
  // Twenty ids, filled before the file is read: the first ten are the codec numbers, the second
  // ten run from 4000 to 4009. The table size must not exceed 10, or both halves overrun.
  uint16_t ids[20];
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    ids[i] = static_cast<uint16_t>(m_codecs[0][i].GetNumber());
    ids[10 + i] = static_cast<uint16_t>(4000 + i);
  }
  // Remembers the line settings in use so that the sending stage can tell whether the file changed
  // them.
  const uint8_t oldLine[3] = {m_nLineInterface, m_nLineClk, m_nFrameFormat};
  const platform::IniFile ini(LocalPath(path));
  // The flag is stored as a four-byte integer, so it is read through one and then turned into a
  // bool.
  int32_t uni = m_bUni ? 1 : 0;
  Take(ini, "General", "SPPID", m_nSppId);
  Take(ini, "General", "EPID", m_nEpId);
  if (Take(ini, "General", "Uni", uni)) m_bUni = uni != 0;
  Take(ini, "General", "LineInterface", m_nLineInterface);
  Take(ini, "General", "LineClk", m_nLineClk);
  Take(ini, "General", "FrameFormat", m_nFrameFormat);
  Take(ini, "General", "OFirstSlot", m_nOFirstSlot);
  Take(ini, "General", "OUsedSlots", m_nOUsedSlots);
  Take(ini, "General", "IFirstSlot", m_nIFirstSlot);
  Take(ini, "General", "IUsedSlots", m_nIUsedSlots);
  Take(ini, "General", "CfLength", m_nCfLength);
  Take(ini, "General", "E1Input", m_nE1Input);
  Take(ini, "General", "HsdInput", m_nHsdInput);
  Take(ini, "General", "HsdDataRate", m_nHsdDataRate);
  Take(ini, "General", "LsdInput", m_nLsdInput);
  Take(ini, "General", "LsdDataRate", m_nLsdDataRate);
  int32_t count = m_nCodecCount[0];
  if (Take(ini, "Audio", "Count", count)) {
    // The count later bounds the loop that indexes m_codecs, so a value outside the table is
    // refused and logged and the old count stays; -1 is an example.
    if (count >= 0 && count <= static_cast<int32_t>(kCodecTableSize)) {
      m_nCodecCount[0] = count;
    } else {
      const std::string text = Format("%s: codec count %d refused (at most 10)", path.c_str(), count);
      platform::LogLine(platform::LogLevel::Error, text);
      m_log.Write("ERR", kSourceMK, text);
    }
  }
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const std::string section = Format("AudioCodec%zu", i);
    const char* s = section.c_str();
    CCodecData& c = m_codecs[0][i];
    // The scratch variable picks the stored size, one byte or four, and has to match the type used
    // in the save. Each setter runs only after a successful Take, so a value left from the
    // previous key is never applied.
    uint8_t u8 = 0;
    int32_t i32 = 0;
    if (Take(ini, s, "CodecAdr", u8)) c.SetAddress(u8);
    if (Take(ini, s, "ReservedSlots", u8)) c.SetReservedSlots(u8);
    if (Take(ini, s, "Disabled", i32)) c.SetDisabled(i32 != 0);
    if (Take(ini, s, "Pad", i32)) c.SetPad(i32);
    if (Take(ini, s, "LevelIn", i32)) c.SetLevelIn(i32);
    if (Take(ini, s, "Impedance", i32)) c.SetImpedance(i32);
    if (Take(ini, s, "Interface", i32)) c.SetInterface(i32);
    if (Take(ini, s, "Copy", i32)) c.SetCopy(i32);
    if (Take(ini, s, "CopyRight", i32)) c.SetCopyRight(i32);
    if (Take(ini, s, "LCI", i32)) c.SetLci(i32);
    if (Take(ini, s, "Equipment", u8)) c.SetEquipment(u8);
  }
  int32_t v = 0;
  if (Take(ini, "FIG", "FIGI", v)) m_nFigI = v;
  Take(ini, "FIG", "Debug", m_nFigIDebug);
  // Pairs of file key and profile entry, whose names differ: "I_0_mask" in the file becomes
  // "FigI_0_mask" in the profile.
  for (const auto& [key, setting] : {std::pair<const char*, const char*>{"IPort", "FigIPort"},
                                     {"I_0_mask", "FigI_0_mask"},
                                     {"I_1_mask", "FigI_1_mask"},
                                     {"I_N_mask", "FigI_N_mask"}})
    if (Take(ini, "FIG", key, v)) m_profile.WriteProfileInt("FIG", setting, v);
  if (IVydSharedSettings* shared = m_context.shared) {
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    if (Take(ini, "VYD", "TimeOut", u16)) shared->SetTimeoutCount(u16);
    for (int i = 0; i < 3; ++i)
      if (Take(ini, "VYD", Format("ECC%d", i).c_str(), u8)) shared->SetEccByte(i, u8);
    if (Take(ini, "VYD", "DabMode", u16)) shared->SetDabMode(u16);
    if (Take(ini, "VYD", "ProtLevelProg", u16)) shared->SetProtectionLevelProgram(u16);
    if (Take(ini, "VYD", "ProtLevelData", u16)) shared->SetProtectionLevelData(u16);
    if (Take(ini, "VYD", "EditProtLevel", v)) shared->SetEditProtectionLevel(v);
    if (Take(ini, "VYD", "AlwaysDefineSCIdS", v)) shared->SetDefineSCIdSForEveryComponent(v);
  }
  // Offline or without transmit the work ends here. The members, FIG profile entries and shared
  // settings are already changed, but the SPPID and EPID entries of the profile are not written.
  if (!transmit || m_bOffline) return true;

  IDeviceLink* device = m_context.deviceLink;
  // Without a device each send is skipped, while the profile writes and the view updates below
  // still take place.
  auto send = [&](unsigned code, const void* data) {
    if (device) device->SendCommand(code, data);
  };
  // The order matters from here on: disconnect, then all settings, then the store commands, and
  // SM_CALL last.
  send(SM_DISCONNECT, nullptr);
  // A change in any one of the three sends all three, followed by the command that saves them. If
  // none changed, the line is left alone.
  if (oldLine[0] != m_nLineInterface || oldLine[1] != m_nLineClk || oldLine[2] != m_nFrameFormat) {
    const uint8_t p1[2] = {1, m_nLineInterface}, p4[2] = {4, m_nLineClk}, p28[2] = {28, m_nFrameFormat};
    send(SM_SET_PARAMETER, p1);
    send(SM_SET_PARAMETER, p4);
    send(SM_SET_PARAMETER, p28);
    send(SM_SAVE_CODEC_CONFIG, nullptr);
  }
  // Both halves carry the same ten values, and a disabled codec gets none: a codec at index 2 with
  // three slots puts 3 into slots[2] and slots[12].
  uint8_t slots[20] = {};
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    const CCodecData& c = m_codecs[0][i];
    slots[i] = slots[10 + i] = c.IsDisabled() ? 0 : c.GetReservedSlotCount();
  }
  send(SM_SET_SLOT_CONFIG, slots);
  // Unlike the slot table above, this covers only the counted codecs. Disabled ones within the
  // count are sent their settings as well.
  for (int i = 0; i < m_nCodecCount[0]; ++i) {
    const CCodecData& c = m_codecs[0][static_cast<size_t>(i)];
    // Builds the four-byte command of address, sub-command, value and 0. The value is cut to one
    // byte, so level 3 is sent as {address, 2, 3, 0}.
    auto encoder = [&](uint8_t sub, int value) {
      const uint8_t command[4] = {c.GetAddress(), sub, static_cast<uint8_t>(value), 0};
      send(SM_ENCODER_COMMAND, command);
    };
    encoder(2, c.GetLevelIn());
    encoder(5, c.GetImpedance());
    encoder(9, c.GetInterface());
    encoder(14, c.GetCopy());
    encoder(15, c.GetCopyRight());
    encoder(70, c.GetLci());
    encoder(50, 7);
    // PAD is expressed by two opposite switches: a value of 0 sends 1 for sub-command 69 and 0 for
    // 19, and any other value sends 0 and 1.
    encoder(69, c.GetPad() == 0 ? 1 : 0);
    encoder(19, c.GetPad() != 0 ? 1 : 0);
  }
  // Keeps the ids for later sessions and for whatever else reads the CONFIG section; the members
  // alone would be lost at exit.
  m_profile.WriteProfileInt("CONFIG", "SPPID", static_cast<int>(m_nSppId));
  m_profile.WriteProfileInt("CONFIG", "EPID", static_cast<int>(m_nEpId));
  const uint32_t spp = m_nSppId;
  send(SM_SET_SPP_ID, &spp);
  send(SM_SET_STREAM_IDS, ids);
  const uint8_t tx[4] = {m_nOFirstSlot, m_nOUsedSlots, m_nCfLength, static_cast<uint8_t>(m_bTwoDevices ? 1 : 0)};
  send(SM_SET_STI_TX_SLOTS, tx);
  // The high-speed input has no flag of its own, so a rate of 0 means off, while the low-speed
  // input has a flag and a rate. With HSD on at rate 4 and LSD off at rate 5 the bytes are 4, 0,
  // 0, 5.
  const uint8_t hsd[4] = {static_cast<uint8_t>(m_nHsdInput ? m_nHsdDataRate : 0), 0,
                          static_cast<uint8_t>(m_nLsdInput ? 1 : 0), m_nLsdDataRate};
  send(SM_SET_STI_HSD_INPUT, hsd);
  // One-way operation sends 0 used input slots whatever m_nIUsedSlots holds; the report then says
  // "No CF Backchannel".
  const uint8_t e1[3] = {m_nE1Input, m_nIFirstSlot, static_cast<uint8_t>(m_bUni ? 0 : m_nIUsedSlots)};
  send(SM_SET_STI_E1_INPUT, e1);
  const uint8_t all[4] = {0xFF, 0x1F, 0, 0};
  send(SM_ENCODER_COMMAND, all);
  send(SM_STORE_ENCODER_LIST, nullptr);
  send(SM_STI_SAVE, nullptr);
  send(SM_CALL, nullptr);
  // Asks the device for its settings again, with the wait box. It returns on a timeout as well, so
  // the views below are refreshed in either case.
  FinishInitialization(1, 10);
  ApplyStoredFigInputSettings();
  Views().UpdateStatusPanel();
  UpdateViews(nullptr, 0, nullptr);
  return true;
}

// Builds the text for the print list from the current members and profile, not from a file, so it
// also shows settings that were never saved.
std::string CMavrokDoc::FormatSettingsReport() {
  std::string line;
  // Slots and control file length are listed only for interface 0. For values other than 0, 2 and
  // 5 the line stays empty.
  if (m_nLineInterface == 0)
    line = Format("2 MBit/s %s, %s\r\n  First Slot %d, Nr of Slots %d\r\n  Control File Length %d Bytes\r\n",
                  m_nLineClk == 0 ? "Internal clock" : m_nLineClk == 1 ? "External clock" : "Recovered clock",
                  m_nFrameFormat ? "multi-frame" : "double-frame", m_nOFirstSlot, m_nOUsedSlots, m_nCfLength);
  else if (m_nLineInterface == 2)
    line = "X21\r\n";
  else if (m_nLineInterface == 5)
    line = "RS449\r\n";
  const std::string back = m_bUni ? "No CF Backchannel" : Format("CF Backchannel on slot %d", m_nIFirstSlot);
  // The rate counts units of 64 kBit/s, so 6 is shown as 384.
  const std::string hsd =
      m_nHsdInput ? Format("HSD STI Input with %d kBit/s", m_nHsdDataRate * 64) : std::string("No HSD STI input");
  const std::string lsd =
      m_nLsdInput ? Format("LSD STI Input with %d Baud", m_nLsdDataRate <= 6 ? kLsdBaud[m_nLsdDataRate] : 0)
                  : std::string("No LSD STI Input");
  std::string fig;
  if (m_nFigI) {
    const int mask0 = m_profile.GetProfileInt("FIG", "FigI_0_mask", 127);
    const int mask1 = m_profile.GetProfileInt("FIG", "FigI_1_mask", 0);
    const int maskN = m_profile.GetProfileInt("FIG", "FigI_N_mask", 0);
    std::string marks[7];
    // Bit 6 comes first. Later tests override earlier ones, so N wins over 1, 1 over 0, and X is
    // what remains. With mask0 0x7E, mask1 0x02 and maskN 0x40 the marks are N X X X X 1 0.
    for (int bit = 6; bit >= 0; --bit) {
      std::string mark = "X";
      if (!(mask0 & (1 << bit))) mark = "0";
      if (mask1 & (1 << bit)) mark = "1";
      if (maskN & (1 << bit)) mark = "N";
      marks[6 - bit] = mark;
    }
    // The port is printed in hexadecimal, so the default appears as LPT378.
    fig = Format("External Input Device on LPT%x for Cond. FIGs\r\n    Input mask : %s %s %s %s %s %s %s",
                 static_cast<unsigned>(m_profile.GetProfileInt("FIG", "FigIPort", 0x378)), marks[0].c_str(),
                 marks[1].c_str(), marks[2].c_str(), marks[3].c_str(), marks[4].c_str(), marks[5].c_str(),
                 marks[6].c_str());
  } else {
    fig = "No External Input Device for Cond. FIGs.";
  }
  // Port 2 and 19200 Baud are shown when the profile has no entry. The ids are padded to five hex
  // digits, so 0x1A reads 0x0001a.
  std::string text =
      Format("COM Port %d, %d Baud\r\n\r\nService Provider ID :\t0x%05x\r\nEnsemble Provider ID:\t0x%05x\r\n\r\nLine "
             "Interface:\r\n  %s\r\nInput Interfaces:\r\n  %s\r\n  %s\r\n  %s\r\n  %s\r\n\r\nEncoder\r\n",
             m_profile.GetProfileInt("CONFIG", "COMPort", 2), m_profile.GetProfileInt("CONFIG", "COMBaud", 19200),
             m_nSppId, m_nEpId, line.c_str(), back.c_str(), hsd.c_str(), lsd.c_str(), fig.c_str());
  // Limits the loop to the table, because a count that did not come through the check in
  // LoadMultiplexerConfiguration could exceed it.
  const int count = std::min<int>(m_nCodecCount[0], static_cast<int>(kCodecTableSize));
  for (int i = 0; i < count; ++i) {
    const CCodecData& c = m_codecs[0][static_cast<size_t>(i)];
    // Numbers in the report start at 1, so section AudioCodec0 of the file is encoder 1 here.
    const int number = i + 1;
    // Each reserved slot carries 64 kBit/s, so three slots give a maximum of 192.
    const int max = c.GetReservedSlots() * 64;
    const std::string model = c.GetModelText();
    const std::string info = c.GetInfoText();
    const char* pad = c.GetPad() ? " " : "no ";
    if (c.IsDisabled()) {
      text += Format("   %d\t\t\tdisabled\r\n", number);
    } else if (c.IsAdrConverter()) {
      text += Format("   %d   %s\r\n        max %3d kBit/s, %s\r\n", number, model.c_str(), max, info.c_str());
    } else if (c.IsDabEncoder() || c.IsDabPlusEncoder()) {
      // For these encoders GetLevelIn is itself the level in whole dBu, so 6 prints as 6.0; in the
      // last branch it is an index, where 6 prints as 12.0. A digital input has no level to show.
      if (c.GetInterface())
        text += Format("   %d   %s\r\n        max %3d kBit/s, %sPAD, Digital In, %s\r\n", number, model.c_str(), max, pad,
                       info.c_str());
      else
        text += Format("   %d   %s\r\n        max %3d kBit/s, %sPAD, Analog In, %d.0 dBu, %s\r\n", number, model.c_str(),
                       max, pad, c.GetLevelIn(), info.c_str());
    } else {
      const char* copyright = c.GetCopyRight() ? "on" : "off";
      const char* original = c.GetCopy() ? "Original" : "Copy";
      // Impedance and level describe the analog input only, so the digital form leaves them out.
      if (c.GetInterface())
        text += Format("   %d   %s\r\n        max %3d kBit/s, %sPAD, Copyright %s, %s, Digital In, %s\r\n", number,
                       model.c_str(), max, pad, copyright, original, info.c_str());
      else
        text += Format("   %d   %s\r\n        max %3d kBit/s, %sPAD, Copyright %s, %s, Analog In: %sOhm, %s dBu, %s\r\n",
                       number, model.c_str(), max, pad, copyright, original, c.GetImpedance() ? "15 k" : "600 ",
                       c.GetLevelIn() >= 0 && c.GetLevelIn() <= 6 ? kLevelText[c.GetLevelIn()] : "???", info.c_str());
    }
  }
  // Both parts are printed in hexadecimal, so a byte of 0x12 reads as 12.
  text += Format("\r\n\r\nQIB Software Version: %x.%x\r\n", m_nBoardVersion[0], m_nBoardVersion[1]);
  text += Format("\r\nMCI Storage : %d\r\nFF Storage  : %d\r\n", m_mciMap.GetCapacity(), m_ffMap.GetCapacity());
  return text;
}

}  // namespace vyd::mainprogram
