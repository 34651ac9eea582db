#include "figverify/FigCheck.h"

#include <algorithm>
#include <cstring>

namespace vyd::figverify {

namespace {

using brannic::CBrannicAdapter;
using brannic::CodecState;

// Room the codec may write for one FIG: its header byte and at most 29 data bytes.
constexpr size_t kFigRoom = 30;

inline uint32_t Bits(uint32_t value, unsigned width) { return width >= 32 ? value : value & ((1u << width) - 1); }
inline bool Flag(uint32_t value) { return (value & 1) != 0; }
// A data service id from its two decoded halves.
inline uint32_t DataServiceId(uint32_t high, uint32_t low) { return Bits(high, 16) << 16 | Bits(low, 16); }

// Words of the codec's entry records (CodecState.h, laid out by the descriptor tables):
// a field's word in the entry, the first word of each field of a repeated part.
namespace w0_1 {
constexpr unsigned kSubChId = 2;
}
namespace w0_2 {
constexpr unsigned kSIdHigh = 2, kSId = 3, kComponents = 6;
constexpr uint32_t kComponentFields[] = {8, 21, 34, 47, 60};  // TMId, SCTy, SubChId/SCId, P/S, CA
constexpr unsigned kTmId = 8, kComponentId = 34;
constexpr uint32_t kMaxComponents = 12;
}  // namespace w0_2
namespace w0_3 {
constexpr unsigned kSCId = 2, kSubChId = 7;
}
namespace w0_4 {
constexpr unsigned kMF = 3, kSubChId = 4;
}
namespace w0_5 {
constexpr unsigned kLS = 2, kMscFic = 3, kSubChId = 4, kSCId = 7;
}
namespace w0_6 {
constexpr unsigned kIdListFlag = 2, kSH = 4, kILS = 5, kLSN = 6, kIdLQ = 8, kNumberIds = 11;
constexpr uint32_t kIds16Fields[] = {12, 25};  // ECC, Id
constexpr uint32_t kIds32Fields[] = {38, 45};  // ServId E, ServId
constexpr unsigned kId16 = 25, kIdHigh = 38, kIdLow = 45;
}  // namespace w0_6
namespace w0_7 {
constexpr unsigned kTmId = 3, kComponents = 4;
constexpr uint32_t kComponentFields[] = {5, 19, 33, 47};  // SubChId/FIDCId, Ext DSCTy, Rfa1, SCId
constexpr unsigned kSubChId = 5, kSCId = 47;
constexpr uint32_t kMaxComponents = 14;
}  // namespace w0_7
namespace w0_8 {
constexpr unsigned kSIdHigh = 2, kSId = 3, kLS = 7, kMscFic = 8, kSubChId = 9, kSCId = 11;
}
namespace w0_16 {
constexpr unsigned kSId = 2, kUpdate = 7, kNewSId = 8;
}
namespace w0_17 {
constexpr unsigned kSId = 2;
}
namespace w0_18 {
constexpr unsigned kSId = 2;
}
namespace w0_19 {
constexpr unsigned kSubChId = 6;
}
namespace w0_20 {
constexpr unsigned kLS = 2, kMscFic = 3, kSubChId = 4, kPacket = 8, kSCId = 9;
}
namespace w0_23 {
constexpr unsigned kSIdHigh = 2, kSId = 3;
}
namespace w0_27 {
constexpr unsigned kSId = 2;
}

// Runs keep over the entries of an area; an entry it refuses is removed (the next one
// moves into its place and is checked there). The number that remain.
template <size_t W, size_t M, class Keep>
uint32_t Filter(brannic::EntryArea<W, M>& area, bool& removed, Keep keep) {
  uint32_t i = 0;
  while (i < std::min<uint32_t>(area.counter, static_cast<uint32_t>(M))) {
    if (keep(area.entries[i])) {
      ++i;
    } else {
      CBrannicAdapter::RemoveEntry(area, i);
      removed = true;
    }
  }
  return area.counter;
}

// Runs keep over the elements of a repeated part of one entry (count in its count word);
// a refused element is removed. The number that remain.
template <size_t N, class Keep>
uint32_t FilterElements(uint32_t* entry, unsigned countWord, unsigned countBits, uint32_t max,
                        const uint32_t (&fields)[N], bool& removed, Keep keep) {
  uint32_t n = std::min(Bits(entry[countWord], countBits), max);
  uint32_t i = 0;
  while (i < n) {
    if (keep(entry, i)) {
      ++i;
    } else {
      CBrannicAdapter::RemoveElement(entry, fields, N, n, i);
      --n;
      removed = true;
    }
  }
  entry[countWord] = n;
  return n;
}

}  // namespace

bool IsLegal(uint64_t mask, unsigned extension) {
  if (extension >= 64) return false;
  if ((mask >> extension & 1) != 0) return true;
  return extension == 31 && (mask >> 32) != 0;
}

CFigCheck::CFigCheck() = default;

void CFigCheck::SetProfile(std::shared_ptr<profiles::IProviderIDLimits> limits, const LegalMasks& masks) {
  m_Limits = std::move(limits);
  m_Masks = masks;
  m_HasProfile = true;
}

bool CFigCheck::CheckId(const std::string& kind, uint32_t id) {
  int32_t isOk = 0;
  bool valid = false;
  if (m_Limits) {
    const auto ids = component::VariantArray::List({static_cast<int32_t>(id)});
    valid = m_Limits->Check_IDs(kind, ids, 1, &isOk) == platform::S_OK && isOk != 0;
  }
  m_ScannedIds[kind].try_emplace(id, valid);
  return valid;
}

std::string CFigCheck::Check_FIGs(const std::string& frame) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  const size_t size = frame.size();
  std::vector<uint8_t> out(size + kFigRoom);
  size_t at = 0;
  size_t pos = 0;
  while (pos < size) {
    const uint8_t* fig = bytes + pos;
    const uint8_t* end = nullptr;
    // A FIG 2 (labels) is no FIG the codec decodes: it is counted under its type and the
    // extension of its own header (the low three bits of its second byte) and passed
    // over, so that the FIGs after it are counted and checked as well. It does not go to
    // the output.
    if (Bits(fig[0] >> 5, 3) == 2 && Bits(fig[0], 5) >= 1) {
      const size_t length = 1 + static_cast<size_t>(Bits(fig[0], 5));
      if (length > size - pos) break;  // the FIG runs past the frame
      const auto extension = static_cast<uint8_t>(Bits(fig[1], 3));
      m_InCount[2][extension] += 1;
      m_OutCount[2].try_emplace(extension, 0);
      pos += length;
      continue;
    }
    // padding, the end marker, an undecodable FIG or any error bit end the check
    if (m_Codec.Decode(fig, size - pos, &end, nullptr, nullptr) != 0) break;
    const CodecState& s = m_Codec.Fig();
    // an entry count out of its range: the FIG's entries could not all be taken
    if (s.stage == 32) break;
    const size_t length = 1 + static_cast<size_t>(Bits(s.length, 5));
    if (length > size - pos) break;  // the FIG runs past the frame

    const auto type = static_cast<uint8_t>(Bits(s.figType, 3));
    uint8_t extension = 0;
    switch (type) {
      case 0: extension = static_cast<uint8_t>(Bits(s.fig0Header[3], 5)); break;
      case 1: extension = static_cast<uint8_t>(Bits(s.fig1Header[2], 3)); break;
      case 5: extension = static_cast<uint8_t>(Bits(s.fig5Header[3], 3)); break;
      case 6: extension = static_cast<uint8_t>(Bits(s.fig6Header[1], 6)); break;
      default: extension = 0; break;  // FIG 7: no extension field (FIG 2 is counted above)
    }
    m_InCount[type][extension] += 1;
    m_OutCount[type].try_emplace(extension, 0);

    if (m_HasProfile) {
      std::optional<size_t> next;
      if (out.size() < at + kFigRoom) out.resize(at + kFigRoom);
      switch (type) {
        case 0: next = CheckFig0(fig, out, at); break;
        case 1: next = CheckFig1(fig, out, at); break;
        case 5: next = CheckFig5(fig, out, at); break;
        default: break;
      }
      if (next) at = *next;
    }
    pos += length;
  }
  return std::string(reinterpret_cast<const char*>(out.data()), at);
}

size_t CFigCheck::CopyFig(const uint8_t* fig, std::vector<uint8_t>& out, size_t at) const {
  const size_t length = 1 + static_cast<size_t>(fig[0] & 0x1F);
  if (out.size() < at + length) out.resize(at + length);
  std::memcpy(out.data() + at, fig, length);
  return at + length;
}

std::optional<size_t> CFigCheck::Rebuild(std::vector<uint8_t>& out, size_t at, bool computeLength) {
  if (out.size() < at + kFigRoom) out.resize(at + kFigRoom);
  uint8_t* end = nullptr;
  if (m_Codec.Encode(out.data() + at, kFigRoom, &end, computeLength) != 0 || !end) return std::nullopt;
  return static_cast<size_t>(end - out.data());
}

std::optional<size_t> CFigCheck::CheckFig0(const uint8_t* fig, std::vector<uint8_t>& out, size_t at) {
  const CodecState& s = m_Codec.Fig();
  const unsigned extension = Bits(s.fig0Header[3], 5);
  if (Flag(s.fig0Header[1])) return CopyFig(fig, out, at);  // OE: about another ensemble
  if (!IsLegal(m_Masks.fig0, extension)) return std::nullopt;
  if (extension == 0) return std::nullopt;  // ensemble information never passes

  bool removed = false;
  const std::optional<uint32_t> remaining = CheckFig0Entries(extension, removed);
  if (!remaining) {
    // entries not checked: the FIG passes as it is, nothing is counted out
    if (auto next = Rebuild(out, at, false)) return next;
    return CopyFig(fig, out, at);
  }
  std::optional<size_t> next;
  if (*remaining != 0) {
    next = Rebuild(out, at, true);
    // a FIG the codec cannot write again passes as it came when it lost nothing
    if (!next && !removed) next = CopyFig(fig, out, at);
  }
  m_OutCount[0][static_cast<uint8_t>(extension)] += next ? *remaining : 0;
  return next;
}

std::optional<uint32_t> CFigCheck::CheckFig0Entries(unsigned extension, bool& removed) {
  CodecState& s = m_Codec.Fig();
  const bool pd = Flag(s.fig0Header[2]);
  auto serviceId = [&](uint32_t high, uint32_t low) {
    return pd ? CheckId("DS", DataServiceId(high, low)) : CheckId("PS", Bits(low, 16));
  };
  // a component by its TMId: stream (0, 1) SubChId, FIDC (2) FIDCId, packet (3) SCId
  auto component = [&](uint32_t tmId, uint32_t id) {
    switch (Bits(tmId, 2)) {
      case 2: return CheckId("FIDC", Bits(id, 6));
      case 3: return CheckId("SC", Bits(id, 12));
      default: return CheckId("SUB", Bits(id, 6));
    }
  };
  // short form by its MSC/FIC flag: FIDCId (1) or SubChId (0)
  auto shortForm = [&](uint32_t mscFic, uint32_t id) {
    return Flag(mscFic) ? CheckId("FIDC", Bits(id, 6)) : CheckId("SUB", Bits(id, 6));
  };

  switch (extension) {
    case 1:
      return Filter(s.fig0_1, removed, [&](uint32_t* e) { return CheckId("SUB", Bits(e[w0_1::kSubChId], 6)); });
    case 2:
      return Filter(s.fig0_2, removed, [&](uint32_t* e) {
        using namespace w0_2;
        if (!serviceId(e[kSIdHigh], e[kSId])) return false;
        const uint32_t n = FilterElements(e, kComponents, 4, kMaxComponents, kComponentFields, removed,
                                          [&](uint32_t* entry, uint32_t i) {
                                            return component(entry[kTmId + i], entry[kComponentId + i]);
                                          });
        return n != 0;
      });
    case 3:
      return Filter(s.fig0_3, removed, [&](uint32_t* e) {
        return CheckId("SUB", Bits(e[w0_3::kSubChId], 6)) && CheckId("SC", Bits(e[w0_3::kSCId], 12));
      });
    case 4:
      return Filter(s.fig0_4, removed, [&](uint32_t* e) { return shortForm(e[w0_4::kMF], e[w0_4::kSubChId]); });
    case 5:
      return Filter(s.fig0_5, removed, [&](uint32_t* e) {
        using namespace w0_5;
        if (Flag(e[kLS])) return CheckId("SC", Bits(e[kSCId], 12));
        return shortForm(e[kMscFic], e[kSubChId]);
      });
    case 6:
      return Filter(s.fig0_6, removed, [&](uint32_t* e) {
        using namespace w0_6;
        if (!Flag(e[kIdListFlag])) return true;  // no id list: nothing to check
        static constexpr const char* kLinkKinds[2][2] = {{"LNS", "LNH"}, {"LIS", "LIH"}};
        if (!CheckId(kLinkKinds[Flag(e[kILS])][Flag(e[kSH])], Bits(e[kLSN], 12))) return false;
        uint32_t n = 0;
        if (pd) {
          n = FilterElements(e, kNumberIds, 4, 6, kIds32Fields, removed, [&](uint32_t* entry, uint32_t i) {
            return CheckId("DS", DataServiceId(entry[kIdHigh + i], entry[kIdLow + i]));
          });
        } else if (Bits(e[kIdLQ], 2) == 0) {
          const uint32_t max = Flag(e[kILS]) ? 8 : 12;
          n = FilterElements(e, kNumberIds, 4, max, kIds16Fields, removed, [&](uint32_t* entry, uint32_t i) {
            return CheckId("PS", Bits(entry[kId16 + i], 16));
          });
        } else {
          n = Bits(e[kNumberIds], 4);
        }
        return n != 0;
      });
    case 7:
      return Filter(s.fig0_7, removed, [&](uint32_t* e) {
        using namespace w0_7;
        const uint32_t tmId = e[kTmId];
        const uint32_t n = FilterElements(e, kComponents, 4, kMaxComponents, kComponentFields, removed,
                                          [&](uint32_t* entry, uint32_t i) {
                                            return component(tmId, Bits(tmId, 2) == 3 ? entry[kSCId + i]
                                                                                        : entry[kSubChId + i]);
                                          });
        return n != 0;
      });
    case 8:
      return Filter(s.fig0_8, removed, [&](uint32_t* e) {
        using namespace w0_8;
        if (!serviceId(e[kSIdHigh], e[kSId])) return false;
        if (Flag(e[kLS])) return CheckId("SC", Bits(e[kSCId], 12));
        return shortForm(e[kMscFic], e[kSubChId]);
      });
    case 16:
      return Filter(s.fig0_16, removed, [&](uint32_t* e) {
        using namespace w0_16;
        if (!CheckId("PS", Bits(e[kSId], 16))) return false;
        // the New SId is there only with the Update flag
        return !Flag(e[kUpdate]) || CheckId("PS", Bits(e[kNewSId], 16));
      });
    case 17:
      return Filter(s.fig0_17, removed, [&](uint32_t* e) { return CheckId("PS", Bits(e[w0_17::kSId], 16)); });
    case 18:
      return Filter(s.fig0_18, removed, [&](uint32_t* e) { return CheckId("PS", Bits(e[w0_18::kSId], 16)); });
    case 19:
      return Filter(s.fig0_19, removed, [&](uint32_t* e) { return CheckId("SUB", Bits(e[w0_19::kSubChId], 6)); });
    case 20:
      return Filter(s.fig0_20, removed, [&](uint32_t* e) {
        using namespace w0_20;
        if (Flag(e[kLS])) {
          if (!CheckId("SC", Bits(e[kSCId], 12))) return false;
          return !Flag(e[kPacket]) || CheckId("SUB", Bits(e[kSubChId], 6));
        }
        return shortForm(e[kMscFic], e[kSubChId]);
      });
    case 23:
      return Filter(s.fig0_23, removed, [&](uint32_t* e) { return serviceId(e[w0_23::kSIdHigh], e[w0_23::kSId]); });
    case 27:
      return Filter(s.fig0_27, removed, [&](uint32_t* e) { return CheckId("PS", Bits(e[w0_27::kSId], 16)); });
    default:
      return std::nullopt;
  }
}

std::optional<size_t> CFigCheck::CheckFig1(const uint8_t* fig, std::vector<uint8_t>& out, size_t at) {
  const CodecState& s = m_Codec.Fig();
  const unsigned extension = Bits(s.fig1Header[2], 3);
  if (Flag(s.fig1Header[1])) return CopyFig(fig, out, at);  // OE
  if (!IsLegal(m_Masks.fig1, extension)) return std::nullopt;
  bool valid = true;
  switch (extension) {
    case 1:
      valid = CheckId("PS", Bits(s.fig1_1[0], 16));
      break;
    case 4:  // P/D, Rfa, SCIdS, ServId E, ServId
      valid = Flag(s.fig1_4[0]) ? CheckId("DS", DataServiceId(s.fig1_4[3], s.fig1_4[4]))
                                : CheckId("PS", Bits(s.fig1_4[4], 16));
      break;
    case 5:  // SId high, SId low
      valid = CheckId("DS", DataServiceId(s.fig1_5[0], s.fig1_5[1]));
      break;
    default:  // 0, 2, 3
      break;
  }
  if (!valid) return std::nullopt;
  return CopyFig(fig, out, at);
}

std::optional<size_t> CFigCheck::CheckFig5(const uint8_t* fig, std::vector<uint8_t>& out, size_t at) {
  const CodecState& s = m_Codec.Fig();
  const unsigned extension = Bits(s.fig5Header[3], 3);
  if (!IsLegal(m_Masks.fig5, extension)) return std::nullopt;
  // FIG 5/0 with D1: the sub-channel of the paging
  if (extension == 0 && Flag(s.fig5Header[0]) && !CheckId("SUB", Bits(s.fig5_0[8], 6))) return std::nullopt;
  return CopyFig(fig, out, at);
}

}  // namespace vyd::figverify
