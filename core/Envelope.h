#pragma once
// The command envelope: the text protocol of the command channel between the main
// program and the core, in both directions. An envelope is a sequence of sections, each a
// header line, its content lines and an empty line; the first is "[COMMAND]" with the
// target (a configuration name, "CURRENT" or "Pending_Config") and the command word; the
// last line is "[END]".
//
// Readers take an envelope apart by the section rule (GetSection); the core writes its
// replies with the writers below, each giving the whole envelope text, which the core
// queues line by line on the command channel (one record per line).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyd::core {

inline constexpr const char* kSectionCommand = "[COMMAND]";
inline constexpr const char* kSectionSpp = "[SPP]";
inline constexpr const char* kSectionStream = "[STREAM]";
inline constexpr const char* kSectionMci = "[MCI]";
inline constexpr const char* kSectionFigFile = "[FIGFILE]";
inline constexpr const char* kSectionLabel = "[LABEL]";
inline constexpr const char* kSectionData = "[DATA]";
inline constexpr const char* kEnvelopeEnd = "[END]";
inline constexpr const char* kSectionHeaders[] = {kSectionCommand, kSectionSpp,   kSectionStream, kSectionMci,
                                                  kSectionFigFile, kSectionLabel, kSectionData};

inline constexpr const char* kTargetCurrent = "CURRENT";
inline constexpr const char* kTargetPending = "Pending_Config";

// The section rule: the content after the first occurrence of the header, from the first
// "]" there to the next "[" (or the end), without leading and trailing blanks, tabs,
// carriage returns and line feeds. nullopt when the header is missing or the content
// empty.
std::optional<std::string> GetSection(std::string_view text, std::string_view header);

// The seven sections of one envelope.
struct EnvelopeSections {
  std::optional<std::string> command, spp, stream, mci, figFile, label, data;
  static EnvelopeSections Of(std::string_view text);
};

// One further section of a reply: its header and its content.
using Section = std::pair<const char*, std::string>;

// "[COMMAND]", target, word, an empty line, every section with its header, content and
// an empty line, then "[END]".
std::string MakeEnvelope(std::string_view target, std::string_view word, const std::vector<Section>& sections = {});

// ---- the replies of the core, one writer per reply

// DEFINE, MODIFY, SHOW (target "CURRENT") or STORE (the command's target).
std::string ProfileErrorReply(std::string_view target);
std::string AutoModifyErrorReply(std::string_view target, std::string_view result);
// The label section only when the command had one.
std::string AutoModifyReply(std::string_view target, std::string_view mci, const std::optional<std::string>& label);
std::string CheckMciReply(std::string_view target, int32_t result);
std::string GetMaxRateReply(std::string_view target, std::string_view rates);
// names: one per line, in ascending order.
std::string ProfileNamesReply(std::string_view target, std::string_view names);
std::string UnknownReply();
// A command whose work failed; with a cause word after the number where the main program
// can tell the operator more ("STICTRL": the STI controller had ended and is made again).
std::string Internl1Reply(std::string_view cause = {});
std::string Internl2Reply();
std::string LinkUpReply();
std::string LinkFailedReply();
std::string LinkBrokenReply();
std::string LinkResyncReply();
std::string LinkDownReply(bool ok);
std::string ProfileTimeoutReply();
std::string ExecuteReply(std::string_view configuration, int hours, int minutes, int seconds, int high, int low);
std::string ReconfigAckReply();
std::string ReconfigErrorReply(std::string_view cause);
// The FIG-file section only when there are names.
std::string StoredConfigReply(std::string_view configuration, std::string_view block, std::string_view figFileNames);
std::string StoredConfigNamesReply(std::string_view names);
std::string StoredFigFileReply(std::string_view block);
std::string StoredFigFileNamesReply(std::string_view names);
// "%02d:%03d %02d:%02d:%02d.%03d %02d:%03d"
std::string CounterReply(int cifHigh, int cifLow, int hours, int minutes, int seconds, int milliseconds, int fctHigh,
                         int fctLow);
// data: "CONFDEF ...", "FIGFILE ...", "PRERROR GBG" and so on, as the answer gives it.
std::string EpErrorReply(std::string_view data);
std::string AlarmStateReply(std::string_view state, int hours, int minutes, int seconds);
// "STERROR DEF " and "%03x %01d %c %02d:%03d"
std::string StreamErrorReply(unsigned streamId, int tid, char errorType, int fctHigh, int fctLow);
std::string NewProfileReply(std::string_view name);
std::string ProfileNameChangedReply(std::string_view oldName, std::string_view newName);
std::string DefinedReply(std::string_view name, std::string_view mci, std::string_view label);
std::string DefinitionCancelledReply(std::string_view name);
std::string ModifiedReply(std::string_view name, std::string_view mci, std::string_view label);
std::string ModificationCancelledReply(std::string_view name);
std::string ShownReply(std::string_view name);
std::string CapacityErrorReply(std::string_view name);

}  // namespace vyd::core
