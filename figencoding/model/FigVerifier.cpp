/*
 * Decodes a FIG given as hex text and tests it in stages, the first finding ending the check. The
 * text must turn into bytes, the codec must accept them, the header may carry only flags that the
 * codec's attributes allow, and the ids of the first entry must exist in the attached data lists.
 * CheckFig reads those ids from the codec's own state, so Decode has to come before the switch on
 * the extension. Without attached lists it stops before decoding and lets the FIG pass.
 */
#include "figencoding/model/FigVerifier.h"

#include <cstdint>
#include <vector>

#include "figencoding/model/DataLists.h"
#include "figfields/BrannicAdapter.h"

namespace vyd::figencoding {
namespace {

// Gives -1 for any character that is no hex digit; CheckFig tests for that before it shifts the
// value.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Header flags and allowed mask share these bit positions, so one can be masked with the other.
constexpr uint8_t kCN = 1, kPD = 2, kOE = 4;

}  // namespace

CFigVerifier::CFigVerifier() : m_pCodec(std::make_unique<brannic::CBrannicAdapter>()) {}
// Defined here because the header only forward-declares the adapter, and unique_ptr needs the
// complete type to delete it.
CFigVerifier::~CFigVerifier() = default;

// Keeps only the pointer, so the lists must outlive their use here or be dropped with ClearLists.
int CFigVerifier::SetLists(const CDataLists* lists) {
  if (!lists) return 1;
  m_pLists = lists;
  return 0;
}

bool CFigVerifier::CheckFig(std::string_view hex, std::string& warning) const {
  warning.clear();
  if (!m_pLists) return false;
  std::vector<uint8_t> bytes;
  // Takes at most 32 bytes (64 digits); an odd last digit has no partner and is left out.
  for (size_t i = 0; i + 1 < hex.size() && i < 64; i += 2) {
    const int high = DigitValue(hex[i]), low = DigitValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      warning = kVerifyNoHexText;
      return true;
    }
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  // The type and extension tests below read bytes[0] and bytes[1].
  if (bytes.size() < 2) {
    warning = kVerifyWrongDataText;
    return true;
  }
  // The top three bits are the type: "0542" gives 0x05 >> 5 = 0 and 0x42 & 0x1F = 2, so FIG 0/2.
  const int type = bytes[0] >> 5;
  // FIG type 2, FIG 1/6 and FIG 0/13 are not known to the codec: they pass unchecked
  if (type == 2) return false;
  if (type == 1 && (bytes[1] & 0x07) == 6) return false;
  if (type == 0 && (bytes[1] & 0x1F) == 13) return false;

  BrDecodedFig record{};
  uint16_t count = 0;
  const uint8_t* end = nullptr;
  if (m_pCodec->Decode(bytes.data(), bytes.size(), &end, &record, &count) != 0) {
    warning = kVerifyWrongDataText;
    return true;
  }
  // A FIG with more than one entry is refused with the warning left empty.
  if (count > 1) return true;
  const uint8_t allowed = static_cast<uint8_t>((record.attributes >> 16) & 0xFF);
  // Flags set in the header but missing from the allowed mask: header 5 (CN and OE) with allowed 4
  // leaves 1, the CN finding.
  const uint8_t extra = static_cast<uint8_t>(record.headerFlags & ~allowed);
  if (extra & kCN) {
    warning = " Warning FIG: CN Flag not allowed";
    return true;
  }
  if (extra & kPD) {
    warning = " Warning FIG: PD Flag not allowed";
    return true;
  }
  if (extra & kOE) {
    warning = " Warning FIG: OE Flag not allowed";
    return true;
  }
  const bool oe = (record.headerFlags & kOE) != 0;
  const brannic::CodecState& s = m_pCodec->Fig();
  const CDataLists& lists = *m_pLists;
  const int ext = record.extension;
  // Sets the text and returns true, so a case can refuse in one return statement.
  const auto refuse = [&](const char* text) {
    warning = text;
    return true;
  };
  if (type == 1) {
    switch (ext) {
      case 1:
        if (!oe && !lists.ConfServices().Find(s.fig1_1[0] & 0xFFFF, 0)) return refuse(" Warning FIG 1/1: SId not defined in MCI");
        return false;
      case 4: {
        if (oe) return false;
        const bool pd = s.fig1_4[0] != 0;
        // The codec gives a 32-bit SId as two 16-bit words: 0xE0D1 and 0x1234 make 0xE0D11234.
        // Without PD the SId is the last word alone.
        const uint32_t sid = pd ? ((s.fig1_4[3] & 0xFFFF) << 16 | (s.fig1_4[4] & 0xFFFF)) : (s.fig1_4[4] & 0xFFFF);
        if (!lists.ConfServices().Find(sid, pd ? 1 : 0)) return refuse(" Warning FIG 1/4: SId not defined in MCI");
        if (!lists.ConfComponents().Find(sid, pd ? 1 : 0, static_cast<int>(s.fig1_4[2] & 0xF))) {
          return refuse(" Warning FIG 1/4: SCId not defined in MCI");
        }
        return false;
      }
      case 5: {
        const uint32_t sid = (s.fig1_5[0] & 0xFFFF) * 65536u + (s.fig1_5[1] & 0xFFFF);
        if (!oe && !lists.ConfServices().Find(sid, 1)) return refuse(" Warning FIG 1/5: SId not defined in MCI");
        return false;
      }
      default:
        return false;
    }
  }
  if (type != 0) return false;
  switch (ext) {
    case 6: {
      if (oe) return false;
      const uint32_t* e = s.fig0_6.entries[0];
      const bool hard = e[4] != 0, international = e[5] != 0;
      // Builds the link type of the linkage set list: national adds 2 and soft adds 1, so national
      // soft is 3.
      const int linkType = (international ? 0 : 2) + (hard ? 0 : 1);
      if (!lists.LinkageSets().Find(static_cast<int>(e[6] & 0xFFF), linkType)) {
        return refuse(" Warning FIG 0/6: LSN not defined in SPP");
      }
      return false;
    }
    case 17:
      if (!lists.ConfServices().Find(s.fig0_17.entries[0][2] & 0xFFFF, 0)) return refuse(" Warning FIG 0/17: SId not defined in MCI");
      return false;
    case 18:
      if (!lists.ConfServices().Find(s.fig0_18.entries[0][2] & 0xFFFF, 0)) return refuse(" Warning FIG 0/18: SId not defined in MCI");
      return false;
    case 19: {
      const uint32_t* e = s.fig0_19.entries[0];
      const int cluster = static_cast<int>(e[2] & 0xFF);
      // Clusters 0 and 255 pass without having to be in the profile.
      if (cluster != 0 && cluster != 255 && !lists.ProfileClusters().Find(cluster)) {
        return refuse(" Warning FIG 0/19: ClusterId not defined in SPP");
      }
      if (!lists.ConfSubChannels().Find(static_cast<int>(e[6] & 0x3F))) return refuse(" Warning FIG 0/19: SubChId not defined in MCI");
      if (e[5] != 0) {
        // Only the lower part of the region id is compared; an unknown region refuses the FIG
        // without a text.
        const int region = static_cast<int>(e[8] & 0x3F);
        bool known = false;
        for (const CRegionLabelEntry& entry : lists.RegionLabels()) known = known || entry.GetLowerPart() == region;
        if (!known) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace vyd::figencoding
