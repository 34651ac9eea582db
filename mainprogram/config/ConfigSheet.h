#pragma once
// The settings sheet of the KORVA device or devices as the document runs it: the operator's
// "Multiplexer Configuration" (a normal sheet) and the first multiplexer configuration (the
// wizard with the encoder detection page). The sheet itself belongs to the operator
// interface (mainprogram/ui/sheets/PSConfiguration.h); the document fills it with the
// values below, runs it, asks its pages what changed and has them send their own device
// commands, and then takes the values back.
//
// The operator interface plugs its sheets in through IMultiplexerConfigSheets
// (CMavrokDoc::m_pConfigSheets); without one the document runs no sheet (the multiplexer
// configuration ends as if cancelled, the first configuration gives FALSE).
#include <cstdint>
#include <memory>
#include <string>

#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/TtlInputSettings.h"

namespace vyd::mainprogram {

// What the pages show and give back.
struct ConfigSheetValues {
  // ids page
  uint32_t sppId = 0;
  uint32_t epId = 0;
  // STI output page; the line interface as the device's code (0, 2 or 5)
  uint8_t lineInterface = 0;
  uint8_t lineClk = 0;
  uint8_t frameFormat = 0;
  uint8_t oFirstSlot = 1;
  uint8_t oUsedSlots = 1;
  uint8_t cfLength = 128;
  bool twoDevices = false;
  // STI input page (the page answers E1 input FALSE and one used input slot)
  bool backchannel = false;
  uint8_t iFirstSlot = 1;
  uint8_t hsdInput = 0;
  uint8_t hsdDataRate = 0;
  uint32_t lsdInput = 0;
  uint8_t lsdDataRate = 0;  // 0..6; 0xFF: none chosen
  bool e1Input = false;
  uint8_t iUsedSlots = 1;
  // encoder page: the ten slots and the number of detected codecs
  CCodecTable codecs{};
  int codecCount = 0;
  // detection page (wizard only)
  std::string detectCaption;
  std::string detectResult;
  // scheduler page
  int maxMciTime = 0;
  int minMciTime = 0;
  int korvaTime = 0;
  int asapTime = 0;
  bool autoLoad = false;
  bool startAfterLoading = false;
  std::string sclFile;
  // conditional-FIG page
  FigInputSettings figInput;
  FigOutputSettings figOutput;
};

// The pages that take part in the page protocol.
enum class ConfigSheetPage { Ids, StiOutput, StiInput, Codec };

// One run of the sheet.
class IMultiplexerConfigSheet {
 public:
  virtual ~IMultiplexerConfigSheet() = default;
  // Shows the sheet modally: IDOK, IDCANCEL, or 12325 (Finish) in wizard mode.
  virtual int Run() = 0;
  // The values the pages hold now (after Run).
  virtual ConfigSheetValues Values() const = 0;
  virtual bool IsModified(ConfigSheetPage page) const = 0;
  virtual bool NeedsStore(ConfigSheetPage page) const = 0;
  virtual bool NeedsReconnect(ConfigSheetPage page) const = 0;
  // The encoder page: a parameter of a used slot changed.
  virtual bool AreEncoderParamsModified() const = 0;
  // The page's own device commands (when modified, or always with force).
  virtual void SendToDevice(ConfigSheetPage page, bool force) = 0;
  // The wizard ended through "Detect" of the detection page.
  virtual bool IsDetectRequested() const = 0;
};

class IMultiplexerConfigSheets {
 public:
  virtual ~IMultiplexerConfigSheets() = default;
  // A sheet filled with the values: the wizard (detection page first, the shared settings
  // page after the encoder page) or the settings sheet (no detection page, the shared
  // settings page last).
  virtual std::unique_ptr<IMultiplexerConfigSheet> CreateConfigSheet(bool wizard, const ConfigSheetValues& values) = 0;
};

}  // namespace vyd::mainprogram
