#pragma once
// The configuration editor's document: one multiplex configuration in work, held by an
// object of the MCI configuration server tavrin (mci/client/TavrinClient.h), the
// service-provider profile it must respect (profiles/profile), the streams the main
// program offers for it, and the labels of its services and components.
//
// The application makes one document for each define, modify or show request of the
// control-file core and prepares it with BeginDefine or BeginModify; the views read and
// change its members directly; Export takes its configuration block (GetMCIText), its
// name (GetName) and its label block (GetLabelBlock) back out.
//
// Preparing fits the configuration to the offered streams (ApplyStreamList): a stream
// that was renamed is renamed in the configuration, a sub-channel follows its stream's
// changed data rate or protection type (configeditor/ProtectionTables.h), FIG, FIB and
// packet-mode streams take their changed stream rates.
//
// The label block is the text in which the labels of a configuration travel between the
// core, the main program, the FIG-encoding program and the editor:
//
//   0000D3E1 524144494F204F4E4520202020202020 F800 S P RADIO ONE
//   0000D3E1 524144494F204F4E4520202020202020 F800 C P 1 RADIO ONE
//   \EXTLABEL
//   0000D3E1 a 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One
//
// normal lines ("%08X %s %04X %c %c %-16s" for a service, with "%1X" of the SCIdS before
// the text for a component), then, when there are extended labels, "\EXTLABEL" and the
// extended lines ("%08X %x%s %c %c %-16s", the count digit plus 8 for UCS-2 and per
// segment its hex and flag field); the last extended line has no line feed after it.
//
// Calls of the configuration object and the profile whose failure the document does not
// handle throw CallFailure.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "configeditor/EditorModel.h"
#include "configeditor/LabelControlPort.h"
#include "configeditor/LabelRecords.h"
#include "configeditor/StreamListLine.h"
#include "mci/TavrinInterfaces.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::configeditor {

// The editor's messages (string resources 135 and 136).
inline constexpr const char* kNoCapacityInterface = "Cannot access the SPP interface for capacitys !";
inline constexpr const char* kNoConfigurationObject = "Cannot create a object for MCI-Config !";

// The label block's messages.
inline constexpr const char* kBadServId = "The ServId is incorrect !";
inline constexpr const char* kBadSegmentCount = "The Segment Count is incorrect !";
inline constexpr const char* kBadHexLabel = "The hex label string is incorrect !";
inline constexpr const char* kBadLabelFlag = "The label_flag is incorrect !";
inline constexpr const char* kBadScIds = "The sc_ids is incorrect !";
inline constexpr const char* kUnknownLabelType = "Unknown Type in Label Block !";

// The line between the normal and the extended label lines.
inline constexpr const char* kExtLabelMarker = "\\EXTLABEL";
// The hex label of 16 blanks.
inline constexpr const char* kBlankHexLabel = "20202020202020202020202020202020";

// A call of the configuration object or the profile failed where the document expects
// no failure.
class CallFailure : public std::runtime_error {
 public:
  CallFailure(platform::HRESULT status, const std::string& what) : std::runtime_error(what), m_Status(status) {}
  platform::HRESULT Status() const { return m_Status; }

 private:
  platform::HRESULT m_Status;
};

// The kinds of stream record (the names of the print report).
enum StreamKind : int32_t {
  kAudio = 0,
  kMscData = 1,
  kMscPacket = 2,
  kPmcPacket = 3,
  kFigService = 4,
  kFidc = 5,
  kFigCa = 6,
  kFibA = 7,
  kFibS = 8,
};
const char* StreamKindName(int32_t kind);

// The display data of an offered stream.
struct StreamRecord {
  int32_t kind = 0;
  std::string name;  // at most 19 characters
  int32_t dataRate = 0;  // kbit/s
  uint32_t bpsMax = 0;
  uint32_t bpsAve = 0;
  bool lsf = false;
  // 1 DAB+ coded audio, 2 no stream data (an external stream), 0 otherwise.
  int32_t dabPlus = 0;
  bool operator==(const StreamRecord&) const = default;
};

class CVYD_GUIDoc {
 public:
  // Makes a new configuration object (by default one of the server tavrin).
  using ConfigurationFactory = std::function<platform::HRESULT(std::shared_ptr<mci::IMCIConfiguration>*)>;
  // The coding of extended labels the document reads and writes: true UCS-2.
  using CodingSetting = std::function<bool()>;
  struct Services {
    ConfigurationFactory createConfiguration;
    // Default: the label control's model without a window.
    LabelControlFactory createLabelControl;
    // Default: the shared setting NELO_ExtendedLabelEncodingFlag.
    CodingSetting extendedLabelsInUcs2;
  };

  CVYD_GUIDoc();
  explicit CVYD_GUIDoc(Services services);
  ~CVYD_GUIDoc();
  CVYD_GUIDoc(const CVYD_GUIDoc&) = delete;
  CVYD_GUIDoc& operator=(const CVYD_GUIDoc&) = delete;

  // Prepares a new, empty configuration of that name for the stream list.
  void BeginDefine(std::string_view name, std::string_view streamList,
                   std::shared_ptr<profiles::IProviderProfile> profile);
  // Loads a received configuration, applies the stream list and reads its labels.
  void BeginModify(std::string_view confDef, std::string_view streamList, std::string_view labelBlock,
                   std::shared_ptr<profiles::IProviderProfile> profile);
  // Fits the configuration to the stream list and keeps the streams' records; false
  // when a line stopped it.
  bool ApplyStreamList();
  // The configuration as a CONFDEF block; empty without a configuration object.
  std::string GetMCIText();
  // The configuration's name.
  std::string GetName();

  // The label block of the label records.
  std::string GetLabelBlock() const;
  // The extended label lines, without "\EXTLABEL".
  std::string GetExtLabelLines() const;
  // Reads a label block into the label records; true when every line was read. A bad
  // line is reported and left out, and reading goes on with the next.
  bool ReadLabelBlock(std::string text);
  // Reads the lines behind "\EXTLABEL"; true when every line was read.
  bool ReadExtLabelLines(std::string_view text);

  // The document's text form: "{", the CONFDEF block, "}", "[", the label block, "]",
  // each on lines of its own.
  std::string StoreText();
  // Loads the text form into the configuration object and the label records.
  void LoadText(std::string_view text);

  // --- members, read and changed by the views

  CEditorModel m_Model;
  std::shared_ptr<mci::ITavrin> m_pTavrin;
  std::shared_ptr<mci::IMCIFigFile> m_pFigFiles;
  std::shared_ptr<mci::IMCIService> m_pServices;
  std::shared_ptr<mci::IMCIComponent> m_pComponents;
  std::shared_ptr<mci::IMCIStream> m_pStreams;
  std::shared_ptr<mci::IMCISubChannel> m_pSubChannels;
  std::shared_ptr<profiles::IProviderProfile> m_pProfile;
  std::shared_ptr<profiles::IProviderCapacity> m_pCapacity;
  std::shared_ptr<profiles::IProviderIDLimits> m_pIdLimits;
  // STID -> stream record.
  std::map<uint16_t, StreamRecord> m_StreamRecords;
  // SId -> label record.
  std::map<uint32_t, LabelRecord> m_ServiceLabels;
  // SId -> SCIdS -> label record.
  std::map<uint32_t, std::map<uint8_t, LabelRecord>> m_ComponentLabels;
  std::map<uint32_t, ExtLabelRecord> m_ExtServiceLabels;
  std::map<uint32_t, std::map<uint8_t, ExtLabelRecord>> m_ExtComponentLabels;
  // The stream list of the request.
  std::string m_StreamList;

 private:
  // Steps 1 to 4 of the preparation; false when one failed (after its message).
  bool Prepare(const std::shared_ptr<profiles::IProviderProfile>& profile, bool messages);
  void ReleaseConfiguration();
  // The adaptation of one line; false when the run must end.
  bool AdaptToLine(const StreamListLine& line);
  bool AdaptSubChannel(uint8_t subChId, const StreamListLine& line);
  void StoreStreamRecord(const StreamListLine& line);
  bool ReadNormalLine(std::string_view line, ILabelControl& control);
  bool ReadExtLine(std::string_view line);
  bool ExtLabelsInUcs2() const;

  Services m_Services;
};

}  // namespace vyd::configeditor
