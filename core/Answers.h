#pragma once
// The answers of the ensemble provider as the core reports them to the main program: one
// command envelope per event of the STI controller that the core handles (the events of
// RCONFIG, CONFDEF, FIGFILE, COUNTER, CONNAME, FIGNAME, PRERROR, ALARMST and STERROR).
// Each function gives the envelope's text, or nothing where the core stays silent.
//
// Texts that come from the link (names, causes, states, blocks) are put into envelopes
// without "[" and line breaks, which would open sections of their own: such characters
// become blanks (LinkText says whether it changed anything, so that the caller can log
// it). Numbers are printed whole.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mci/TavrinInterfaces.h"

namespace vyd::core {

// The FIG file whose answers the profile database takes; the core says nothing of it.
inline constexpr const char* kEnsembleGlobalFigFileName = "EnsGlobFigs_All";

// The text with "[", carriage returns and line feeds as blanks.
std::string LinkText(std::string_view text, bool* changed = nullptr);
// The same for a block, whose line feeds stay (they separate its messages).
std::string LinkBlock(std::string_view text, bool* changed = nullptr);

std::string RconfigDefAnswer(std::string_view name, uint32_t utcSeconds, uint32_t dfct);
std::string RconfigAckAnswer();
std::string RconfigErrAnswer(std::string_view cause);
// The stored configuration: the block loaded into a configuration object, its FIG-file
// references taken out into the [FIGFILE] section. Nothing when it does not load.
std::optional<std::string> ConfdefAnswer(mci::IMCIConfiguration& configuration, std::string_view block);
std::string ConfdefErrAnswer(std::string_view name, std::string_view cause);
// Nothing for a block that does not begin with a FIGFILE DEF message, or for the block of
// "EnsGlobFigs_All".
std::optional<std::string> FigFileAnswer(std::string_view block);
std::optional<std::string> FigFileErrAnswer(std::string_view name, std::string_view cause);
// utcMs: milliseconds of the day.
std::string CounterDefAnswer(uint16_t cifCount, uint32_t utcMs, uint16_t dfct);
std::string ConnameErrAnswer(std::string_view cause);
std::string FignameErrAnswer(std::string_view cause);
// The names of the CONNAME REC (FIGNAME REC) messages of a block, each followed by "\n".
std::string NamesOfBlock(std::string_view block, std::string_view messageType);
std::string ConnameAnswer(std::string_view block);
std::string FignameAnswer(std::string_view block);
std::string PrerrorGbgAnswer();
// kind: "UKN", "SYN", "SEM" or "PRT".
std::string PrerrorAnswer(std::string_view kind, std::string_view command, std::string_view extension);
std::string AlarmstDefAnswer(std::string_view state, uint32_t utcSeconds);
std::string SterrorDefAnswer(uint16_t streamId, uint8_t tid, uint8_t errorType, uint16_t dfct);

}  // namespace vyd::core
