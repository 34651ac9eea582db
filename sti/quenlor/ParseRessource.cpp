// The profile block: RESOURC with its records CHANCAP, STLIMIT, IDALLOC, IDLIMIT, PACKCON,
// FIGBLCK and ANNSEND.
#include <array>

#include "sti/quenlor/MessageWords.h"
#include "sti/quenlor/ParseHelpers.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::sti {

namespace {
// Also the name kept in m_PendingBlock while this block is open, so the checks below compare
// against it.
constexpr std::string_view kProfileBlock = "RESOURC";
}

// Answers NOT_FOUND only when the first word is none of its seven types, which lets ParseMessage
// offer the message to the next family. A message of a block passes through here twice: on arrival
// it is validated and stored without an event, and during the replay started by the END it is
// validated again and its event is raised.
_ParseResult CQuenlor::ParseRessource(const MessageWords& m) {
  const std::string_view type = m.Word(1);
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);
  using Sink = _IQuenlorRessourceEvents;

  if (type == "RESOURC") {
    if (action == "DEF") {
      // Comes before the fields are read, so a DEF that follows an aborted block clears that block
      // even if the DEF itself is then refused. During a replay it passes because Replay has
      // emptied m_PendingBlock.
      if (OpeningCheck(r)) return r;
      const auto nmsg = f.Dec(3, 16);
      if (m.Count() != 3 || !nmsg) return ERR_SYNTAX;
      if (f.Refused()) return ERR_SEMANTIC;
      // False on arrival, when the DEF is only stored; its event waits until the END has arrived
      // and the count has matched.
      if (OpenBlock(m, kProfileBlock)) {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_RESOURC_DEF(static_cast<uint16_t>(*nmsg)); });
      }
      return FOUND;
    }
    if (action == "END") {
      switch (EndCheck(m, kProfileBlock, r)) {
        case EndStep::Done:
          return r;
        case EndStep::RaiseEnd:
          m_RessourceEvents.Fire([](Sink& s) { s.Parsed_RESOURC_END(); });
          return FOUND;
        case EndStep::Close:
          break;
      }
      // The stored list holds the DEF and the END besides the records, hence the 2: "RESOURC DEF
      // 3" needs 3 + 2 = 5 stored messages. A wrong count is reported through its own event and
      // answers FOUND, so Parse goes on with the next message. The block is dropped only after the
      // event, so a sink can still look at its state.
      if (static_cast<int64_t>(m_BlockMessages.size()) != StoredCount(3) + 2) {
        const std::string cause("NRECORD");
        m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_RESOURC(cause); });
        DropBlock();
        return FOUND;
      }
      std::string block;
      // Replay calls back into this method for each stored message. The stored END then takes the
      // RaiseEnd branch above, so the replay does not start another one.
      r = Replay(block);
      if (r == FOUND) m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_RESOURC(block); });
      // Needed on failure as well as success: it clears m_Replaying, and with that flag left set
      // later records would raise their events at once instead of being stored.
      EndReplay();
      return r;
    }
    // The type belongs to this family, so another action is an error here and the later families
    // are not asked.
    return ERR_UNKNOWN;
  }

  if (type == "CHANCAP") {
    if (action != "DEF") return ERR_UNKNOWN;
    // Comes before the word count and the fields, so in an aborted block even a malformed record
    // is swallowed with FOUND instead of raising one more error.
    if (RecordCheck(kProfileBlock, r)) return r;
    if (m.Count() != 4) return ERR_SYNTAX;
    const std::string_view kind = m.Word(3);
    if (kind.size() != 3) return ERR_SYNTAX;
    // A kind of the wrong length is a syntax error, an unknown one of three letters a semantic
    // error: "MS" gives ERR_SYNTAX, "ABC" gives ERR_SEMANTIC.
    if (kind != "MSC" && kind != "FIC") return ERR_SEMANTIC;
    const uint16_t value = static_cast<uint16_t>(f.OptDec(4, 16));
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      if (kind == "MSC") {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_CHANCAP_MSC(value); });
      } else {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_CHANCAP_FIC(value); });
      }
    }
    return FOUND;
  }

  if (type == "STLIMIT") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    if (m.Count() != 5 && m.Count() != 6) return ERR_SYNTAX;
    const std::string_view kind = m.Word(3);
    if (kind.size() != 3) return ERR_SYNTAX;
    static constexpr std::array<std::string_view, 4> kKinds = {"SUB", "FIB", "FIG", "PMC"};
    if (!OneOf(kind, kKinds)) return ERR_SEMANTIC;
    const uint8_t n = static_cast<uint8_t>(f.OptDec(4, 8));
    // Word 5 changes its meaning with the kind. For SUB it is bpsmax; for the others it is bpsave
    // and bpsmax follows in word 6, so "STLIMIT DEF FIG 4 1000 2000" gives n 4, bpsave 1000 and
    // bpsmax 2000.
    if (kind == "SUB") {
      const uint32_t bpsmax = f.OptDec(5, 32);
      if (f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_STLIMIT_SUB(n, bpsmax); });
      return FOUND;
    }
    const uint32_t bpsave = f.OptDec(5, 32);
    const uint32_t bpsmax = f.OptDec(6, 32);
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      if (kind == "FIB") {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_STLIMIT_FIB(n, bpsave, bpsmax); });
      } else if (kind == "FIG") {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_STLIMIT_FIG(n, bpsave, bpsmax); });
      } else {
        m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_STLIMIT_PMC(n, bpsave, bpsmax); });
      }
    }
    return FOUND;
  }

  if (type == "IDALLOC") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    if (m.Count() != 5) return ERR_SYNTAX;
    const std::string_view kind = m.Word(3);
    // Kinds and the widths of their ids.
    static constexpr std::array<std::string_view, 9> kKinds = {"SUB", "DS",  "PS",  "SC", "FIDC",
                                                               "LIH", "LIS", "LNH", "LNS"};
    // Runs parallel to kKinds, and the same index selects the case in the switch below, so a kind
    // added or moved must change all three together. "DS" has index 1: its ids are read with 32
    // bits and case 1 passes them on without narrowing.
    static constexpr std::array<unsigned, 9> kBits = {8, 32, 16, 16, 8, 16, 16, 16, 16};
    const auto it = std::find(kKinds.begin(), kKinds.end(), kind);
    // No length test here, since the kinds have two to four letters: whatever is not in the table
    // is a semantic error. It also keeps k within 0 to 8, so the default case below can only mean
    // "LNS".
    if (it == kKinds.end()) return ERR_SEMANTIC;
    const size_t k = static_cast<size_t>(it - kKinds.begin());
    const uint32_t lo = f.OptHex(4, kBits[k]);
    const uint32_t hi = f.OptHex(5, kBits[k]);
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      const auto u8 = [](uint32_t v) { return static_cast<uint8_t>(v); };
      const auto u16 = [](uint32_t v) { return static_cast<uint16_t>(v); };
      m_RessourceEvents.Fire([&](Sink& s) {
        switch (k) {
          case 0: s.Parsed_IDALLOC_SUB(u8(lo), u8(hi)); break;
          case 1: s.Parsed_IDALLOC_DS(lo, hi); break;
          case 2: s.Parsed_IDALLOC_PS(u16(lo), u16(hi)); break;
          case 3: s.Parsed_IDALLOC_SC(u16(lo), u16(hi)); break;
          case 4: s.Parsed_IDALLOC_FIDC(u8(lo), u8(hi)); break;
          case 5: s.Parsed_IDALLOC_LIH(u16(lo), u16(hi)); break;
          case 6: s.Parsed_IDALLOC_LIS(u16(lo), u16(hi)); break;
          case 7: s.Parsed_IDALLOC_LNH(u16(lo), u16(hi)); break;
          default: s.Parsed_IDALLOC_LNS(u16(lo), u16(hi)); break;
        }
      });
    }
    return FOUND;
  }

  if (type == "IDLIMIT") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    if (m.Count() != 4) return ERR_SYNTAX;
    const std::string_view kind = m.Word(3);
    static constexpr std::array<std::string_view, 6> kKinds = {"SUB", "DS",  "PS",
                                                               "SC",  "SCS", "FIDC"};
    // Widths of the limits, not of the ids: "DS" takes 16 bits here but 32 in IDALLOC, and the
    // values are read as decimal, not hex. The order must match kKinds and the cases below.
    static constexpr std::array<unsigned, 6> kBits = {8, 16, 16, 16, 8, 8};
    const auto it = std::find(kKinds.begin(), kKinds.end(), kind);
    if (it == kKinds.end()) return ERR_SEMANTIC;
    const size_t k = static_cast<size_t>(it - kKinds.begin());
    const uint32_t n = f.OptDec(4, kBits[k]);
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      m_RessourceEvents.Fire([&](Sink& s) {
        switch (k) {
          case 0: s.Parsed_IDLIMIT_SUB(static_cast<uint8_t>(n)); break;
          case 1: s.Parsed_IDLIMIT_DS(static_cast<uint16_t>(n)); break;
          case 2: s.Parsed_IDLIMIT_PS(static_cast<uint16_t>(n)); break;
          case 3: s.Parsed_IDLIMIT_SC(static_cast<uint16_t>(n)); break;
          case 4: s.Parsed_IDLIMIT_SCS(static_cast<uint8_t>(n)); break;
          default: s.Parsed_IDLIMIT_FIDC(static_cast<uint8_t>(n)); break;
        }
      });
    }
    return FOUND;
  }

  if (type == "PACKCON") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    // The count includes the type and the action, so 7 words mean five fields.
    if (m.Count() != 7) return ERR_SYNTAX;
    const auto len = f.Dec(3, 8);
    const auto ptype = f.Char(4);
    const auto level = f.Dec(5, 8);
    const auto subch = f.Dec(6, 16);
    const auto pa = f.Hex(7, 16);
    // Each field must be present and readable, as the event below dereferences all five.
    if (!len || !ptype || !level || !subch || !pa || f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      m_RessourceEvents.Fire([&](Sink& s) {
        s.Parsed_PACKCON_DEF(static_cast<uint8_t>(*len), *ptype, static_cast<uint8_t>(*level),
                             static_cast<uint16_t>(*subch), static_cast<uint16_t>(*pa));
      });
    }
    return FOUND;
  }

  if (type == "FIGBLCK") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    // The mask in word 4 may be left out; it is then passed on as 0.
    if (m.Count() != 3 && m.Count() != 4) return ERR_SYNTAX;
    // Neither field is tested: a type or mask that does not read is 0.
    const uint8_t figType = static_cast<uint8_t>(f.Dec(3, 8).value_or(0));
    const uint64_t mask = f.Hex64(4).value_or(0);
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      // The event takes the 64-bit mask as two halves: 0x0000000500000003 gives high 5 and low 3.
      const uint32_t high = static_cast<uint32_t>(mask >> 32);
      const uint32_t low = static_cast<uint32_t>(mask);
      m_RessourceEvents.Fire([&](Sink& s) { s.Parsed_FIGBLCK_DEF(figType, high, low); });
    }
    return FOUND;
  }

  if (type == "ANNSEND") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kProfileBlock, r)) return r;
    if (m.Count() != 4) return ERR_SYNTAX;
    const auto cluster = f.Hex(3, 8);
    const auto ann = f.Hex(4, 16);
    // Unlike FIGBLCK, no field falls back to 0: one that cannot be read refuses the record. Both
    // are hex, so a cluster of "1F" is passed on as 31.
    if (!cluster || !ann || f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      m_RessourceEvents.Fire([&](Sink& s) {
        s.Parsed_ANNSEND_DEF(static_cast<uint8_t>(*cluster), static_cast<uint16_t>(*ann));
      });
    }
    return FOUND;
  }

  return NOT_FOUND;
}

}  // namespace vyd::sti
