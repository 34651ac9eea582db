#pragma once
// The record format of profile files: the profile database file (kestrin.sdb) and the
// profile files an operator imports ("Profile.spp"). Records follow one another:
//
//   SPP <name padded to 16> VALID FROM dd.mm.yyyy hh:mm:ss [TO dd.mm.yyyy hh:mm:ss]
//   {
//   <the profile block, as the profile object's Get writes it>
//   }
//
// On disk the lines end with CR LF; the texts here are read in text mode (LF). A later
// record of a name replaces what an earlier one gave, and one whose block gives an empty
// profile removes the name. The dates are read for checking only.
//
// The reader takes records as long as they are well formed and stops at the first that
// is not (a header that does not scan, a name longer than kMaxReadNameLength, a TO part
// that does not scan, a missing "{" line or "}"): what follows is never read.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::profiles {

// The longest name the reader takes, and the longest the writer writes (the names the
// profile database gives are 16 or 17 characters).
inline constexpr size_t kMaxReadNameLength = 64;
inline constexpr size_t kMaxProfileNameLength = 17;

// A date and time of a header, as written (not checked).
struct SppTime {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const SppTime&, const SppTime&) = default;
};

struct SppRecord {
  std::string name;
  SppTime from;
  std::optional<SppTime> to;
  // The text between the "{" line and the "}" (its last line ends with "\n").
  std::string block;
  // Where the record lies in the text: from its "SPP" to just after its "}"; where its
  // name begins and ends, and where its "VALID" begins.
  size_t begin = 0;
  size_t end = 0;
  size_t nameBegin = 0;
  size_t nameEnd = 0;
  size_t validBegin = 0;
};

struct SppText {
  // The well-formed records, in order.
  std::vector<SppRecord> records;
  // False when the reader stopped at a malformed record, which begins at stoppedAt.
  bool complete = true;
  size_t stoppedAt = 0;
};

// The records of a text read in text mode, up to the first malformed one.
SppText ReadSppRecords(std::string_view text);

// Whether the writer takes the name: 1 to 17 characters, no white space, no "}" and no
// zero character (the reader ends a name at white space and a block at "}").
bool IsStorableProfileName(std::string_view name);

// The name that stands for the current profile wherever a profile is asked for by name.
inline constexpr const char* kCurrentProfileName = "CURRENT";

// Why a name cannot be given to a profile (by a rename or by a caller that stores one):
// empty, longer than maxLength, holding white space, a "}" or a zero character, or
// "CURRENT". The empty text when it can.
std::string ProfileNameRefusal(std::string_view name, size_t maxLength = kMaxProfileNameLength);

// The header of a record written at the local time t: "SPP ", the name padded with blanks
// to 16 characters (a longer one whole), " VALID FROM " and "%d.%m.%Y %H:%M:%S".
std::string SppHeader(std::string_view name, std::time_t t);

// The whole record in text mode: the header, "\n{\n", the block, "\n}\n". Empty (and the
// reason in *error) when the name is not storable or the block holds a "}", which would
// end it early when it is read back.
std::string SppRecordText(std::string_view name, std::string_view block, std::time_t t,
                          std::string* error = nullptr);

}  // namespace vyd::profiles
