// The reconfiguration messages (RCONFIG) and the configuration block (CONFDEF with its
// records SUBCHAN, USESTRM, CMPNENT, SERVICE and USEFIGF).
#include <array>
#include <optional>

#include "sti/quenlor/MessageWords.h"
#include "sti/quenlor/ParseHelpers.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::sti {

// NOT_FOUND means the type is not the one read here; ERR_UNKNOWN means the type is right but the
// action is not listed. DEF and ACK ask IdleCheck first and return the result it leaves in r when
// it stops them, while ERR is taken without that test. A wrong word count is ERR_SYNTAX, a bad
// field ERR_SEMANTIC.
_ParseResult CQuenlor::ParseAction(const MessageWords& m) {
  if (m.Word(1) != "RCONFIG") return NOT_FOUND;
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);
  if (action == "DEF") {
    if (IdleCheck(r)) return r;
    if (m.Count() != 5) return ERR_SYNTAX;
    const auto utc = f.Time(4);
    const auto cif = f.CifCount(5, 32);
    if (!utc || !cif) return ERR_SEMANTIC;
    if (f.Refused()) return ERR_SEMANTIC;
    const std::string name(m.Word(3));
    m_ActionEvents.Fire([&](_IQuenlorActionEvents& s) { s.Parsed_RCONFIG_DEF(name, *utc, *cif); });
    return FOUND;
  }
  if (action == "ACK") {
    if (IdleCheck(r)) return r;
    if (m.Count() != 2) return ERR_SYNTAX;
    m_ActionEvents.Fire([](_IQuenlorActionEvents& s) { s.Parsed_RCONFIG_ACK(); });
    return FOUND;
  }
  if (action == "ERR") {
    if (m.Count() != 3) return ERR_SYNTAX;
    static constexpr std::array<std::string_view, 6> kCauses = {"NAME", "INST", "PEND",
                                                                "NRES", "NONE", "LATE"};
    if (m.Word(3).size() != 4 || !OneOf(m.Word(3), kCauses)) return ERR_SEMANTIC;
    const std::string cause(m.Word(3));
    m_ActionEvents.Fire([&](_IQuenlorActionEvents& s) { s.Parsed_RCONFIG_ERR(cause); });
    return FOUND;
  }
  return ERR_UNKNOWN;
}

namespace {

constexpr std::string_view kConfigBlock = "CONFDEF";

// The count error of a configuration block, or nothing when its records match the counts
// of its DEF message: five groups in order, each exactly as long as its count.
std::optional<const char*> ConfigCountError(const std::vector<std::string>& messages) {
  static constexpr std::array<std::string_view, 5> kTypes = {"SUBCHAN", "USESTRM", "CMPNENT",
                                                             "SERVICE", "USEFIGF"};
  static constexpr std::array<const char*, 5> kCauses = {"NCHAN", "NSTRM", "NCOMP", "NSERV",
                                                         "NFIGF"};
  const MessageWords def(messages.front());
  FieldReader f(def);
  const size_t end = messages.size() - 1;  // the END message
  size_t i = 1;
  for (size_t g = 0; g < kTypes.size(); ++g) {
    // DecValue keeps the sign, so a negative count runs the inner loop zero times and behaves as
    // 0. A count that is far too large ends at the first record that is missing or of another
    // type, so the loop cannot run past the list.
    const int64_t count = f.DecValue(4 + g, 64).value_or(0);
    for (int64_t k = 0; k < count; ++k) {
      if (i >= end || FirstWord(messages[i]) != kTypes[g]) return kCauses[g];
      ++i;
    }
  }
  // Records left over after the last group end up here. A surplus record in an earlier group is
  // reported by the next group with a count above zero: a third SUBCHAN where two are declared
  // gives NSTRM if a stream is expected.
  if (i != end) return "NFIGF";
  return std::nullopt;
}

}  // namespace

// CONFDEF messages manage the block, and the five record types are accepted where RecordCheck lets
// them through. The record branches keep one order: check the block, read the fields, ask Refused,
// call StoreRecord, and raise the event if it returns true. If it returns false the message is
// still FOUND, without an event. A new field must be read before Refused is asked, or its width
// goes unchecked.
_ParseResult CQuenlor::ParseConfig(const MessageWords& m) {
  const std::string_view type = m.Word(1);
  const std::string_view action = m.Word(2);
  _ParseResult r = FOUND;
  FieldReader f(m);

  if (type == "CONFDEF") {
    if (action == "INF" || action == "DEL") {
      if (OpeningCheck(r)) return r;
      if (m.Count() != 3) return ERR_SYNTAX;
      if (!NameFits(m.Word(3))) return ERR_SEMANTIC;
      if (f.Refused()) return ERR_SEMANTIC;
      const std::string name(m.Word(3));
      if (action == "INF") {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_CONFDEF_INF(name); });
      } else {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_CONFDEF_DEL(name); });
      }
      return FOUND;
    }
    if (action == "DEF") {
      if (OpeningCheck(r)) return r;
      if (m.Count() != 8) return ERR_SYNTAX;
      // Two characters reach at most 99 and four at most 9999, so a count that passes here fits
      // the width it is read with below.
      if (!NameFits(m.Word(3)) || m.Word(4).size() > 2 || m.Word(5).size() > 4 ||
          m.Word(6).size() > 4 || m.Word(7).size() > 4 || m.Word(8).size() > 2) {
        return ERR_SEMANTIC;
      }
      const auto nchan = f.Dec(4, 8);
      const auto nstrm = f.Dec(5, 16);
      const auto ncomp = f.Dec(6, 16);
      const auto nserv = f.Dec(7, 16);
      const auto nfigf = f.Dec(8, 16);
      if (!nchan || !nstrm || !ncomp || !nserv || !nfigf) return ERR_SEMANTIC;
      if (f.Refused()) return ERR_SEMANTIC;
      // OpenBlock comes after the last check, so a DEF with an error does not reach it. When it
      // returns false the message is still FOUND, but no DEF event goes out.
      if (OpenBlock(m, kConfigBlock)) {
        const std::string name(m.Word(3));
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_CONFDEF_DEF(name, static_cast<uint8_t>(*nchan), static_cast<uint16_t>(*nstrm),
                               static_cast<uint16_t>(*ncomp), static_cast<uint16_t>(*nserv),
                               static_cast<uint16_t>(*nfigf));
        });
      }
      return FOUND;
    }
    if (action == "ERR") {
      if (m.Count() != 4) return ERR_SYNTAX;
      if (!NameFits(m.Word(3))) return ERR_SEMANTIC;
      static constexpr std::array<std::string_view, 13> kCauses = {
          "UNKNOWN", "NOSPACE", "USED",    "NCHAN",   "NSTRM",   "NCOMP",  "NSERV",
          "NFIGF",   "USESTRM", "SUBCHAN", "CMPNENT", "SERVICE", "USEFIGF"};
      if (!OneOf(m.Word(4), kCauses)) return ERR_SEMANTIC;
      if (f.Refused()) return ERR_SEMANTIC;
      const std::string name(m.Word(3));
      const std::string cause(m.Word(4));
      m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_CONFDEF_ERR(name, cause); });
      return FOUND;
    }
    if (action == "END") {
      // EndCheck decides how far an END goes: Done returns the result left in r, RaiseEnd raises
      // the bare END event, and Close goes on below to check and replay the stored block.
      switch (EndCheck(m, kConfigBlock, r)) {
        case EndStep::Done:
          return r;
        case EndStep::RaiseEnd:
          m_ConfigEvents.Fire([](_IQuenlorConfigEvents& s) { s.Parsed_CONFDEF_END(); });
          return FOUND;
        case EndStep::Close:
          break;
      }
      // The counts are compared before Replay, so a block that does not match them never gets that
      // far. The mismatch goes out through Parse_Error_CONFDEF while the END message itself
      // returns FOUND. The name is copied from the stored DEF before DropBlock is called.
      if (const auto cause = ConfigCountError(m_BlockMessages)) {
        const std::string name(MessageWords(m_BlockMessages.front()).Word(3));
        const std::string why(*cause);
        m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_CONFDEF(name, why); });
        DropBlock();
        return FOUND;
      }
      std::string block;
      // EndReplay is reached whatever Replay returns, and after the block event; an early return
      // between the two would skip it.
      r = Replay(block);
      if (r == FOUND) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_CONFDEF(block); });
      }
      EndReplay();
      return r;
    }
    return ERR_UNKNOWN;
  }

  if (type == "SUBCHAN") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kConfigBlock, r)) return r;
    const auto subch = f.Dec(3, 8);
    // An unreadable id is ERR_SYNTAX here, where an unreadable count in CONFDEF DEF is
    // ERR_SEMANTIC. Six or seven words pass for both forms, though the S form does not look at
    // word 7.
    if ((m.Count() != 6 && m.Count() != 7) || !subch) return ERR_SYNTAX;
    if (m.Word(4).size() != 1) return ERR_SYNTAX;
    const std::string_view form = m.Word(4);
    if (form == "L") {
      // A field that does not read, such as "N", becomes all bits set: 255 in 8 bits, 65535 in 16.
      // An L form of six words has no word 7, so its size is 65535.
      const uint8_t option = static_cast<uint8_t>(f.OptDec(5, 8));
      const uint8_t protection = static_cast<uint8_t>(f.OptDec(6, 8));
      const uint16_t size = static_cast<uint16_t>(f.OptDec(7, 16));
      // This also covers the id read above: 256 comes back as 0 in 8 bits and must stop here, not
      // be stored as 0.
      if (f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_Channel_DEF(static_cast<uint8_t>(*subch), option, protection, size);
        });
      }
      return FOUND;
    }
    if (form == "S") {
      const uint8_t table = static_cast<uint8_t>(f.OptDec(5, 8));
      const uint8_t index = static_cast<uint8_t>(f.OptDec(6, 8));
      if (f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_TableChannel_DEF(static_cast<uint8_t>(*subch), table, index);
        });
      }
      return FOUND;
    }
    return ERR_SEMANTIC;
  }

  if (type == "USESTRM") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kConfigBlock, r)) return r;
    const size_t count = m.Count();
    const auto stid = f.Hex(3, 16);
    // The count is tested against the lengths of the forms together: 5 for SUB, 6 for FIG and FIB,
    // 9 for PMC. A FIG message of five words passes here and ends as ERR_SEMANTIC when bpsave does
    // not read.
    if ((count != 5 && count != 6 && count != 9) || !stid) return ERR_SYNTAX;
    if (m.Word(4).size() != 3) return ERR_SYNTAX;
    const std::string_view form = m.Word(4);
    const uint16_t id = static_cast<uint16_t>(*stid);
    if (form == "SUB") {
      const auto subch = f.Dec(5, 8);
      if (!subch || f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_SUBStream_DEF(id, static_cast<uint8_t>(*subch));
        });
      }
      return FOUND;
    }
    if (form == "FIG" || form == "FIB") {
      const auto bpsmax = f.Dec(5, 32);
      const auto bpsave = f.Dec(6, 32);
      if (!bpsmax || !bpsave || f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        if (form == "FIG") {
          m_ConfigEvents.Fire(
              [&](_IQuenlorConfigEvents& s) { s.Parsed_FIGStream_DEF(id, *bpsmax, *bpsave); });
        } else {
          m_ConfigEvents.Fire(
              [&](_IQuenlorConfigEvents& s) { s.Parsed_FIBStream_DEF(id, *bpsmax, *bpsave); });
        }
      }
      return FOUND;
    }
    if (form == "PMC") {
      const auto bpsmax = f.Dec(5, 32);
      const auto bpsave = f.Dec(6, 32);
      const auto len = f.Dec(7, 8);
      const auto ptype = f.Char(8);
      const auto level = f.Dec(9, 8);
      if (!bpsmax || !bpsave || !len || !ptype || !level || f.Refused()) return ERR_SEMANTIC;
      if (StoreRecord(m)) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_PMCStream_DEF(id, *bpsmax, *bpsave, static_cast<uint8_t>(*len), *ptype,
                                 static_cast<uint8_t>(*level));
        });
      }
      return FOUND;
    }
    return ERR_SEMANTIC;
  }

  if (type == "CMPNENT") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kConfigBlock, r)) return r;
    const size_t count = m.Count();
    const auto cmpid = f.Dec(3, 16);
    // The last word read is 8 for A, 9 for S and F, 11 for P and 6 for E, but the count is not
    // tied to the form. In A, S, F and P, words that are missing read as all bits set.
    if ((count != 6 && count != 8 && count != 9 && count != 11) || !cmpid) return ERR_SYNTAX;
    if (m.Word(4).size() != 1) return ERR_SYNTAX;
    const uint16_t cmp = static_cast<uint16_t>(*cmpid);
    switch (m.Word(4)[0]) {
      case 'A': {
        const uint16_t stid = static_cast<uint16_t>(f.OptHex(5, 16));
        const uint8_t subch = static_cast<uint8_t>(f.OptDec(6, 8));
        const uint8_t ascty = static_cast<uint8_t>(f.OptDec(7, 8));
        const uint32_t scca = f.OptHex(8, 32);
        if (f.Refused()) return ERR_SEMANTIC;
        if (StoreRecord(m)) {
          m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
            s.Parsed_AComponent_DEF(cmp, stid, subch, ascty, scca);
          });
        }
        return FOUND;
      }
      case 'S':
      case 'F': {
        const uint16_t stid = static_cast<uint16_t>(f.OptHex(5, 16));
        const uint8_t sub = static_cast<uint8_t>(f.OptDec(6, 8));  // SubChId or FIDCId
        const uint8_t dscty = static_cast<uint8_t>(f.OptDec(7, 8));
        const uint16_t ext = static_cast<uint16_t>(f.OptHex(8, 16));
        const uint32_t scca = f.OptHex(9, 32);
        if (f.Refused()) return ERR_SEMANTIC;
        if (StoreRecord(m)) {
          if (m.Word(4)[0] == 'S') {
            m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
              s.Parsed_SComponent_DEF(cmp, stid, sub, dscty, ext, scca);
            });
          } else {
            m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
              s.Parsed_FComponent_DEF(cmp, stid, sub, dscty, ext, scca);
            });
          }
        }
        return FOUND;
      }
      case 'P': {
        const uint16_t stid = static_cast<uint16_t>(f.OptHex(5, 16));
        const uint8_t subch = static_cast<uint8_t>(f.OptDec(6, 8));
        const uint32_t dscty = f.OptDec(7, 8);
        const uint16_t ext = static_cast<uint16_t>(f.OptHex(8, 16));
        const uint32_t scca = f.OptHex(9, 32);
        const uint16_t scid = static_cast<uint16_t>(f.OptHex(10, 16));
        const uint16_t pa = static_cast<uint16_t>(f.OptHex(11, 16));
        if (f.Refused()) return ERR_SEMANTIC;
        if (StoreRecord(m)) {
          // The 8-bit field carries two values: the low seven bits go to type7, the top bit to dg.
          // 133 (0x85) gives 5 and 1, 5 gives 5 and 0, and "N" (255) gives 127 and 1.
          const uint8_t type7 = static_cast<uint8_t>(dscty & 0x7Fu);
          const uint16_t dg = static_cast<uint16_t>((dscty >> 7) & 1u);
          m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
            s.Parsed_PComponent_DEF(cmp, stid, subch, type7, ext, scca, scid, pa, dg);
          });
        }
        return FOUND;
      }
      case 'E': {
        const auto spid = f.Hex(5, 16);
        const auto extcmp = f.Dec(6, 16);
        // Both ids are required in this form, so "N" is refused where the other forms take it.
        if (!spid || !extcmp || f.Refused()) return ERR_SEMANTIC;
        if (StoreRecord(m)) {
          m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
            s.Parsed_EComponent_DEF(cmp, static_cast<uint16_t>(*spid),
                                    static_cast<uint16_t>(*extcmp));
          });
        }
        return FOUND;
      }
      default:
        return ERR_SEMANTIC;
    }
  }

  if (type == "SERVICE") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kConfigBlock, r)) return r;
    // The length of the id text chooses the kind: four characters are read as 16 bits and lead to
    // Parsed_PService_DEF, eight as 32 bits and lead to Parsed_DService_DEF.
    const size_t idLength = m.Word(3).size();
    if (m.Count() < 6 || (idLength != 4 && idLength != 8)) return ERR_SYNTAX;
    const bool data = idLength == 8;
    const auto sid = f.Hex(3, data ? 32 : 16);
    const auto local = f.Dec(4, 8);
    const auto caid = f.Dec(5, 8);
    // The count drives a loop, so it needs its sign: "-1" stays -1 and gives no pairs, while Dec
    // would turn it into 255.
    const auto ncomp = f.DecValue(6, 8);
    if (!sid || !local || !caid || !ncomp) return ERR_SEMANTIC;
    // At most 12 pairs fit in the words of a message; a count beyond them fails at the
    // first missing component id.
    std::array<std::pair<uint8_t, uint16_t>, kMaxMessageWords / 2> pairs{};
    size_t npairs = 0;
    for (int64_t i = 0; i < *ncomp; ++i) {
      // The first pair is words 7 and 8, the second words 9 and 10. The component id is required,
      // while the word before it may be "N" and becomes 255. With a count of 3 and two pairs
      // present, word 12 is missing and the message fails before it is stored.
      const size_t w = 7 + 2 * static_cast<size_t>(i);
      const auto cmpid = f.Dec(w + 1, 16);
      if (!cmpid) return ERR_SEMANTIC;
      pairs[npairs++] = {static_cast<uint8_t>(f.OptHex(w, 8)), static_cast<uint16_t>(*cmpid)};
    }
    if (f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      const uint8_t l = static_cast<uint8_t>(*local);
      const uint8_t c = static_cast<uint8_t>(*caid);
      if (data) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_DService_DEF(*sid, l, c); });
      } else {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_PService_DEF(static_cast<uint16_t>(*sid), l, c);
        });
      }
      // The service event goes out first; its component events follow in message order and repeat
      // the id.
      for (size_t i = 0; i < npairs; ++i) {
        m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) {
          s.Parsed_ServiceComponent(*sid, pairs[i].first, pairs[i].second);
        });
      }
    }
    return FOUND;
  }

  if (type == "USEFIGF") {
    if (action != "DEF") return ERR_UNKNOWN;
    if (RecordCheck(kConfigBlock, r)) return r;
    if (m.Count() != 3) return ERR_SYNTAX;
    if (!NameFits(m.Word(3)) || f.Refused()) return ERR_SEMANTIC;
    if (StoreRecord(m)) {
      const std::string name(m.Word(3));
      m_ConfigEvents.Fire([&](_IQuenlorConfigEvents& s) { s.Parsed_UseFIGFile_DEF(name); });
    }
    return FOUND;
  }

  return NOT_FOUND;
}

}  // namespace vyd::sti
