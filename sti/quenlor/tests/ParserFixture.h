#pragma once
// A parser with a recorder on all its event interfaces, and helpers that run a message
// alone or as a record inside its block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sti/quenlor/EventRecorder.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::sti::testing {

using Lines = std::vector<std::string>;

struct Outcome {
  _ParseResult result;
  Lines events;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << ParseResultName(o.result) << " {";
  for (const auto& e : o.events) os << "\n  " << e;
  return os << "}";
}
inline bool operator==(const Outcome& a, const Outcome& b) {
  return a.result == b.result && a.events == b.events;
}

// The block a record belongs to, with the DEF message that opens it for one record.
enum class Context { None, SubChannel, Stream, Component, Service, FigFileUse, Profile, FigFile,
                     FibGrid, ConfigName, FigName };

class ParserTest : public ::testing::Test {
 public:
  void SetUp() override { recorder = EventRecorder::Attach(parser); }

  // One Parse call: its result (NOT_FOUND written before, so an unwritten result shows as
  // the marker value 99) and the events it raised.
  Outcome Run(std::string_view text) {
    auto r = static_cast<_ParseResult>(99);
    EXPECT_EQ(parser.Parse(text, &r), platform::S_OK);
    return {r, recorder->Take()};
  }

  // The DEF and END messages of the block of a context, for one record.
  static std::pair<std::string, std::string> Frame(Context c) {
    switch (c) {
      case Context::SubChannel: return {"CONFDEF DEF T 1 0 0 0 0", "CONFDEF END"};
      case Context::Stream: return {"CONFDEF DEF T 0 1 0 0 0", "CONFDEF END"};
      case Context::Component: return {"CONFDEF DEF T 0 0 1 0 0", "CONFDEF END"};
      case Context::Service: return {"CONFDEF DEF T 0 0 0 1 0", "CONFDEF END"};
      case Context::FigFileUse: return {"CONFDEF DEF T 0 0 0 0 1", "CONFDEF END"};
      case Context::Profile: return {"RESOURC DEF 1", "RESOURC END"};
      case Context::FigFile: return {"FIGFILE DEF T 1", "FIGFILE END"};
      case Context::FibGrid: return {"FIBGRID DEF", "FIBGRID END"};
      case Context::ConfigName: return {"CONNAME DEF 1", "CONNAME END"};
      case Context::FigName: return {"FIGNAME DEF 1", "FIGNAME END"};
      case Context::None: break;
    }
    return {};
  }

  // A message parsed alone, or as the one record of its block: for a record that is
  // accepted, the events of the record alone (without those of the DEF, the END and the
  // whole block); for one that fails, its result and error event, after which the END
  // must close the aborted block silently.
  Outcome RunIn(Context c, std::string_view message) {
    if (c == Context::None) return Run(message);
    const auto [def, end] = Frame(c);
    const Outcome opened = Run(def);
    EXPECT_EQ(opened, (Outcome{FOUND, {}})) << def;
    Outcome rec = Run(message);
    if (rec.result != FOUND) {
      EXPECT_EQ(Run(end), (Outcome{FOUND, {}})) << "the aborted block closes silently";
      return rec;
    }
    EXPECT_TRUE(rec.events.empty()) << "no record event before the END";
    Outcome closed = Run(end);
    EXPECT_EQ(closed.result, FOUND);
    if (closed.events.size() < 3) {
      ADD_FAILURE() << "block did not replay: " << closed;
      return closed;
    }
    // DEF event first; then the records; then the END event and the whole block.
    return {FOUND, Lines(closed.events.begin() + 1, closed.events.end() - 2)};
  }

  CQuenlor parser;
  std::shared_ptr<EventRecorder> recorder;
};

// Expected error outcomes.
inline Outcome Syn(const char* cmd, const char* ext) {
  return {ERR_SYNTAX, {std::string("Parse_Error_SYN PCmd=\"") + cmd + "\" PExt=\"" + ext + "\""}};
}
inline Outcome Sem(const char* cmd, const char* ext) {
  return {ERR_SEMANTIC, {std::string("Parse_Error_SEM PCmd=\"") + cmd + "\" PExt=\"" + ext + "\""}};
}
inline Outcome Prt(const char* cmd, const char* ext) {
  return {ERR_PROTOCOL, {std::string("Parse_Error_PRT PCmd=\"") + cmd + "\" PExt=\"" + ext + "\""}};
}
inline Outcome Ukn(const char* cmd, const char* ext) {
  return {ERR_UNKNOWN, {std::string("Parse_Error_UKN PCmd=\"") + cmd + "\" PExt=\"" + ext + "\""}};
}
inline Outcome Found(Lines events) { return {FOUND, std::move(events)}; }

}  // namespace vyd::sti::testing
