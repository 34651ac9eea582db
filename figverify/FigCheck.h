#pragma once
// The check engine of the FIG checking component: what one call of Check_FIGs does with a
// frame of FIGs (a run of FIGs as they stand in the FIC, each a header byte with its type
// in bits 7 to 5 and its Length in bits 4 to 0, then its data field; normally closed by the
// end marker 0xFF).
//
// FIG by FIG the frame is decoded with the FIG codec (through its adapter, which keeps the
// FIG decoded last), counted in per FIG type and extension, and, for FIG 0, FIG 1 and
// FIG 5, checked: the extension against the legal-extension masks, the ids the FIG carries
// against the id ranges of a profile (IProviderIDLimits::Check_IDs of the component's
// local profile copy). Every id checked is remembered under its kind with the verdict of
// its first check. A FIG 0 loses the entries whose ids fail and is rebuilt from the rest,
// with its Length computed anew; a FIG 1 or FIG 5 whose id fails is dropped. What passes
// forms the result frame; the FIG 0 entries that pass are counted out.
//
// The frame is taken with its length: zero bytes inside it are data. Its end, the end
// marker, a padding byte (0x00 where a header belongs), a FIG the codec cannot decode or
// a FIG that runs past the frame ends the check; what came before stays counted. A FIG 2
// (labels), which the codec does not decode, is counted under type 2 and the extension of
// its header (bits 2 to 0 of its second byte) and passed over; the check goes on after it.
//
// Before a profile is given, every FIG is counted in and none passes.
//
// The tables only grow, over the engine's whole life; the state pages read them between
// two checks. No Qt, no locks: the component calls it on its one thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "figfields/BrannicAdapter.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::figverify {

// FIG type -> extension -> counter.
using CountTable = std::map<uint8_t, std::map<uint8_t, uint64_t>>;
// id kind -> id -> verdict of its first check (true: valid).
using ScannedIds = std::map<std::string, std::map<uint32_t, bool>>;

// The id kinds, in the order of the sheets' pages, and their display formats.
struct IdKind {
  const char* name;
  const char* format;
};
inline constexpr IdKind kIdKinds[9] = {
    {"SUB", "%.2X"}, {"SC", "%.3X"},  {"FIDC", "%.2X"}, {"PS", "%.4X"}, {"DS", "%.8X"},
    {"LIH", "%.3X"}, {"LIS", "%.3X"}, {"LNH", "%.3X"},  {"LNS", "%.3X"},
};

// The legal-extension masks of FIG 0, FIG 1 and FIG 5: bit e set, extension e is legal.
struct LegalMasks {
  uint64_t fig0 = 0;
  uint64_t fig1 = 0;
  uint64_t fig5 = 0;
  friend bool operator==(const LegalMasks&, const LegalMasks&) = default;
};

// Whether extension e is legal under mask: bit e set, or for e = 31 any bit of the mask's
// high half.
bool IsLegal(uint64_t mask, unsigned extension);

class CFigCheck {
 public:
  CFigCheck();

  // The profile the ids are checked against, and the masks; a null profile makes every id
  // check false.
  void SetProfile(std::shared_ptr<profiles::IProviderIDLimits> limits, const LegalMasks& masks);
  void SetMasks(const LegalMasks& masks) { m_Masks = masks; }
  const LegalMasks& Masks() const { return m_Masks; }
  bool HasProfile() const { return m_HasProfile; }

  // Checks one frame (one byte per character, zeros included) and gives back the FIGs that
  // passed, one after another in the same form; empty when none passed.
  std::string Check_FIGs(const std::string& frame);

  // Checks one id of a kind: Check_IDs with a list of the one id; a failing call, or no
  // profile, is "false". The id is entered with this verdict unless it is there already.
  bool CheckId(const std::string& kind, uint32_t id);

  const CountTable& InCounts() const { return m_InCount; }
  const CountTable& OutCounts() const { return m_OutCount; }
  const ScannedIds& Scanned() const { return m_ScannedIds; }

 private:
  // Each takes the FIG just decoded (its bytes at fig, header byte first) and the write
  // position of the output; the new write position when the FIG passes, nothing when it
  // is dropped.
  std::optional<size_t> CheckFig0(const uint8_t* fig, std::vector<uint8_t>& out, size_t at);
  std::optional<size_t> CheckFig1(const uint8_t* fig, std::vector<uint8_t>& out, size_t at);
  std::optional<size_t> CheckFig5(const uint8_t* fig, std::vector<uint8_t>& out, size_t at);

  // Removes the entries of a FIG 0 whose checks fail; the number of entries that remain,
  // or nothing for an extension whose entries are not checked.
  std::optional<uint32_t> CheckFig0Entries(unsigned extension, bool& removed);
  // The FIG as it came (1 + Length bytes).
  size_t CopyFig(const uint8_t* fig, std::vector<uint8_t>& out, size_t at) const;
  // The kept FIG written by the codec; nothing when it cannot be written.
  std::optional<size_t> Rebuild(std::vector<uint8_t>& out, size_t at, bool computeLength);

  brannic::CBrannicAdapter m_Codec;
  std::shared_ptr<profiles::IProviderIDLimits> m_Limits;
  LegalMasks m_Masks;
  bool m_HasProfile = false;
  CountTable m_InCount;
  CountTable m_OutCount;
  ScannedIds m_ScannedIds;
};

}  // namespace vyd::figverify
