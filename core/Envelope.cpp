/*
 * Reads and writes command envelopes as plain text, without any state of its own. Incoming text is
 * split by EnvelopeSections::Of, which asks GetSection for one header after the other. Outgoing
 * text is put together by MakeEnvelope, which every reply writer reaches directly or through a
 * helper such as DataReply. Brackets are not escaped, so a content must not hold "[": a reader
 * would end the section there.
 */
#include "core/Envelope.h"

#include "common/Format.h"

namespace vyd::core {

namespace {
constexpr std::string_view kTrimmed = " \t\r\n";
}

// For "[COMMAND]\nCURRENT\nSHOW\n\n[DATA]\nOK\n\n[END]" the header "[COMMAND]" gives
// "CURRENT\nSHOW" and "[DATA]" gives "OK". Line breaks inside the content stay; only those at its
// ends are cut.
std::optional<std::string> GetSection(std::string_view text, std::string_view header) {
  const size_t at = text.find(header);
  if (at == std::string_view::npos) return std::nullopt;
  // The search starts at the header itself, so it finds the header's own closing bracket.
  const size_t close = text.find(']', at);
  if (close == std::string_view::npos) return std::nullopt;
  const size_t begin = close + 1;
  size_t end = text.find('[', begin);
  if (end == std::string_view::npos) end = text.size();
  std::string_view content = text.substr(begin, end - begin);
  const size_t first = content.find_first_not_of(kTrimmed);
  // A section of nothing but blanks counts as missing, so a result that is present is never an
  // empty string.
  if (first == std::string_view::npos) return std::nullopt;
  const size_t last = content.find_last_not_of(kTrimmed);
  return std::string(content.substr(first, last - first + 1));
}

// Each lookup scans the whole text from its start, so the sections may come in any order; of a
// repeated header only the first counts.
EnvelopeSections EnvelopeSections::Of(std::string_view text) {
  EnvelopeSections s;
  s.command = GetSection(text, kSectionCommand);
  s.spp = GetSection(text, kSectionSpp);
  s.stream = GetSection(text, kSectionStream);
  s.mci = GetSection(text, kSectionMci);
  s.figFile = GetSection(text, kSectionFigFile);
  s.label = GetSection(text, kSectionLabel);
  s.data = GetSection(text, kSectionData);
  return s;
}

// Without further sections, target "CURRENT" and word "UNKNOWN" give
// "[COMMAND]\nCURRENT\nUNKNOWN\n\n[END]". No line feed follows the last line.
std::string MakeEnvelope(std::string_view target, std::string_view word, const std::vector<Section>& sections) {
  std::string e;
  e.append(kSectionCommand).append("\n").append(target).append("\n").append(word).append("\n\n");
  for (const auto& [header, content] : sections) e.append(header).append("\n").append(content).append("\n\n");
  e.append(kEnvelopeEnd);
  return e;
}

namespace {
std::string DataReply(std::string_view target, std::string_view word, std::string data) {
  return MakeEnvelope(target, word, {{kSectionData, std::move(data)}});
}
}  // namespace

std::string ProfileErrorReply(std::string_view target) { return DataReply(target, "ERROR", "CONFERR SPP_"); }

std::string AutoModifyErrorReply(std::string_view target, std::string_view result) {
  return DataReply(target, "ERROR", std::string(result));
}

std::string AutoModifyReply(std::string_view target, std::string_view mci, const std::optional<std::string>& label) {
  std::vector<Section> sections{{kSectionMci, std::string(mci)}};
  // The test is for presence, not for length: an empty label would still get its section.
  if (label) sections.push_back({kSectionLabel, *label});
  return MakeEnvelope(target, "AUTOMODIFY", sections);
}

std::string CheckMciReply(std::string_view target, int32_t result) {
  // Only the value 1 is "OK"; 0, negative values and other positive ones all give "ERROR".
  return DataReply(target, "CHECKMCI", result == 1 ? "OK" : "ERROR");
}

std::string GetMaxRateReply(std::string_view target, std::string_view rates) {
  return DataReply(target, "GETMAXRATE", std::string(rates));
}

std::string ProfileNamesReply(std::string_view target, std::string_view names) {
  // The data word "NAMES" tells this list from the other SPPROFILE replies, which carry "OK" for a
  // new profile or "ERROR" for the time-out.
  return MakeEnvelope(target, "SPPROFILE", {{kSectionSpp, std::string(names)}, {kSectionData, "NAMES"}});
}

std::string UnknownReply() { return MakeEnvelope(kTargetCurrent, "UNKNOWN"); }
std::string Internl1Reply(std::string_view cause) {
  // With the cause "STICTRL" the data is "INTERNL 1 STICTRL"; without one there is no trailing
  // blank.
  return DataReply(kTargetCurrent, "ERROR", cause.empty() ? std::string("INTERNL 1") : "INTERNL 1 " + std::string(cause));
}
std::string Internl2Reply() { return DataReply(kTargetCurrent, "ERROR", "INTERNL 2"); }
std::string LinkUpReply() { return DataReply(kTargetCurrent, "CONNECT", "OK"); }
std::string LinkFailedReply() { return DataReply(kTargetCurrent, "CONNECT", "ERROR"); }
std::string LinkBrokenReply() { return DataReply(kTargetCurrent, "CONNECT", "BROKEN"); }
std::string LinkResyncReply() { return DataReply(kTargetCurrent, "CONNECT", "RESYNC"); }
std::string LinkDownReply(bool ok) { return DataReply(kTargetCurrent, "DISCONNECT", ok ? "OK" : "ERROR"); }
std::string ProfileTimeoutReply() { return DataReply(kTargetCurrent, "SPPROFILE", "ERROR"); }

std::string ExecuteReply(std::string_view configuration, int hours, int minutes, int seconds, int high, int low) {
  // The values 1, 2, 3, 4, 5 give "01:02:03 04:005". The widths are minimums, so a larger number
  // lengthens the text and is not cut.
  return DataReply(configuration, "EXECUTE", Format("%02d:%02d:%02d %02d:%03d", hours, minutes, seconds, high, low));
}

std::string ReconfigAckReply() { return MakeEnvelope(kTargetPending, "ACK"); }

std::string ReconfigErrorReply(std::string_view cause) {
  // Shares the target with the acknowledgement, so the receiver tells the two apart by the command
  // word.
  return DataReply(kTargetPending, "ERROR", "RECONFIG " + std::string(cause));
}

std::string StoredConfigReply(std::string_view configuration, std::string_view block, std::string_view figFileNames) {
  std::vector<Section> sections{{kSectionMci, std::string(block)}};
  if (!figFileNames.empty()) sections.push_back({kSectionFigFile, std::string(figFileNames)});
  return MakeEnvelope(configuration, "CONFINF", sections);
}

std::string StoredConfigNamesReply(std::string_view names) {
  // The list goes out under "CURRENT", whereas the reply for one configuration has that
  // configuration's name as its target.
  return MakeEnvelope(kTargetCurrent, "CONFINF", {{kSectionMci, std::string(names)}});
}

std::string StoredFigFileReply(std::string_view block) {
  return MakeEnvelope(kTargetCurrent, "FIGINF", {{kSectionFigFile, std::string(block)}});
}

// A list of names has the same target, word and section as a single block; only the content
// differs.
std::string StoredFigFileNamesReply(std::string_view names) { return StoredFigFileReply(names); }

std::string CounterReply(int cifHigh, int cifLow, int hours, int minutes, int seconds, int milliseconds, int fctHigh,
                         int fctLow) {
  // The values 1 to 8 in order give "01:002 03:04:05.006 07:008".
  return DataReply(kTargetCurrent, "COUNTER",
                   Format("%02d:%03d %02d:%02d:%02d.%03d %02d:%03d", cifHigh, cifLow, hours, minutes, seconds,
                          milliseconds, fctHigh, fctLow));
}

// The text passes through unchanged. Alarm states and stream errors use the same "ERROR" word, so
// the start of the data is what distinguishes them.
std::string EpErrorReply(std::string_view data) { return DataReply(kTargetCurrent, "ERROR", std::string(data)); }

std::string AlarmStateReply(std::string_view state, int hours, int minutes, int seconds) {
  return DataReply(kTargetCurrent, "ERROR",
                   "ALARMST DEF " + std::string(state) + " " + Format("%02d:%02d:%02d", hours, minutes, seconds));
}

std::string StreamErrorReply(unsigned streamId, int tid, char errorType, int fctHigh, int fctLow) {
  // The stream id is written in lower-case hexadecimal: 26, 1, 'A', 2, 3 give "STERROR DEF 01a 1 A
  // 02:003".
  return DataReply(kTargetCurrent, "ERROR",
                   "STERROR DEF " + Format("%03x %01d %c %02d:%03d", streamId, tid, errorType, fctHigh, fctLow));
}

std::string NewProfileReply(std::string_view name) {
  return MakeEnvelope(kTargetCurrent, "SPPROFILE", {{kSectionSpp, std::string(name)}, {kSectionData, "OK"}});
}

std::string ProfileNameChangedReply(std::string_view oldName, std::string_view newName) {
  // The old name goes into the profile section and the new one into the data section; swapping
  // them would reverse the renaming for the reader.
  return MakeEnvelope(kTargetCurrent, "SPPCHANGE",
                      {{kSectionSpp, std::string(oldName)}, {kSectionData, std::string(newName)}});
}

std::string DefinedReply(std::string_view name, std::string_view mci, std::string_view label) {
  return MakeEnvelope(name, "DEFINE", {{kSectionMci, std::string(mci)}, {kSectionLabel, std::string(label)}});
}

// Has the same word as a completed definition, but a data section in place of the MCI and label
// sections.
std::string DefinitionCancelledReply(std::string_view name) { return DataReply(name, "DEFINE", "CANCEL"); }

std::string ModifiedReply(std::string_view name, std::string_view mci, std::string_view label) {
  return MakeEnvelope(name, "MODIFY", {{kSectionMci, std::string(mci)}, {kSectionLabel, std::string(label)}});
}

std::string ModificationCancelledReply(std::string_view name) { return DataReply(name, "MODIFY", "CANCEL"); }
std::string ShownReply(std::string_view name) { return DataReply(name, "SHOW", "OK"); }
std::string CapacityErrorReply(std::string_view name) { return DataReply(name, "ERROR", "MODIFYE CPTY"); }

}  // namespace vyd::core
