// Every refusal of the six interfaces: the message of each failing check, in the order
// the checks run, and a configuration left exactly as it was.
#include <functional>

#include "mci/tests/TavrinFixture.h"

namespace vyd::mci::testing {
namespace {

using Op = std::function<HRESULT(TavrinTest&, IMCIConfiguration&)>;

// One row of the table. op is the call that has to fail and message the complete text it has to
// fail with. prepare comes last and defaults to null, so a row that is content with the standard
// configuration simply leaves it out of its braces.
struct Refusal {
  // This becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores; GoogleTest rejects anything else when it registers the tests.
  const char* name;
  // Gets the fixture as well as the configuration under test, because prepare shares this type and
  // works through the fixture's helpers. The op lambdas leave the fixture unnamed and call the
  // configuration directly.
  Op op;
  // Compared for equality, not searched for a part, so the blank before the exclamation mark and
  // the line breaks inside some texts count too.
  std::string message;
  // Run on the configuration of every kind before the refused operation, when a case
  // needs more than that configuration.
  Op prepare = nullptr;
};
// GoogleTest finds this by argument-dependent lookup when it reports a parameter, which is why it
// stands in the same namespace as Refusal. Without it a failure would show the raw bytes of the
// row instead of its name.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Builds the argument for the LONG_FORM rows. Nothing is checked here, so a row can ask for values
// outside the limits: Long(0, 4, 865) is one above the largest Size, and the refusal has to come
// from the interface itself.
_TU_CHANNEL Long(uint8_t option, uint8_t protection, uint16_t size) {
  _TU_CHANNEL c{};
  c.L = {option, protection, size};
  return c;
}
// Counterpart of Long for the SHORT_FORM rows. The third value is fixed at 0; the rows vary just
// the two that the messages call Table and Index, such as Short(2, 0) for a Table one above its
// limit of 1.
_TU_CHANNEL Short(uint8_t table, uint8_t index) {
  _TU_CHANNEL c{};
  c.S = {table, index, 0};
  return c;
}
// Carries nothing but the channel to refer to. Sub(1) and Sub(2) name channels that the prepared
// configuration has, while Sub(9) names an absent one; 9 is inside [0,63], so it gets as far as
// the lookup.
_TU_STREAM Sub(uint8_t subChId) {
  _TU_STREAM s{};
  s.SUB.SubChId = subChId;
  return s;
}
// Serves the FIB rows as well as the FIG rows, although it fills the value through FIG. The FIB
// rows count on the two numbers being read as BPSmax and BPSave there too: Rates(228000, 228001)
// has its first number exactly on the limit, so the refusal must name BPSave.
_TU_STREAM Rates(uint32_t max, uint32_t ave) {
  _TU_STREAM s{};
  s.FIG = {max, ave};
  return s;
}
// The arguments are not in the order of the members: the rates come last here so that they can
// default to 1000 and 500, which are within range. A row that leaves them out therefore gets past
// the rate checks and reaches PLen, PType or PLevel. Pmc(25, 'X', 0, 300000) stops at BPSmax,
// Pmc(25, 'X', 0) at PLen, Pmc(24, 'X', 0) at PType and Pmc(24, 'U', 0) at PLevel.
_TU_STREAM Pmc(uint8_t len, uint8_t type, uint8_t level, uint32_t max = 1000,
               uint32_t ave = 500) {
  _TU_STREAM s{};
  s.PMC = {max, ave, len, type, level};
  return s;
}
// The stream ID is a full 16-bit value, so a row can pass 0x1000, one above the STID limit. scty
// defaults to 0, which is in range, so that A(0x200) can fail for its stream and not for its type.
_TU_COMPONENT A(uint16_t stid, uint8_t scty = 0) {
  _TU_COMPONENT c{};
  c.A = {stid, 0, scty, kNoSCCA};
  return c;
}
// With ext left at kNoExtDSCTy the component has no extended type, and the rows count on that
// value passing the ExtDSCTy check: S(0x400) is expected to fail later, on the kind of its stream.
// An explicit 0x400 or 0x500 is above 0x3FF and is refused.
_TU_COMPONENT S(uint16_t stid, uint8_t dscty = 0, uint16_t ext = kNoExtDSCTy) {
  _TU_COMPONENT c{};
  c.S = {stid, 0, dscty, ext, kNoSCCA};
  return c;
}
// The parameters after the stream follow the order in which the interface checks them: DSCTy,
// SCId, PA, DG. A row sets the values before the one it tests to something valid, as in P(0x100,
// 1, 1, 0x400) for PA. dg is 16 bits wide, so that values far outside [0,1], such as 0xFFFF, can
// be passed as well.
_TU_COMPONENT P(uint16_t stid, uint8_t dscty = 0, uint16_t scid = 0, uint16_t pa = 0,
                uint16_t dg = 0) {
  _TU_COMPONENT c{};
  c.P = {stid, 0, dscty, kNoExtDSCTy, kNoSCCA, scid, pa, dg};
  return c;
}
// fidc stands before dscty because it is checked first: F(0x200, 64, 64) breaks both limits and
// has to be refused for FIDCId. F(0x200, 1, 64) then repairs the first value and reaches DSCTy.
_TU_COMPONENT F(uint16_t stid, uint8_t fidc = 0, uint8_t dscty = 0, uint16_t ext = kNoExtDSCTy) {
  _TU_COMPONENT c{};
  c.F = {stid, fidc, dscty, ext, kNoSCCA};
  return c;
}
// The first value is fixed at 1 and no row varies it. ext is the number that the message calls
// ExtCmpId; 10000 is one above its limit.
_TU_COMPONENT E(uint16_t ext) {
  _TU_COMPONENT c{};
  c.E = {1, ext};
  return c;
}
// Fills the value through P whatever kind of service the row names. The DATA rows rely on Local
// and CAId being read from there too: Svc(1, 8) passed with DATA has a valid Local and must be
// refused for CAId.
_TU_SERVICE Svc(uint8_t local, uint8_t caid) {
  _TU_SERVICE s{};
  s.P.Local = local;
  s.P.CAId = caid;
  return s;
}
// The elements are 32 bits wide, so a row can pass numbers that no 16-bit ID can hold. In the row
// with 10 and 0x1000A the second number has 0x000A, which is 10, in its low 16 bits, and the pair
// has to count as a duplicate, not as out of range. The number of IDs goes to the Replace calls as
// a separate argument and may differ from the length of this array on purpose.
IdVariant Ids(std::vector<int32_t> v) { return IdVariant(std::move(v)); }

// Lets a row name one of the listing methods and state how much room the caller claims to have.
// places is a copy, so whatever the method writes back to it is lost here, and so are the IDs; the
// rows look at nothing but the HRESULT.
HRESULT List(HRESULT (IMCIConfiguration::*method)(IdVariant*, uint16_t*), IMCIConfiguration& t, uint16_t places) {
  IdVariant ids;
  return (t.*method)(&ids, &places);
}

// These strings are copied into kRefusals while the objects of this source file are initialised,
// which happens in the order of their definition. They therefore have to stay above the table;
// moved below it, they would be copied before they were constructed. This text is expected before
// the one for a taken stream ID: adding stream 0x100 again on channel 9 reports the channel.
const std::string kNoSubCh = "There exists no subchannel with this ID !";
// When a component is added, this comes before the text for a taken ID: component 1 exists and
// stream 5 does not, and the stream is reported. The kind of the stream is looked at later still,
// since component 1 on the existing FIG stream 0x200 is refused as taken.
const std::string kNoStrm = "There exists no stream with this ID !";
// For a change the order is the other way round than for an addition: component 99 on stream 0x999
// lacks both, and the component is reported.
const std::string kNoCmp = "There exists no component with this ID !";
// The service is looked up before the component and before the range of a new ID. Putting
// component 99 into service 0x1234 reports the service, and so does changing 0x1234 to 0x1C002.
const std::string kNoSvc = "There exists no service with this ID !";
// Expected when the room passed to a listing method is too small, for instance one place for the
// IDs of the subchannels or none for the programme services.
const std::string kMem = "Not enough momory in the parameter !";
// Expected for null pointers in the listing methods and for a missing array in the Replace calls
// for subchannels, streams and programme services. The Replace calls for components answer a
// missing array with their text about IDs that are not unique, so those rows do not use this one.
const std::string kParam = "Error in the parameter !";
// Covers two cases: a count that is too small, such as 1 for the two IDs 3 and 4, and an array
// that is shorter than the count, such as the single ID 3 passed with a count of 2.
const std::string kIds = "Not enough Ids !";
// Length is checked before content. "ABCDEFGH IJKLMNOP" has 8 + 1 + 8 = 17 characters and also
// contains a blank, and this is the text it has to give.
const std::string kLongName = "The name is too long,\nuse a name with max 16 characters !";
const std::string kShortName = "The name is too short,\nuse a name with min 1 character !";
// The rows with a NUL pass a string_view with an explicit length of 5. Built from the bare
// literal, the view would end at the NUL, and "Cfg" would arrive as a valid name.
const std::string kBadName =
    "The name is not valid,\nuse a name without blanks, ';' or NUL characters !";

// A programme service 0xC002 whose components (20, 21, ... on stream 0x101) stand under
// the SCIdS first, first + 1, ... 15.
HRESULT ServiceUpToSCIdS15(TavrinTest& f, uint8_t first) {
  // The service must exist before anything can be put into it. The caller must have stream 0x101
  // already, and 0xC002 and the component IDs from 20 upwards must still be free, so this runs
  // after BuildEveryKind.
  HRESULT hr = f.AddProg(0xC002);
  // The number of components is 16 - first: 5 gives eleven, IDs 20 to 30 under 5 to 15, and 4
  // gives twelve, IDs 20 to 31 under 4 to 15. That difference of one decides whether the next
  // addition fails for its SCIdS or because the service is full. Testing hr in the condition ends
  // the loop at the first failure, so that a later success cannot hide it.
  for (uint8_t scids = first; scids <= 15 && hr == S_OK; ++scids) {
    // The sum is computed as int, hence the cast back to the width of a component ID. With first =
    // 5, SCIdS 5 gets component 20 and SCIdS 15 gets component 30.
    const uint16_t cmp = static_cast<uint16_t>(20 + scids - first);
    hr = f.AddAudio(cmp, 0x101);
    // The component is put in under an explicit SCIdS rather than 255, because the run has to end
    // at exactly 15 whatever the service would choose by itself.
    if (hr == S_OK) hr = f.Put(0xC002, scids, cmp);
  }
  return hr;
}

// Many rows carry more than one bad value, and that is how they pin the order of the checks.
// Long(8, 5, 3) on channel 64 is refused for SubChId, on channel 9 for Option; Long(7, 5, 3) then
// stops at Protection and Long(0, 4, 3) at Size. Repairing the later values of such a row would
// still pass but would no longer prove the order. The IDs used here depend on what BuildEveryKind
// creates, so a change there can change which check a row reaches.
const Refusal kRefusals[] = {
    // ITavrin
    {"NameTooLong", [](auto&, IMCIConfiguration& t) { return t.put_Name("ABCDEFGHIJKLMNOPQ"); }, kLongName},
    {"SetGarbage", [](auto&, IMCIConfiguration& t) { return t.Set("no block at all"); },
     "Failed to read the config !"},
    // A name is one word of the block: no blank, no ';' that would end the message, no
    // NUL that would end the text.
    {"NameEmpty", [](auto&, IMCIConfiguration& t) { return t.put_Name(""); }, kShortName},
    {"NameWithBlank", [](auto&, IMCIConfiguration& t) { return t.put_Name("My Cfg"); }, kBadName},
    {"NameWithTab", [](auto&, IMCIConfiguration& t) { return t.put_Name("My\tCfg"); }, kBadName},
    {"NameWithLineFeed", [](auto&, IMCIConfiguration& t) { return t.put_Name("Cfg\n"); }, kBadName},
    {"NameWithSemicolon", [](auto&, IMCIConfiguration& t) { return t.put_Name("Cfg;1"); }, kBadName},
    {"NameWithNul",
     [](auto&, IMCIConfiguration& t) { return t.put_Name(std::string_view("Cfg\0X", 5)); }, kBadName},
    {"NameTooLongBeforeBlank",
     [](auto&, IMCIConfiguration& t) { return t.put_Name("ABCDEFGH IJKLMNOP"); }, kLongName},

    // IMCISubChannel
    {"AddSubChIdFirst",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(64, _TE_CHANNEL::LONG_FORM, Long(8, 5, 3)); },
     TooBigText("SubChId", "[0,63]")},
    {"AddOption",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::LONG_FORM, Long(8, 5, 3)); },
     TooBigText("Option", "[0,7]")},
    {"AddProtection",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::LONG_FORM, Long(7, 5, 3)); },
     TooBigText("Protection", "[0,4]")},
    {"AddSizeSmall",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::LONG_FORM, Long(0, 4, 3)); },
     TooSmallText("Size", "[4,864]")},
    {"AddSizeBig",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::LONG_FORM, Long(0, 4, 865)); },
     TooBigText("Size", "[4,864]")},
    {"AddRangeBeforePresence",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(1, _TE_CHANNEL::LONG_FORM, Long(0, 5, 96)); },
     TooBigText("Protection", "[0,4]")},
    {"AddLongPresent",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(1, _TE_CHANNEL::LONG_FORM, Long(0, 2, 96)); },
     "There allways exists a subchannel with this ID !"},
    {"AddTable",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::SHORT_FORM, Short(2, 0)); },
     TooBigText("Table", "[0,1]")},
    {"AddIndex",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(9, _TE_CHANNEL::SHORT_FORM, Short(1, 64)); },
     TooBigText("Index", "[0,63]")},
    {"AddShortPresent",
     [](auto&, IMCIConfiguration& t) { return t.AddSubChannel(2, _TE_CHANNEL::SHORT_FORM, Short(0, 1)); },
     "There allways exists a subchannel with this ID !"},
    {"ChangeSubChIdOldRange", [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannelId(256, 3); },
     TooBigText("SubChId", "[0,63]")},
    {"ChangeSubChIdNewRange", [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannelId(1, 256); },
     TooBigText("SubChId", "[0,63]")},
    {"ChangeSubChIdMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannelId(5, 6); },
     kNoSubCh},
    {"ChangeSubChIdTaken", [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannelId(1, 2); },
     "There exists always a subchannel with this ID !"},
    {"ChangeSubChIdSame", [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannelId(1, 1); },
     "There exists always a subchannel with this ID !"},
    {"ChangeSubChRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannel(1, _TE_CHANNEL::LONG_FORM, Long(0, 2, 900)); },
     TooBigText("Size", "[4,864]")},
    {"ChangeSubChShortRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannel(1, _TE_CHANNEL::SHORT_FORM, Short(3, 0)); },
     TooBigText("Table", "[0,1]")},
    {"ChangeSubChMissing",
     [](auto&, IMCIConfiguration& t) { return t.ChangeSubChannel(9, _TE_CHANNEL::LONG_FORM, Long(0, 2, 96)); },
     kNoSubCh},
    {"GetSubChRange",
     [](auto&, IMCIConfiguration& t) {
       // k and c merely give the call somewhere to point; the lambda hands back the HRESULT and
       // reads neither. 64 is one above the largest SubChId, so the range check answers before any
       // lookup.
       _TE_CHANNEL k;
       _TU_CHANNEL c;
       return t.GetSubChannel(64, &k, &c);
     },
     TooBigText("SubChId", "[0,63]")},
    {"GetSubChMissing",
     [](auto&, IMCIConfiguration& t) {
       // 9 lies inside [0,63] but belongs to no channel of the prepared configuration, so this
       // call passes the range check and fails in the lookup.
       _TE_CHANNEL k;
       _TU_CHANNEL c;
       return t.GetSubChannel(9, &k, &c);
     },
     kNoSubCh},
    {"RemoveSubChRange", [](auto&, IMCIConfiguration& t) { return t.RemoveSubChannel(64); },
     TooBigText("SubChId", "[0,63]")},
    {"RemoveSubChMissing", [](auto&, IMCIConfiguration& t) { return t.RemoveSubChannel(9); }, kNoSubCh},
    {"SubChIdsShort", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetSubChIds, t, 1); }, kMem},
    {"SubChIdsNoParameter", [](auto&, IMCIConfiguration& t) { return t.GetSubChIds(nullptr, nullptr); },
     kParam},
    {"ReplaceSubChIdsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplaceSubChIds({}, 2); },
     kParam},
    {"ReplaceSubChIdsCount", [](auto&, IMCIConfiguration& t) { return t.ReplaceSubChIds(Ids({3, 4}), 1); },
     kIds},
    {"ReplaceSubChIdsShortArray",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceSubChIds(Ids({3}), 2); }, kIds},
    {"ReplaceSubChIdsRange", [](auto&, IMCIConfiguration& t) { return t.ReplaceSubChIds(Ids({3, 64}), 2); },
     TooBigText("SubChId", "[0,63]")},
    {"ReplaceSubChIdsUnique", [](auto&, IMCIConfiguration& t) { return t.ReplaceSubChIds(Ids({3, 3}), 2); },
     "The SubChIds are not unique !"},

    // IMCIStream
    {"AddStreamSTID", [](auto&, IMCIConfiguration& t) { return t.AddStream(0x1000, _TE_STREAM::SUB, Sub(1)); },
     TooBigText("STID", "[0,0xFFF]")},
    {"AddSubNoChannelBeforeSTID",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x100, _TE_STREAM::SUB, Sub(9)); }, kNoSubCh},
    {"AddSubPresent", [](auto&, IMCIConfiguration& t) { return t.AddStream(0x100, _TE_STREAM::SUB, Sub(2)); },
     "There allways exists a stream with this ID !"},
    {"AddFigBPSmax",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x201, _TE_STREAM::FIG, Rates(228001, 0)); },
     TooBigText("BPSmax", "[0,228000]")},
    {"AddFibBPSave",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x301, _TE_STREAM::FIB, Rates(228000, 228001)); },
     TooBigText("BPSave", "[0,228000]")},
    {"AddFigPresent",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x300, _TE_STREAM::FIG, Rates(1, 1)); },
     "There allways exists a stream with this ID !"},
    {"AddPmcBPSmax",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x401, _TE_STREAM::PMC, Pmc(25, 'X', 0, 300000)); },
     TooBigText("BPSmax", "[0,228000]")},
    {"AddPmcPLen", [](auto&, IMCIConfiguration& t) { return t.AddStream(0x401, _TE_STREAM::PMC, Pmc(25, 'X', 0)); },
     "The PLen is not valid,\nuse a value in set {0,24,48,72,96} !"},
    {"AddPmcPType", [](auto&, IMCIConfiguration& t) { return t.AddStream(0x401, _TE_STREAM::PMC, Pmc(24, 'X', 0)); },
     "The PType is not valid,\nuse a value in set {U,E} !"},
    {"AddPmcPLevelSmall",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x401, _TE_STREAM::PMC, Pmc(24, 'U', 0)); },
     TooSmallText("PLevel", "[1,5]")},
    {"AddPmcPLevelBig",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x401, _TE_STREAM::PMC, Pmc(24, 'U', 6)); },
     TooBigText("PLevel", "[1,5]")},
    {"AddPmcPresent",
     [](auto&, IMCIConfiguration& t) { return t.AddStream(0x400, _TE_STREAM::PMC, Pmc(24, 'U', 5)); },
     "There allways exists a stream with this ID !"},
    {"RemoveStreamSTID", [](auto&, IMCIConfiguration& t) { return t.RemoveStream(0x1000); },
     TooBigText("STID", "[0,0xFFF]")},
    {"RemoveStreamMissing", [](auto&, IMCIConfiguration& t) { return t.RemoveStream(0x999); }, kNoStrm},
    {"ChangeStreamIdOld", [](auto&, IMCIConfiguration& t) { return t.ChangeStreamId(0x1000, 1); },
     TooBigText("STID", "[0,0xFFF]")},
    {"ChangeStreamIdNew", [](auto&, IMCIConfiguration& t) { return t.ChangeStreamId(0x100, 0x1000); },
     TooBigText("STID", "[0,0xFFF]")},
    {"ChangeStreamIdMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeStreamId(0x999, 0x998); },
     kNoStrm},
    {"ChangeStreamIdTaken", [](auto&, IMCIConfiguration& t) { return t.ChangeStreamId(0x100, 0x200); },
     "There allways exists a stream with this new ID !"},
    {"ChangeStreamIdSame", [](auto&, IMCIConfiguration& t) { return t.ChangeStreamId(0x100, 0x100); },
     "There allways exists a stream with this new ID !"},
    {"ChangeStreamSTID",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x1000, _TE_STREAM::FIG, Rates(1, 1)); },
     TooBigText("STID", "[0,0xFFF]")},
    {"ChangeStreamMissing",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x999, _TE_STREAM::SUB, Sub(9)); }, kNoStrm},
    {"ChangeSubNoChannel",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x100, _TE_STREAM::SUB, Sub(9)); },
     "There exists no channel with this ID !"},
    {"ChangeSubNotSub", [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x200, _TE_STREAM::SUB, Sub(1)); },
     "The stream is not a channel-stream !"},
    {"ChangeFigNotFig",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x300, _TE_STREAM::FIG, Rates(1, 1)); },
     "The stream is not a FIG-stream !"},
    {"ChangeFibNotFib",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x200, _TE_STREAM::FIB, Rates(1, 1)); },
     "The stream is not a FIB-stream !"},
    {"ChangePmcNotPmc",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x200, _TE_STREAM::PMC, Pmc(24, 'U', 1)); },
     "The stream is not a PMC-stream !"},
    {"ChangeFigKindBeforeRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x300, _TE_STREAM::FIG, Rates(300000, 1)); },
     "The stream is not a FIG-stream !"},
    {"ChangeFigBPSmax",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x200, _TE_STREAM::FIG, Rates(300000, 1)); },
     TooBigText("BPSmax", "[0,228000]")},
    {"ChangeFibBPSave",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x300, _TE_STREAM::FIB, Rates(1, 300000)); },
     TooBigText("BPSave", "[0,228000]")},
    {"ChangePmcPLen",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x400, _TE_STREAM::PMC, Pmc(7, 'U', 1)); },
     "The PLen is not valid,\nuse a value in set {0,24,48,72,96} !"},
    {"ChangePmcPLevel",
     [](auto&, IMCIConfiguration& t) { return t.ChangeStream(0x400, _TE_STREAM::PMC, Pmc(0, 'U', 9)); },
     TooBigText("PLevel", "[1,5]")},
    {"GetStreamSTID",
     [](auto&, IMCIConfiguration& t) {
       // 0x1000 is the first value above the 12-bit range of a STID.
       _TE_STREAM k;
       _TU_STREAM s;
       return t.GetStream(0x1000, &k, &s);
     },
     TooBigText("STID", "[0,0xFFF]")},
    {"GetStreamMissing",
     [](auto&, IMCIConfiguration& t) {
       // 0x999 is a valid STID that no prepared stream has. The rows for removing and changing a
       // stream use the same number for a missing one.
       _TE_STREAM k;
       _TU_STREAM s;
       return t.GetStream(0x999, &k, &s);
     },
     kNoStrm},
    {"FIGSTIDsRoomForAllStreams", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetFIGSTIDs, t, 1); },
     kMem},
    {"STIDsShort", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetSTIDs, t, 4); }, kMem},
    {"SUBSTIDsNoParameter", [](auto&, IMCIConfiguration& t) { return t.GetSUBSTIDs(nullptr, nullptr); },
     kParam},
    {"ReplaceSTIDsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplaceSTIDs({}, 5); }, kParam},
    {"ReplaceSTIDsCount", [](auto&, IMCIConfiguration& t) { return t.ReplaceSTIDs(Ids({1, 2, 3, 4, 5}), 4); },
     kIds},
    {"ReplaceSTIDsRange",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceSTIDs(Ids({1, 2, 0x1000, 4, 5}), 5); },
     TooBigText("STID", "[0,0xFFF]")},
    {"ReplaceSTIDsUnique", [](auto&, IMCIConfiguration& t) { return t.ReplaceSTIDs(Ids({1, 2, 3, 4, 2}), 5); },
     "The STIDs are not unique !"},

    // IMCIComponent: AddComponent
    {"AddACmpId", [](auto&, IMCIConfiguration& t) { return t.AddComponent(10000, _TE_COMPONENT::A, A(0x1000, 64)); },
     TooBigText("CmpId", "[0,9999]")},
    {"AddASTID", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::A, A(0x1000, 64)); },
     TooBigText("STID", "[0,0xFFF]")},
    {"AddAASCTy", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::A, A(0x100, 64)); },
     TooBigText("ASCTy", "[0,63]")},
    {"AddANoStreamBeforeTakenCmpId",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(1, _TE_COMPONENT::A, A(5)); }, kNoStrm},
    {"AddATaken", [](auto&, IMCIConfiguration& t) { return t.AddComponent(1, _TE_COMPONENT::A, A(0x200)); },
     "There allways exists a component with this ID !"},
    {"AddANotSub", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::A, A(0x200)); },
     "The stream is not a channel-stream !"},
    {"AddSDSCTy", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::S, S(0x100, 64)); },
     TooBigText("DSCTy", "[0,63]")},
    {"AddSExtDSCTy",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::S, S(0x100, 1, 0x500)); },
     TooBigText("ExtDSCTy", "[0,0x3FF]")},
    {"AddSNotSub", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::S, S(0x400)); },
     "The stream is not a channel-stream !"},
    {"AddPDSCTy", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::P, P(0x100, 64)); },
     TooBigText("DSCTy", "[0,63]")},
    {"AddPSCId",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::P, P(0x100, 1, 0x1000)); },
     TooBigText("SCId", "[0,0xFFF]")},
    {"AddPPA",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::P, P(0x100, 1, 1, 0x400)); },
     TooBigText("PA", "[0,0x3FF]")},
    {"AddPDG",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::P, P(0x100, 1, 1, 1, 2)); },
     TooBigText("DG", "[0,1]")},
    {"AddPPABeforeDG",
     [](auto&, IMCIConfiguration& t) {
       // PA and DG are both one above their limits, 0x400 against 0x3FF and 2 against 1. The text
       // about PA shows that it is checked first; the row before it has a valid PA and gets the
       // text about DG.
       return t.AddComponent(9, _TE_COMPONENT::P, P(0x100, 1, 1, 0x400, 2));
     },
     TooBigText("PA", "[0,0x3FF]")},
    {"AddPDGBeforeStream",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::P, P(0x999, 1, 1, 1, 0xFFFF)); },
     TooBigText("DG", "[0,1]")},
    {"AddPTaken", [](auto&, IMCIConfiguration& t) { return t.AddComponent(3, _TE_COMPONENT::P, P(0x100)); },
     "There allways exists a component with this ID !"},
    {"AddFFIDCIdBeforeDSCTy",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::F, F(0x200, 64, 64)); },
     TooBigText("FIDCId", "[0,63]")},
    {"AddFDSCTy", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::F, F(0x200, 1, 64)); },
     TooBigText("DSCTy", "[0,63]")},
    {"AddFExtDSCTy",
     [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::F, F(0x200, 1, 1, 0x400)); },
     TooBigText("ExtDSCTy", "[0,0x3FF]")},
    {"AddFOnSub", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::F, F(0x100)); },
     "The stream is not a FIG-stream or FIB-stream !"},
    {"AddFOnPmc", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::F, F(0x400)); },
     "The stream is not a FIG-stream or FIB-stream !"},
    {"AddEExtCmpId", [](auto&, IMCIConfiguration& t) { return t.AddComponent(9, _TE_COMPONENT::E, E(10000)); },
     TooBigText("ExtCmpId", "[0,9999]")},
    {"AddETaken", [](auto&, IMCIConfiguration& t) { return t.AddComponent(5, _TE_COMPONENT::E, E(1)); },
     "There allways exists a component with this ID !"},

    // IMCIComponent: the others
    {"RemoveCmpRange", [](auto&, IMCIConfiguration& t) { return t.RemoveComponent(10000); },
     TooBigText("CmpId", "[0,9999]")},
    {"RemoveCmpMissing", [](auto&, IMCIConfiguration& t) { return t.RemoveComponent(99); }, kNoCmp},
    {"ChangeCmpIdOld", [](auto&, IMCIConfiguration& t) { return t.ChangeComponentId(10000, 7); },
     TooBigText("CmpId", "[0,9999]")},
    {"ChangeCmpIdNew", [](auto&, IMCIConfiguration& t) { return t.ChangeComponentId(1, 10000); },
     TooBigText("CmpId", "[0,9999]")},
    {"ChangeCmpIdMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeComponentId(99, 98); }, kNoCmp},
    {"ChangeCmpIdSame", [](auto&, IMCIConfiguration& t) { return t.ChangeComponentId(3, 3); },
     "There exists always a component with this new ID !"},
    {"ChangeCmpIdTaken", [](auto&, IMCIConfiguration& t) { return t.ChangeComponentId(3, 4); },
     "There exists always a component with this new ID !"},
    {"ChangeARange", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::A, A(0x100, 64)); },
     TooBigText("ASCTy", "[0,63]")},
    {"ChangeAMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(99, _TE_COMPONENT::A, A(0x999)); },
     kNoCmp},
    {"ChangeANoStream", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::A, A(0x999)); },
     kNoStrm},
    {"ChangeANotSub", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::A, A(0x200)); },
     "The stream is'nt a channel-stream !"},
    {"ChangeANotAudio", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(2, _TE_COMPONENT::A, A(0x100)); },
     "The component is'nt a audio-component !"},
    {"ChangeSRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(2, _TE_COMPONENT::S, S(0x100, 1, 0x400)); },
     TooBigText("ExtDSCTy", "[0,0x3FF]")},
    {"ChangeSNotSub", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::S, S(0x200)); },
     "The stream is not a channel-stream !"},
    {"ChangeSOnAudio", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::S, S(0x100)); },
     "The component is'nt a stream-mode-component !"},
    {"ChangePRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(3, _TE_COMPONENT::P, P(0x101, 1, 1, 0x400)); },
     TooBigText("PA", "[0,0x3FF]")},
    {"ChangePDG",
     [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(3, _TE_COMPONENT::P, P(0x101, 1, 1, 1, 2)); },
     TooBigText("DG", "[0,1]")},
    {"ChangePNotSub", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(3, _TE_COMPONENT::P, P(0x300)); },
     "The stream is not a channel-stream !"},
    {"ChangePOnAudio", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::P, P(0x100)); },
     "The component is'nt a packet-mode-component !"},
    {"ChangeFRange", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(4, _TE_COMPONENT::F, F(0x200, 64)); },
     TooBigText("FIDCId", "[0,63]")},
    {"ChangeFOnSub", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(4, _TE_COMPONENT::F, F(0x100)); },
     "The stream is not a FIG-stream or FIB-stream !"},
    {"ChangeFOnAudio", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::F, F(0x300)); },
     "The component is'nt a FIDC-component !"},
    {"ChangeERange", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(5, _TE_COMPONENT::E, E(10000)); },
     TooBigText("ExtCmpId", "[0,9999]")},
    {"ChangeEMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(99, _TE_COMPONENT::E, E(1)); },
     kNoCmp},
    {"ChangeEOnAudio", [](auto&, IMCIConfiguration& t) { return t.ChangeComponent(1, _TE_COMPONENT::E, E(1)); },
     "The component is'nt a external-component !"},
    {"GetCmpRange",
     [](auto&, IMCIConfiguration& t) {
       // 10000 is the smallest number above the CmpId limit of 9999, which is a decimal limit and
       // not a power of two like the one for streams.
       _TE_COMPONENT k;
       _TU_COMPONENT c;
       return t.GetComponent(10000, &k, &c);
     },
     TooBigText("CmpId", "[0,9999]")},
    {"GetCmpMissing",
     [](auto&, IMCIConfiguration& t) {
       // 99 is in range but unused, so the refusal comes from the lookup. The other rows about a
       // missing component use 99 too.
       _TE_COMPONENT k;
       _TU_COMPONENT c;
       return t.GetComponent(99, &k, &c);
     },
     kNoCmp},
    {"CmpIdsShort", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetCmpIds, t, 5); }, kMem},
    {"AIdsShort", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetAIds, t, 1); }, kMem},
    {"FIDCIdsNoParameter", [](auto&, IMCIConfiguration& t) { return t.GetFIDCIds(nullptr, nullptr); }, kParam},
    {"ReplaceCmpIdsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplaceCmpIds({}, 6); },
     "The CmpIds are not unique !"},
    {"ReplaceCmpIdsCount",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceCmpIds(Ids({11, 12, 13, 14, 15, 16}), 5); }, kIds},
    {"ReplaceCmpIdsRange",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceCmpIds(Ids({11, 12, 10000, 14, 15, 16}), 6); },
     TooBigText("CmpId", "[0,9999]")},
    {"ReplaceCmpIdsUnique",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceCmpIds(Ids({10, 10, 13, 14, 15, 16}), 6); },
     "The CmpIds are not unique !"},
    {"ReplaceCmpIdsUniqueInLow16Bits",
     [](auto&, IMCIConfiguration& t) { return t.ReplaceCmpIds(Ids({10, 0x1000A, 13, 14, 15, 16}), 6); },
     "The CmpIds are not unique !"},
    {"ReplaceFIDCIdsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplaceFIDCIds({}, 1); },
     "The CmpIds are not unique !"},
    {"ReplaceFIDCIdsEmpty", [](auto&, IMCIConfiguration& t) { return t.ReplaceFIDCIds(Ids({1}), 0); }, kIds},
    {"ReplaceFIDCIdsRange", [](auto&, IMCIConfiguration& t) { return t.ReplaceFIDCIds(Ids({64}), 1); },
     TooBigText("FIDCId", "[0,63]")},
    {"ReplaceSCIdsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplaceSCIds({}, 1); },
     "The CmpIds are not unique !"},
    {"ReplaceSCIdsRange", [](auto&, IMCIConfiguration& t) { return t.ReplaceSCIds(Ids({0x1000}), 1); },
     TooBigText("SCId", "[0,0xFFF]")},

    // IMCIService
    {"AddServiceLocal", [](auto&, IMCIConfiguration& t) { return t.AddService(0x1234, _TE_SERVICE::PROG, Svc(2, 8)); },
     TooBigText("Local", "[0,1]")},
    {"AddServiceCAId", [](auto&, IMCIConfiguration& t) { return t.AddService(0x1234, _TE_SERVICE::DATA, Svc(1, 8)); },
     TooBigText("CAId", "[0,7]")},
    {"AddProgServiceSIdAbove16Bits",
     [](auto&, IMCIConfiguration& t) { return t.AddService(0x1C002, _TE_SERVICE::PROG, Svc(0, 0)); },
     TooBigText("SId", "[0,0xFFFF]")},
    {"AddProgServiceLocalBeforeSId",
     [](auto&, IMCIConfiguration& t) { return t.AddService(0x1C002, _TE_SERVICE::PROG, Svc(2, 0)); },
     TooBigText("Local", "[0,1]")},
    {"AddProgServiceSIdBeforePresence",
     [](auto&, IMCIConfiguration& t) { return t.AddService(0xE0000001, _TE_SERVICE::PROG, Svc(0, 0)); },
     TooBigText("SId", "[0,0xFFFF]")},
    {"AddServiceTakenByOtherKind",
     [](auto&, IMCIConfiguration& t) { return t.AddService(0xC001, _TE_SERVICE::DATA, Svc(0, 0)); },
     "There allways exists a service with this ID !"},
    {"PutSCIdS", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0x1234, 16, 10000); },
     TooBigText("SCIdS", "[0,0xF]")},
    {"PutSCIdS254", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0xC001, 254, 6); },
     TooBigText("SCIdS", "[0,0xF]")},
    {"PutCmpId", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0x1234, 255, 10000); },
     TooBigText("CmpId", "[0,9999]")},
    // The service would choose 16, one above the run 5..15.
    {"PutAssignsNoSCIdSAbove15", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0xC002, 255, 6); },
     TooBigText("SCIdS", "[0,0xF]"), [](TavrinTest& f, auto&) { return ServiceUpToSCIdS15(f, 5); }},
    // Twelve components under 4..15: the full service refuses first.
    {"PutIntoAFullServiceBeforeItsSCIdS",
     [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0xC002, 255, 6); },
     "Can't add the component to service !", [](TavrinTest& f, auto&) { return ServiceUpToSCIdS15(f, 4); }},
    {"PutNoService", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0x1234, 1, 99); }, kNoSvc},
    {"PutNoComponent", [](auto&, IMCIConfiguration& t) { return t.AddComponentToService(0xC001, 1, 99); },
     kNoCmp},
    {"RemoveServiceMissing", [](auto&, IMCIConfiguration& t) { return t.RemoveService(0x1234); }, kNoSvc},
    {"TakeSCIdS256", [](auto&, IMCIConfiguration& t) { return t.RemoveComponentFromService(0x1234, 256); },
     TooBigText("SCIdS", "[0,0xF]")},
    {"TakeNoService", [](auto&, IMCIConfiguration& t) { return t.RemoveComponentFromService(0x1234, 1); },
     kNoSvc},
    {"TakeSCIdS255", [](auto&, IMCIConfiguration& t) { return t.RemoveComponentFromService(0xC001, 255); },
     "There exists no component in this service with this SCIdS !"},
    {"TakeSCIdSUnused", [](auto&, IMCIConfiguration& t) { return t.RemoveComponentFromService(0xC001, 9); },
     "There exists no component in this service with this SCIdS !"},
    {"ChangeDataSIdMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0x1234, 0x1235); },
     kNoSvc},
    {"ChangeDataSIdOfProgServiceAbove16Bits",
     [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0xC001, 0x1C002); },
     TooBigText("SId", "[0,0xFFFF]")},
    {"ChangeDataSIdOfProgServiceRangeBeforePresence",
     [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0xC001, 0xE0000001); },
     TooBigText("SId", "[0,0xFFFF]")},
    {"ChangeDataSIdMissingBeforeRange",
     [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0x1234, 0x1C002); }, kNoSvc},
    {"ChangeDataSIdTaken", [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0xE0000001, 0xC001); },
     "There exists always a service with this new ID !"},
    {"ChangeDataSIdSame",
     [](auto&, IMCIConfiguration& t) { return t.ChangeDataServiceId(0xE0000001, 0xE0000001); },
     "There exists always a service with this new ID !"},
    {"ChangeProgSIdMissing", [](auto&, IMCIConfiguration& t) { return t.ChangeProgramServiceId(0x1234, 1); },
     kNoSvc},
    {"ChangeProgSIdSame", [](auto&, IMCIConfiguration& t) { return t.ChangeProgramServiceId(0xC001, 0xC001); },
     "There exists allways a service with this ID !"},
    {"ChangeServiceLocal",
     [](auto&, IMCIConfiguration& t) { return t.ChangeService(0xC001, _TE_SERVICE::PROG, Svc(2, 0)); },
     TooBigText("Local", "[0,1]")},
    {"ChangeServiceCAId",
     [](auto&, IMCIConfiguration& t) { return t.ChangeService(0x1234, _TE_SERVICE::PROG, Svc(0, 8)); },
     TooBigText("CAId", "[0,7]")},
    {"ChangeServiceMissing",
     [](auto&, IMCIConfiguration& t) { return t.ChangeService(0x1234, _TE_SERVICE::PROG, Svc(0, 0)); }, kNoSvc},
    {"ChangeServiceNotData",
     [](auto&, IMCIConfiguration& t) { return t.ChangeService(0xC001, _TE_SERVICE::DATA, Svc(0, 0)); },
     "This service is not a data-service !"},
    {"ChangeServiceNotProg",
     [](auto&, IMCIConfiguration& t) { return t.ChangeService(0xE0000001, _TE_SERVICE::PROG, Svc(0, 0)); },
     "This service is not a program-service !"},
    {"GetServiceMissing",
     [](auto&, IMCIConfiguration& t) {
       // 0x1234 is the ID that the service rows use for a service that does not exist. It fits
       // into 16 bits, so it would be valid for a programme service as well as for a data service
       // and cannot fail for its range.
       _TE_SERVICE k;
       _TU_SERVICE s;
       return t.GetService(0x1234, &k, &s);
     },
     kNoSvc},
    {"PSIdsShort", [](auto&, IMCIConfiguration& t) { return List(&IMCIConfiguration::GetPSIds, t, 0); }, kMem},
    {"DSIdsNoParameter", [](auto&, IMCIConfiguration& t) { return t.GetDSIds(nullptr, nullptr); }, kParam},
    {"ReplacePSIdsNoArray", [](auto&, IMCIConfiguration& t) { return t.ReplacePSIds({}, 1); }, kParam},
    {"ReplacePSIdsShort", [](auto&, IMCIConfiguration& t) { return t.ReplacePSIds(Ids({0xC002}), 0); }, kIds},
    {"ReplaceDSIdsTakenByProg", [](auto&, IMCIConfiguration& t) { return t.ReplaceDSIds(Ids({0xC001}), 1); },
     "The SIds are not unique !"},

    // IMCIFigFile
    {"AddFIGFileLong", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("ABCDEFGHIJKLMNOPQ"); }, kLongName},
    {"AddFIGFileEmpty", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile(""); }, kShortName},
    {"AddFIGFileWithBlank", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("A B"); }, kBadName},
    {"AddFIGFileWithCarriageReturn", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("FIGC\r"); },
     kBadName},
    {"AddFIGFileWithFormFeed", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("\fFIGC"); }, kBadName},
    {"AddFIGFileWithVerticalTab", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("FI\vGC"); },
     kBadName},
    {"AddFIGFileWithSemicolon", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("FIG;C"); }, kBadName},
    // The written name ends at the NUL: next to "FIGB" it would be one name twice.
    {"AddFIGFileWithNul",
     [](auto&, IMCIConfiguration& t) { return t.AddFIGFile(std::string_view("FIGB\0", 5)); }, kBadName},
    {"AddFIGFileTooLongBeforeBlank",
     [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("ABCDEFGH IJKLMNOP"); }, kLongName},
    {"AddFIGFilePresent", [](auto&, IMCIConfiguration& t) { return t.AddFIGFile("FIGA"); },
     "There allways exists a figfile reference with this Name !"},
    {"RemoveFIGFileLong", [](auto&, IMCIConfiguration& t) { return t.RemoveFIGFile("ABCDEFGHIJKLMNOPQ"); },
     kLongName},
    {"RemoveFIGFileMissing", [](auto&, IMCIConfiguration& t) { return t.RemoveFIGFile("figa"); },
     "There exists no figfile reference with this Name !"},
};

// TavrinTest is already a GoogleTest fixture, so only the parameter interface is added. Deriving
// from TestWithParam instead would bring in a second testing::Test base.
class RefusalTest : public TavrinTest, public ::testing::WithParamInterface<Refusal> {};

// Runs once for each row, on a fixture of its own, so no row sees what another one did. The order
// inside matters: build, prepare, take the state, run the operation, compare.
TEST_P(RefusalTest, MessageAndNothingChanged) {
  BuildEveryKind();
  // An empty std::function converts to false, and calling one would throw, so rows without a
  // prepare step have to skip this.
  if (GetParam().prepare) {
    // ASSERT and not EXPECT: if the preparation fails, the operation would run on a different
    // configuration, and its message would say nothing about the check that the row is meant to
    // reach.
    ASSERT_EQ(GetParam().prepare(*this, T()), S_OK);
  }
  // Taken after prepare, so that the components it added belong to the expected state. Taken
  // earlier, the comparison below would blame the refused operation for them.
  const std::string before = Dump();
  const std::string block = Block();
  // Outcome turns the call into text, "S_OK" for success and otherwise the reported message. An
  // operation that is wrongly accepted thus shows up as "S_OK" against the expected text. EXPECT
  // lets the test go on, so a wrong message does not hide a changed configuration.
  EXPECT_EQ(Outcome([&] { return GetParam().op(*this, T()); }), GetParam().message);
  // Catches an operation that reports its refusal but has already changed part of the
  // configuration, for example a Replace call that stores the first IDs before it finds the bad
  // one.
  EXPECT_EQ(Dump(), before);
  // The block is compared in addition to the dump, so a difference that shows in just one of the
  // two still fails the test.
  EXPECT_EQ(Block(), block);
}

// The generator names each test after its row, as in
// EveryOperation/RefusalTest.MessageAndNothingChanged/NameTooLong, so one refusal can be picked
// with a filter. Without it the tests would be numbered by position, and inserting a row would
// rename those after it.
INSTANTIATE_TEST_SUITE_P(EveryOperation, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the limit of twelve components from both sides: a thirteenth is refused however its SCIdS
// is chosen, while a replacement in the full service is still accepted.
TEST_F(TavrinTest, AFullServiceRefusesAThirteenthComponent) {
  // The steps build on each other: the stream needs channel 1, and the audio components further
  // down need stream 0x100.
  ASSERT_EQ(AddLong(1, 0, 2, 96), S_OK);
  ASSERT_EQ(AddSub(0x100, 1), S_OK);
  ASSERT_EQ(AddProg(0xC001), S_OK);
  // Thirteen components, 0 to 12, are created, but just the first twelve go into the service
  // below. Component 12 stays outside as the one to be refused, so that the refusal cannot come
  // from a missing component.
  for (uint16_t i = 0; i < 13; ++i) ASSERT_EQ(AddAudio(i, 0x100), S_OK);
  // 255 leaves the choice of the SCIdS to the service. That all twelve calls succeed is half of
  // the test: the limit must not take effect too early.
  for (uint16_t i = 0; i < 12; ++i) ASSERT_EQ(Put(0xC001, 255, i), S_OK);
  const std::string before = Dump();
  EXPECT_EQ(Outcome([&] { return Put(0xC001, 255, 12); }), "Can't add the component to service !");
  // The same addition with an explicit SCIdS. 12 has to be free at this point; if it were in use,
  // the call would count as a replacement and succeed, like the one under 3 below.
  EXPECT_EQ(Outcome([&] { return Put(0xC001, 12, 12); }), "Can't add the component to service !");
  // Two refusals have gone by since the dump was taken, and neither may have left component 12 in
  // the service.
  EXPECT_EQ(Dump(), before);
  // Under an SCIdS in use the new component replaces the old one.
  EXPECT_EQ(Outcome([&] { return Put(0xC001, 3, 12); }), "S_OK");
  // Starts at 0 so that the comparison with 12 fails if the call leaves the variable untouched.
  uint8_t most = 0;
  T().GetMaxServCompInServ(&most);
  // Still 12 after component 12 went in under SCIdS 3: the old component gave up its place. 13
  // would mean that it was added next to it.
  EXPECT_EQ(most, 12);
}

#ifndef VYD_MCI_OVER_BUS
// Left out when VYD_MCI_OVER_BUS is defined. Unlike the tests above, it asks the class CTavrin
// directly and does not go through T().
TEST_F(TavrinTest, EverySixInterfacesReportErrorInformation) {
  for (const char* name : {"ITavrin", "IMCISubChannel", "IMCIStream", "IMCIComponent",
                           "IMCIService", "IMCIFigFile"}) {
    // The name is added to the failure text because the loop shares one check; without it the
    // report would not tell which of the six interfaces failed.
    EXPECT_EQ(CTavrin::InterfaceSupportsErrorInfo(name), S_OK) << name;
  }
  // The counter-check: an implementation that answered S_OK to every name would pass the loop
  // above, and an unknown name exposes it.
  EXPECT_NE(CTavrin::InterfaceSupportsErrorInfo("IQuenlor"), S_OK);
}
#endif

}  // namespace
}  // namespace vyd::mci::testing
