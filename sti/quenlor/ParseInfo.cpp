// FIG files (FIGFILE), the FIB grid (FIBGRID), the information messages (CONINFO,
// FIGINFO, CONNAME, FIGNAME, COUNTER) and the supervision messages (PRERROR, ALARMST,
// STERROR).
#include <array>

#include "sti/quenlor/MessageWords.h"
#include "sti/quenlor/ParseHelpers.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::sti {

namespace {
constexpr std::string_view kFigFileBlock = "FIGFILE";
constexpr std::string_view kFibGridBlock = "FIBGRID";
constexpr std::string_view kConfigNameBlock = "CONNAME";
constexpr std::string_view kFigNameBlock = "FIGNAME";
// A FIG-file record: one FIG as hexadecimal text of at most 30 bytes.
constexpr size_t kMaxFigRecordLength = 60;
// A FIB-grid record's allocation text.
constexpr size_t kFibAllocationLength = 50;
}  // namespace

// A block runs from DEF through its REC messages to END, and the count given by DEF is compared at
// END, not while records arrive. INF, DEL and DEF must pass OpeningCheck, REC must pass
// RecordCheck, and ERR is taken without a state test. These state checks come before the word
// count, so a message that is both out of place and malformed reports the state error.
_ParseResult CQuenlor::ParseFigFile(const MessageWords& m) {
  if (m.Word(1) != "FIGFILE") return NOT_FOUND;
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);
  using Sink = _IQuenlorFigFileEvents;

  if (action == "INF" || action == "DEL") {
    if (OpeningCheck(r)) return r;
    if (m.Count() != 3) return ERR_SYNTAX;
    if (!NameFits(m.Word(3)) || f.Refused()) return ERR_SEMANTIC;
    const std::string name(m.Word(3));
    if (action == "INF") {
      m_FigFileEvents.Fire([&](Sink& s) { s.Parsed_FIGFILE_INF(name); });
    } else {
      m_FigFileEvents.Fire([&](Sink& s) { s.Parsed_FIGFILE_DEL(name); });
    }
    return FOUND;
  }
  if (action == "DEF") {
    if (OpeningCheck(r)) return r;
    if (m.Count() != 4) return ERR_SYNTAX;
    if (!NameFits(m.Word(3))) return ERR_SEMANTIC;
    const auto nrecs = f.Dec(4, 8);
    // A count of 256 comes back as 0 in 8 bits; Refused turns the message away before a block is
    // opened with it.
    if (!nrecs || f.Refused()) return ERR_SEMANTIC;
    if (OpenBlock(m, kFigFileBlock)) {
      const std::string name(m.Word(3));
      m_FigFileEvents.Fire(
          [&](Sink& s) { s.Parsed_FIGFILE_DEF(name, static_cast<uint8_t>(*nrecs)); });
    }
    return FOUND;
  }
  if (action == "ERR") {
    if (m.Count() != 4) return ERR_SYNTAX;
    if (!NameFits(m.Word(3))) return ERR_SEMANTIC;
    static constexpr std::array<std::string_view, 6> kCauses = {"NRECORD", "USED",   "NOSPACE",
                                                                "UNKNOWN", "FIGCAP", "CONTENT"};
    if (!OneOf(m.Word(4), kCauses) || f.Refused()) return ERR_SEMANTIC;
    const std::string name(m.Word(3));
    const std::string cause(m.Word(4));
    m_FigFileEvents.Fire([&](Sink& s) { s.Parsed_FIGFILE_ERR(name, cause); });
    return FOUND;
  }
  if (action == "REC") {
    if (RecordCheck(kFigFileBlock, r)) return r;
    if (m.Count() != 3) return ERR_SYNTAX;
    if (m.Word(3).size() > kMaxFigRecordLength || f.Refused()) return ERR_SEMANTIC;
    // The return value of StoreRecord decides whether the record's own event goes out; the message
    // is FOUND in both cases.
    if (StoreRecord(m)) {
      const std::string data(m.Word(3));
      m_FigFileEvents.Fire([&](Sink& s) { s.Parsed_FIGFILE_REC(data); });
    }
    return FOUND;
  }
  if (action == "END") {
    switch (EndCheck(m, kFigFileBlock, r)) {
      case EndStep::Done:
        return r;
      case EndStep::RaiseEnd:
        m_FigFileEvents.Fire([](Sink& s) { s.Parsed_FIGFILE_END(); });
        return FOUND;
      case EndStep::Close:
        break;
    }
    // The stored list holds the DEF and END messages as well, hence the 2: a count of 3 needs five
    // messages. Word 4 is where DEF carries the count.
    if (static_cast<int64_t>(m_BlockMessages.size()) != StoredCount(4) + 2) {
      // The mismatch is reported through Parse_Error_FIGFILE while the END message still returns
      // FOUND. The name is copied from the stored DEF before DropBlock is called.
      const std::string name(MessageWords(m_BlockMessages.front()).Word(3));
      const std::string cause("NRECORD");
      m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_FIGFILE(name, cause); });
      DropBlock();
      return FOUND;
    }
    std::string block;
    // The result of Replay becomes the result of END. The block event needs FOUND, but EndReplay
    // follows in both cases, so no return may be put between them.
    r = Replay(block);
    if (r == FOUND) m_FigFileEvents.Fire([&](Sink& s) { s.Parsed_FIGFILE(block); });
    EndReplay();
    return r;
  }
  return ERR_UNKNOWN;
}

// Follows the same DEF, REC, END course as ParseFigFile, but the block has no name and no count,
// so END goes from EndCheck straight to Replay. ACT must pass OpeningCheck like DEF, yet it raises
// its event without opening a block.
_ParseResult CQuenlor::ParseFibGrid(const MessageWords& m) {
  if (m.Word(1) != "FIBGRID") return NOT_FOUND;
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);
  using Sink = _IQuenlorFibGridEvents;

  if (action == "DEF") {
    if (OpeningCheck(r)) return r;
    if (m.Count() != 2) return ERR_SYNTAX;
    if (OpenBlock(m, kFibGridBlock)) m_FibGridEvents.Fire([](Sink& s) { s.Parsed_FIBGRID_DEF(); });
    return FOUND;
  }
  if (action == "ACT") {
    if (OpeningCheck(r)) return r;
    if (m.Count() != 3) return ERR_SYNTAX;
    const auto utc = f.Time(3);
    // "10:30:00" gives 37800. A third digit in the last part makes the time unreadable, which is
    // ERR_SEMANTIC like a missing colon.
    if (!utc || f.Refused()) return ERR_SEMANTIC;
    m_FibGridEvents.Fire([&](Sink& s) { s.Parsed_FIBGRID_ACT(*utc); });
    return FOUND;
  }
  if (action == "ERR") {
    if (m.Count() != 3) return ERR_SYNTAX;
    if (m.Word(3) != "NREC" && m.Word(3) != "GRID") return ERR_SEMANTIC;
    const std::string cause(m.Word(3));
    m_FibGridEvents.Fire([&](Sink& s) { s.Parsed_FIBGRID_ERR(cause); });
    return FOUND;
  }
  if (action == "REC") {
    if (RecordCheck(kFibGridBlock, r)) return r;
    // The text must have exactly 50 characters, and a wrong length is ERR_SYNTAX here, whereas
    // FIGFILE REC answers a text that is too long with ERR_SEMANTIC. As 50 is below the word limit
    // of 60 and no number is read, Refused has nothing to add.
    if (m.Count() != 3 || m.Word(3).size() != kFibAllocationLength) return ERR_SYNTAX;
    if (StoreRecord(m)) {
      const std::string allocation(m.Word(3));
      m_FibGridEvents.Fire([&](Sink& s) { s.Parsed_FIBGRID_REC(allocation); });
    }
    return FOUND;
  }
  if (action == "END") {
    switch (EndCheck(m, kFibGridBlock, r)) {
      case EndStep::Done:
        return r;
      case EndStep::RaiseEnd:
        m_FibGridEvents.Fire([](Sink& s) { s.Parsed_FIBGRID_END(); });
        return FOUND;
      case EndStep::Close:
        break;
    }
    // The FIB grid carries no count.
    std::string block;
    r = Replay(block);
    if (r == FOUND) m_FibGridEvents.Fire([&](Sink& s) { s.Parsed_FIBGRID(block); });
    EndReplay();
    return r;
  }
  return ERR_UNKNOWN;
}

// CONINFO and FIGINFO share one branch, CONNAME and FIGNAME another; within a pair the checks are
// the same and config picks the event. A change to a check therefore applies to both types of the
// pair. CONINFO, FIGINFO and COUNTER messages stand alone and are taken without a state test,
// while the two name types can form blocks.
_ParseResult CQuenlor::ParseInfo(const MessageWords& m) {
  const std::string_view type = m.Word(1);
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);
  using Sink = _IQuenlorInfoEvents;

  if (type == "CONINFO" || type == "FIGINFO") {
    const bool config = type == "CONINFO";
    if (action == "INF") {
      if (m.Count() != 2) return ERR_SYNTAX;
      if (config) {
        m_InfoEvents.Fire([](Sink& s) { s.Parsed_CONINFO_INF(); });
      } else {
        m_InfoEvents.Fire([](Sink& s) { s.Parsed_FIGINFO_INF(); });
      }
      return FOUND;
    }
    if (action == "DEF") {
      const auto max = f.Dec(3, 8);
      const auto used = f.Dec(4, 8);
      // An unreadable number counts as ERR_SYNTAX, like a wrong word count, but one that reads and
      // is too wide is ERR_SEMANTIC: "x" gives the first, "256" the second. The words can be read
      // before the count is tested because a missing word gives nullopt.
      if (m.Count() != 4 || !max || !used) return ERR_SYNTAX;
      if (f.Refused()) return ERR_SEMANTIC;
      const uint8_t a = static_cast<uint8_t>(*max);
      const uint8_t b = static_cast<uint8_t>(*used);
      if (config) {
        m_InfoEvents.Fire([&](Sink& s) { s.Parsed_CONINFO_DEF(a, b); });
      } else {
        m_InfoEvents.Fire([&](Sink& s) { s.Parsed_FIGINFO_DEF(a, b); });
      }
      return FOUND;
    }
    return ERR_UNKNOWN;
  }

  if (type == "CONNAME" || type == "FIGNAME") {
    const bool config = type == "CONNAME";
    // The same name goes to OpenBlock, RecordCheck and EndCheck, so a CONNAME record or END is
    // checked against a CONNAME block and not a FIGNAME one.
    const std::string_view block = config ? kConfigNameBlock : kFigNameBlock;
    if (action == "INF") {
      if (m.Count() != 2) return ERR_SYNTAX;
      if (config) {
        m_InfoEvents.Fire([](Sink& s) { s.Parsed_CONNAME_INF(); });
      } else {
        m_InfoEvents.Fire([](Sink& s) { s.Parsed_FIGNAME_INF(); });
      }
      return FOUND;
    }
    if (action == "DEF") {
      if (OpeningCheck(r)) return r;
      const auto nrec = f.Dec(3, 8);
      if (m.Count() != 3 || !nrec) return ERR_SYNTAX;
      if (f.Refused()) return ERR_SEMANTIC;
      if (OpenBlock(m, block)) {
        const uint8_t n = static_cast<uint8_t>(*nrec);
        if (config) {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_CONNAME_DEF(n); });
        } else {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_FIGNAME_DEF(n); });
        }
      }
      return FOUND;
    }
    if (action == "ERR") {
      if (m.Count() != 3) return ERR_SYNTAX;
      if (m.Word(3) != "NREC") return ERR_SEMANTIC;
      const std::string cause(m.Word(3));
      if (config) {
        m_InfoEvents.Fire([&](Sink& s) { s.Parsed_CONNAME_ERR(cause); });
      } else {
        m_InfoEvents.Fire([&](Sink& s) { s.Parsed_FIGNAME_ERR(cause); });
      }
      return FOUND;
    }
    if (action == "REC") {
      if (RecordCheck(block, r)) return r;
      if (m.Count() != 3) return ERR_SYNTAX;
      if (!NameFits(m.Word(3)) || f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        const std::string name(m.Word(3));
        if (config) {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_CONNAME_REC(name); });
        } else {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_FIGNAME_REC(name); });
        }
      }
      return FOUND;
    }
    if (action == "END") {
      // RaiseEnd raises the bare END event and returns; Close goes on to the count check and the
      // replay.
      switch (EndCheck(m, block, r)) {
        case EndStep::Done:
          return r;
        case EndStep::RaiseEnd:
          if (config) {
            m_InfoEvents.Fire([](Sink& s) { s.Parsed_CONNAME_END(); });
          } else {
            m_InfoEvents.Fire([](Sink& s) { s.Parsed_FIGNAME_END(); });
          }
          return FOUND;
        case EndStep::Close:
          break;
      }
      // DEF carries its count in word 3 here, not in word 4 as in FIGFILE. For a count of 2 the
      // list must hold four messages: DEF, two REC and END.
      if (static_cast<int64_t>(m_BlockMessages.size()) != StoredCount(3) + 2) {
        // These blocks have no name, so the error event carries the cause alone.
        const std::string cause("NREC");
        if (config) {
          m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_CONNAME(cause); });
        } else {
          m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_FIGNAME(cause); });
        }
        DropBlock();
        return FOUND;
      }
      std::string text;
      r = Replay(text);
      if (r == FOUND) {
        if (config) {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_CONNAME(text); });
        } else {
          m_InfoEvents.Fire([&](Sink& s) { s.Parsed_FIGNAME(text); });
        }
      }
      EndReplay();
      return r;
    }
    return ERR_UNKNOWN;
  }

  if (type == "COUNTER") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (m.Count() != 5) return ERR_SYNTAX;
    // "19:249" gives 19 * 250 + 249 = 4999, and even "99:999" gives 25749, which fits 16 bits. The
    // time includes milliseconds: "01:02:03:004" gives 3723004.
    const auto cif = f.CifCount(3, 16);
    const auto utc = f.TimeMs(4);
    const auto dfct = f.CifCount(5, 16);
    if (!cif || !utc || !dfct || f.Refused()) return ERR_SEMANTIC;
    m_InfoEvents.Fire([&](Sink& s) {
      s.Parsed_COUNTER_DEF(static_cast<uint16_t>(*cif), *utc, static_cast<uint16_t>(*dfct));
    });
    return FOUND;
  }

  return NOT_FOUND;
}

// Each message stands alone: this method makes no idle or block check and stores nothing. PRERROR
// and ALARMST texts are checked by their length and passed on without comparing them with a list.
_ParseResult CQuenlor::ParseSupervision(const MessageWords& m) {
  const std::string_view type = m.Word(1);
  const std::string_view action = m.Word(2);
  FieldReader f(m);
  using Sink = _IQuenlorSupervisionEvents;

  if (type == "PRERROR") {
    if (action == "GBG") {
      if (m.Count() != 2) return ERR_SYNTAX;
      m_SupervisionEvents.Fire([](Sink& s) { s.Parsed_PRERROR_GBG(); });
      return FOUND;
    }
    if (action == "UKN" || action == "SYN" || action == "SEM" || action == "PRT") {
      if (m.Count() != 4) return ERR_SYNTAX;
      if (m.Word(3).size() > 7 || m.Word(4).size() > 3) return ERR_SEMANTIC;
      const std::string cmd(m.Word(3));
      const std::string ext(m.Word(4));
      // The event is chosen inside the call. The condition above lets four actions through, so the
      // last else can be PRT alone; an action added there needs its own case here.
      m_SupervisionEvents.Fire([&](Sink& s) {
        if (action == "UKN") {
          s.Parsed_PRERROR_UKN(cmd, ext);
        } else if (action == "SYN") {
          s.Parsed_PRERROR_SYN(cmd, ext);
        } else if (action == "SEM") {
          s.Parsed_PRERROR_SEM(cmd, ext);
        } else {
          s.Parsed_PRERROR_PRT(cmd, ext);
        }
      });
      return FOUND;
    }
    return ERR_UNKNOWN;
  }

  if (type == "ALARMST") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (m.Count() != 4) return ERR_SYNTAX;
    const auto utc = f.Time(4);
    if (m.Word(3).size() != 5 || !utc || f.Refused()) return ERR_SEMANTIC;
    const std::string state(m.Word(3));
    m_SupervisionEvents.Fire([&](Sink& s) { s.Parsed_ALARMST_DEF(state, *utc); });
    return FOUND;
  }

  if (type == "STERROR") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (m.Count() != 6) return ERR_SYNTAX;
    // Three hexadecimal digits reach at most FFF and one decimal digit 9, so neither number can
    // exceed its width below. A word of the right length that does not read, such as "XYZ", is
    // ERR_SYNTAX, while a wrong length or an unreadable count in word 6 is ERR_SEMANTIC.
    if (m.Word(3).size() != 3 || m.Word(4).size() != 1 || m.Word(5).size() != 1) {
      return ERR_SEMANTIC;
    }
    const auto stid = f.Hex(3, 16);
    const auto tid = f.Dec(4, 8);
    if (!stid || !tid) return ERR_SYNTAX;
    const auto dfct = f.CifCount(6, 16);
    if (!dfct || f.Refused()) return ERR_SEMANTIC;
    // The length test above ensures that the word has the one character taken here.
    const uint8_t errType = static_cast<uint8_t>(m.Word(5)[0]);
    m_SupervisionEvents.Fire([&](Sink& s) {
      s.Parsed_STERROR_DEF(static_cast<uint16_t>(*stid), static_cast<uint8_t>(*tid), errType,
                           static_cast<uint16_t>(*dfct));
    });
    return FOUND;
  }

  return NOT_FOUND;
}

}  // namespace vyd::sti
