/*
 * Builds the reply texts for controller events by cleaning the incoming text, splitting packed
 * times and frame counts into their parts, and handing the pieces to the envelope functions. Link
 * text passes through LinkText where it must stay on one line and through LinkBlock where its line
 * feeds separate messages. The functions share no state, so they can be called in any order.
 * ConfdefAnswer is the one that changes an argument: it loads the block into the caller's
 * configuration object and strips the FIG-file references from it. An empty optional means that no
 * answer is to be sent.
 */
#include "core/Answers.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "core/Envelope.h"

namespace vyd::core {

using platform::FAILED;

namespace {

// Swaps characters one for one, so the length and the positions of all other characters stay as
// they were. The flag is written on every call, also with false, and may be null.
std::string Replace(std::string_view text, std::string_view bad, bool* changed) {
  std::string out(text);
  bool any = false;
  for (char& c : out)
    if (bad.find(c) != std::string_view::npos) {
      c = ' ';
      any = true;
    }
  if (changed) *changed = any;
  return out;
}

// Splits a frame count into a high part and a low part of 0 to 249: 1003 gives 4 and 3.
constexpr uint32_t kFramesPerHigh = 250;

}  // namespace

std::string LinkText(std::string_view text, bool* changed) { return Replace(text, "[\r\n", changed); }
std::string LinkBlock(std::string_view text, bool* changed) { return Replace(text, "[\r", changed); }

// Seconds of the day are split by division and remainder: 45296 gives 12, 34 and 56.
std::string RconfigDefAnswer(std::string_view name, uint32_t utcSeconds, uint32_t dfct) {
  return ExecuteReply(LinkText(name), static_cast<int>(utcSeconds / 3600), static_cast<int>(utcSeconds % 3600 / 60),
                      static_cast<int>(utcSeconds % 60), static_cast<int>(dfct / kFramesPerHigh),
                      static_cast<int>(dfct % kFramesPerHigh));
}

std::string RconfigAckAnswer() { return ReconfigAckReply(); }
std::string RconfigErrAnswer(std::string_view cause) { return ReconfigErrorReply(LinkText(cause)); }

std::optional<std::string> ConfdefAnswer(mci::IMCIConfiguration& configuration, std::string_view block) {
  // Set replaces what the caller's object is asked for below, so each later getter speaks of this
  // block; a failure at any getter gives no answer at all.
  if (FAILED(configuration.Set(block))) return std::nullopt;
  std::string name;
  uint16_t figs = 0;
  std::string figNames;
  if (FAILED(configuration.get_Name(&name)) || FAILED(configuration.get_NFigf(&figs))) return std::nullopt;
  // The order matters: the file names must be read before the references are removed, and the text
  // is fetched only after that, so that the names appear in their own section and not in the
  // configuration text as well.
  if (figs > 0) {
    if (FAILED(configuration.GetFIGFiles(&figNames))) return std::nullopt;
    configuration.RemoveFIGFiles();
  }
  std::string text;
  if (FAILED(configuration.Get(&text))) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return StoredConfigReply(LinkText(name), LinkBlock(text), LinkBlock(figNames));
}

std::string ConfdefErrAnswer(std::string_view name, std::string_view cause) {
  return EpErrorReply("CONFDEF " + LinkText(name) + " " + LinkText(cause));
}

std::optional<std::string> FigFileAnswer(std::string_view block) {
  std::istringstream in{std::string(block)};
  std::string type, action, name, count;
  // Reading by blanks means the four words may be spread over several lines, but they must be the
  // first four of the block.
  if (!(in >> type >> action >> name >> count) || type != "FIGFILE" || action != "DEF") return std::nullopt;
  if (!name.empty() && name.back() == ';') return std::nullopt;  // no record count
  int records = 0;
  // Only the presence of a number is tested, its value is not used. Scanning stops at the first
  // non-digit, so a count written as "12;" passes.
  if (std::sscanf(count.c_str(), "%d", &records) != 1) return std::nullopt;
  if (name == kEnsembleGlobalFigFileName) return std::nullopt;
  std::string text(block);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return StoredFigFileReply(LinkBlock(text));
}

std::optional<std::string> FigFileErrAnswer(std::string_view name, std::string_view cause) {
  // Silent for the same file as FigFileAnswer, so neither success nor failure of it is reported.
  if (name == kEnsembleGlobalFigFileName) return std::nullopt;
  return EpErrorReply("FIGFILE " + LinkText(name) + " " + LinkText(cause));
}

// Milliseconds are split like the seconds above: 45296789 gives 12, 34, 56 and 789.
std::string CounterDefAnswer(uint16_t cifCount, uint32_t utcMs, uint16_t dfct) {
  return CounterReply(cifCount / kFramesPerHigh, cifCount % kFramesPerHigh, static_cast<int>(utcMs / 3600000),
                      static_cast<int>(utcMs % 3600000 / 60000), static_cast<int>(utcMs % 60000 / 1000),
                      static_cast<int>(utcMs % 1000), dfct / kFramesPerHigh, dfct % kFramesPerHigh);
}

std::string ConnameErrAnswer(std::string_view cause) { return EpErrorReply("CONNAME " + LinkText(cause)); }
std::string FignameErrAnswer(std::string_view cause) { return EpErrorReply("FIGNAME " + LinkText(cause)); }

// Finds every place where the type is followed by " REC " and takes the next word, cut at a
// semicolon: "CONNAME REC abc;" gives "abc". The pattern needs exactly one blank on each side of
// REC.
std::string NamesOfBlock(std::string_view block, std::string_view messageType) {
  const std::string pattern = std::string(messageType) + " REC ";
  std::string names;
  size_t pos = 0;
  while ((pos = block.find(pattern, pos)) != std::string_view::npos) {
    size_t at = pos + pattern.size();
    // Moves on by one character before any continue below, otherwise the same match would be found
    // for ever.
    pos += 1;
    while (at < block.size() && std::isspace(static_cast<unsigned char>(block[at]))) ++at;
    size_t end = at;
    while (end < block.size() && !std::isspace(static_cast<unsigned char>(block[end]))) ++end;
    std::string word(block.substr(at, end - at));
    const size_t semicolon = word.find(';');
    if (semicolon != std::string::npos) word.resize(semicolon);
    // Reached when the block ends right after the pattern; no empty name is added then.
    if (at == end) continue;  // nothing to scan
    names += LinkText(word) + "\n";
  }
  return names;
}

namespace {
// The names with the empty line the Part gives after the last one.
std::string NamesSection(std::string_view block, std::string_view type) {
  std::string names = NamesOfBlock(block, type);
  // Takes off one line feed only, so "a\nb\n" goes on as "a\nb"; an empty list stays empty.
  if (!names.empty() && names.back() == '\n') names.pop_back();
  return names;
}
}  // namespace

std::string ConnameAnswer(std::string_view block) { return StoredConfigNamesReply(NamesSection(block, "CONNAME")); }
std::string FignameAnswer(std::string_view block) {
  return StoredFigFileNamesReply(NamesSection(block, "FIGNAME"));
}

std::string PrerrorGbgAnswer() { return EpErrorReply("PRERROR GBG"); }

// kind is expected to be one of the fixed words, so only the command and the extension go through
// LinkText.
std::string PrerrorAnswer(std::string_view kind, std::string_view command, std::string_view extension) {
  return EpErrorReply("PRERROR " + std::string(kind) + " " + LinkText(command) + " " + LinkText(extension));
}

std::string AlarmstDefAnswer(std::string_view state, uint32_t utcSeconds) {
  return AlarmStateReply(LinkText(state), static_cast<int>(utcSeconds / 3600),
                         static_cast<int>(utcSeconds % 3600 / 60), static_cast<int>(utcSeconds % 60));
}

std::string SterrorDefAnswer(uint16_t streamId, uint8_t tid, uint8_t errorType, uint16_t dfct) {
  // The type is a single character printed into the envelope, so it gets the same replacement as
  // LinkText, done here on the raw byte.
  const char type = errorType == '[' || errorType == '\n' || errorType == '\r' ? ' ' : static_cast<char>(errorType);
  return StreamErrorReply(streamId, tid, type, dfct / kFramesPerHigh, dfct % kFramesPerHigh);
}

}  // namespace vyd::core
