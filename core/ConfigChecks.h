#pragma once
// The core's checks of a multiplex configuration against a service-provider profile and
// its automatic changes: a configuration object (MCI configuration server) loaded from
// the configuration's CONFDEF block, and the profile object of the profile database.
//
// Check results: 0 fits; 1 to 6 a count error (sub-channels 1, data services 2,
// programme services 3, packet-mode components 4, components of one service 5, FIDC 6);
// 7 to 11 ids not allowed (SUB, DS, PS, SC, FIDC); 12 the capacity exceeds the MSC; 13 a
// stream text that cannot be applied; 14 an interface or the profile is missing.
//
// A stream text has one line per stream: a name and nine hexadecimal fields (STID,
// previous STID, type, sub-type, rate in bytes per 24 ms frame, maximum, average,
// protection form wanted, change flags); a line of eight fields has its eighth taken as
// the ninth.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mci/TavrinInterfaces.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::core {

inline constexpr int kCheckFits = 0;
inline constexpr int kCheckCapacity = 12;
inline constexpr int kCheckStreamText = 13;
inline constexpr int kCheckMissing = 14;
inline constexpr uint32_t kDeleteStreamRate = 0xFFFFFFFF;

// The profile object with the interfaces the checks need (null where it has none).
struct ProfileView {
  std::shared_ptr<profiles::IProviderProfile> profile;
  std::shared_ptr<profiles::IProviderCapacity> capacity;
  std::shared_ptr<profiles::IProviderIDLimits> limits;
  bool Complete() const { return profile && capacity && limits; }
};

// The shared settings the checks read.
struct CheckSettings {
  bool automodifyPL = false;
  int protectionLevelData = 3;
  int protectionLevelProgram = 3;
};

struct StreamLine {
  std::string name;
  std::array<uint32_t, 9> f{};  // fields 1 to 9 at 0 to 8
};
std::vector<StreamLine> ReadStreamText(std::string_view text);

int CheckAgainstProfile(mci::IMCIConfiguration& c, const ProfileView& p);
bool ApplyStreamChanges(std::string_view streams, mci::IMCIConfiguration& c);
int AutoModifyStreams(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p,
                      const CheckSettings& settings);
// labels: the label block, whose service ids follow replaced ones.
int AdaptToProfile(mci::IMCIConfiguration& c, const ProfileView& p, const CheckSettings& settings,
                   std::string* labels);
int DeleteStreams(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p);
std::string ComputeMaxStreamRates(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p,
                                  const CheckSettings& settings);

// The label text with every old id written as eight hexadecimal digits and a blank (a
// whole field: no hexadecimal digit before it) replaced by its new id, in one pass over
// the original text (a place is changed once, so chained pairs do not change it twice).
std::string ReplaceLabelIds(std::string_view labels, const std::vector<uint32_t>& oldIds,
                            const std::vector<uint32_t>& newIds);

// The result text of AutoModifyConfig for a check result b of the mode.
std::string AutoModifyCause(std::string_view mode, int b);

}  // namespace vyd::core
