/*
 * Checks a configuration against a profile and repairs or changes it where it does not fit. Stream
 * texts are parsed by ReadStreamText and applied by ApplyStreamChanges, and CheckAgainstProfile
 * then gives the result code on which the automatic changes decide. All changes are made directly
 * in the caller's configuration object and are not undone on failure. Inside the checks a failed
 * call is thrown as Missing and turned into kCheckMissing by the public function, so no exception
 * of that type leaves the file.
 */
#include "core/ConfigChecks.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "common/Format.h"
#include "mci/STI_Channel.h"
#include "mci/TavrinHelpers.h"
#include "platform/component/VariantArray.h"

namespace vyd::core {

using mci::_TE_CHANNEL;
using mci::_TE_COMPONENT;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_COMPONENT;
using mci::_TU_STREAM;
using mci::IdVariant;
using platform::FAILED;
using platform::HRESULT;

namespace {

// Thrown where a call fails; the checks give 14 then.
struct Missing {};
// Lets a check be written as a plain sequence of calls, with one catch at its end instead of a
// test after each call.
void Ok(HRESULT hr) {
  if (FAILED(hr)) throw Missing{};
}

// Reads an id list through a getter that takes the number of places and may change it. The number
// is capped at 0xFFFF because the getters count in 16 bits. A result that cannot be read as ids
// gives an empty list, not an exception, which is why most callers compare the size with the
// expected count.
template <class F>
std::vector<uint32_t> Ids(F&& get, uint32_t places) {
  IdVariant v;
  uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(places, 0xFFFF));
  if (FAILED(get(&v, &n))) throw Missing{};
  auto r = mci::detail::ReadIds(v, n);
  return r ? *r : std::vector<uint32_t>{};
}

component::VariantArray AsList(const std::vector<uint32_t>& ids) {
  std::vector<int32_t> e;
  e.reserve(ids.size());
  // The list holds signed elements; ids from 0x80000000 up keep their bits and show as negative
  // numbers.
  for (uint32_t id : ids) e.push_back(static_cast<int32_t>(id));
  return component::VariantArray::List(std::move(e));
}

// Two outcomes are kept apart: a failed call throws and ends as 14, while a successful call with a
// zero answer means that the ids are not allowed.
bool Allowed(const ProfileView& p, const char* key, const std::vector<uint32_t>& ids) {
  int32_t ok = 0;
  Ok(p.limits->Check_IDs(key, AsList(ids), static_cast<uint32_t>(ids.size()), &ok));
  return ok != 0;
}

// Takes the getter as a member pointer so that every count limit is read, and its failure handled,
// in the same way.
int32_t Possible(HRESULT (profiles::IProviderIDLimits::*get)(int32_t*), const ProfileView& p) {
  int32_t v = 0;
  Ok(((*p.limits).*get)(&v));
  return v;
}

const auto& Uep() { return mci::STI_Channel::UEPTable(); }
// A level outside 0 to 4 gives the factor 0. Sizes computed from it become 0, and code that
// divides by a factor must test for 0 first.
uint32_t FactorA(unsigned level) { return level < 5 ? mci::STI_Channel::kEEPFactorA[level] : 0; }
uint32_t FactorB(unsigned level) { return level < 5 ? mci::STI_Channel::kEEPFactorB[level] : 0; }

// The long form for a rate of R kbit/s at a level: option B when R is a multiple of 32.
void LongFor(uint32_t r, uint8_t level, _TE_CHANNEL* form, _TU_CHANNEL* ch) {
  *form = _TE_CHANNEL::LONG_FORM;
  ch->L.Protection = level;
  if (r % 32 == 0) {
    ch->L.Option = 1;
    // One factor for each 32 kbit/s: 64 kbit/s takes 2 * FactorB(level) units.
    ch->L.Size = static_cast<uint16_t>(r * FactorB(level) / 32);
  } else {
    ch->L.Option = 0;
    // One factor for each 8 kbit/s: 56 kbit/s takes 7 * FactorA(level) units. The division comes
    // last, so a rate between two steps loses only the fraction of a unit.
    ch->L.Size = static_cast<uint16_t>(r * FactorA(level) / 8);
  }
}

// Needs an exact match of rate and level; no neighbouring row is offered. The callers decide what
// to do without one: go to the long form or leave the channel as it is.
std::optional<uint8_t> UepRowFor(uint32_t rate, uint8_t level) {
  for (size_t i = 0; i < Uep().size(); ++i)
    if (Uep()[i].bitRate == rate && Uep()[i].protection == level) return static_cast<uint8_t>(i);
  return std::nullopt;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<StreamLine> ReadStreamText(std::string_view text) {
  std::vector<StreamLine> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    StreamLine s;
    char name[256] = {};
    unsigned v[9] = {};
    // The count includes the name, so nine fields give 10 and eight give 9. The name ends at the
    // first blank.
    const int n = std::sscanf(line.c_str(), "%255s %x %x %x %x %x %x %x %x %x", name, &v[0], &v[1], &v[2], &v[3],
                              &v[4], &v[5], &v[6], &v[7], &v[8]);
    // Ends the whole text, not just this line: a blank or short line in the middle drops
    // everything after it, while the lines before it are still returned.
    if (n < 9) break;  // fewer than eight fields
    s.name = name;
    for (int i = 0; i < 9; ++i) s.f[i] = v[i];
    // Moves the flags to their usual place, so that callers can read f[8] for both line lengths;
    // the wanted protection form then counts as 0.
    if (n == 9) {  // eight fields: the eighth is the flags
      s.f[8] = s.f[7];
      s.f[7] = 0;
    }
    lines.push_back(s);
  }
  return lines;
}

// Gives the first problem found, in the order sub-channels, packet components, FIDC, data
// services, programme services, components of one service, capacity. For each kind with ids the
// count is tested before the ids. Capacity comes last, so kCheckCapacity also says that all counts
// and ids fit, and the callers that reduce capacity rely on that.
int CheckAgainstProfile(mci::IMCIConfiguration& c, const ProfileView& p) {
  if (!p.Complete()) return kCheckMissing;
  try {
    uint16_t n16 = 0;
    Ok(c.get_NChan(&n16));
    if (n16 > Possible(&profiles::IProviderIDLimits::get_SUB_ID_Possible, p)) return 1;
    if (!Allowed(p, "SUB", Ids([&](IdVariant* v, uint16_t* n) { return c.GetSubChIds(v, n); }, n16))) return 7;

    Ok(c.get_NPComp(&n16));
    if (n16 > Possible(&profiles::IProviderIDLimits::get_SC_ID_Possible, p)) return 4;
    auto ids = Ids([&](IdVariant* v, uint16_t* n) { return c.GetSCIds(v, n); }, n16);
    // A list shorter or longer than the count is reported as a count error, before its ids are
    // judged.
    if (ids.size() != n16) return 4;
    if (!Allowed(p, "SC", ids)) return 10;

    Ok(c.get_NFComp(&n16));
    if (n16 > Possible(&profiles::IProviderIDLimits::get_FIDC_ID_Possible, p)) return 6;
    ids = Ids([&](IdVariant* v, uint16_t* n) { return c.GetFIDCIds(v, n); }, n16);
    if (ids.size() != n16) return 6;
    if (!Allowed(p, "FIDC", ids)) return 11;

    uint32_t n32 = 0;
    Ok(c.get_NDServ(&n32));
    // The limit is signed and the count unsigned: without the floor at 0 a negative limit would
    // turn into a huge one and let every count pass. The 16-bit counts above are compared as int
    // and need no floor.
    if (n32 > static_cast<uint32_t>(std::max(0, Possible(&profiles::IProviderIDLimits::get_DS_ID_Possible, p))))
      return 2;
    ids = Ids([&](IdVariant* v, uint16_t* n) { return c.GetDSIds(v, n); }, n32);
    if (ids.size() != n32) return 2;
    if (!Allowed(p, "DS", ids)) return 8;

    Ok(c.get_NPServ(&n32));
    if (n32 > static_cast<uint32_t>(std::max(0, Possible(&profiles::IProviderIDLimits::get_PS_ID_Possible, p))))
      return 3;
    ids = Ids([&](IdVariant* v, uint16_t* n) { return c.GetPSIds(v, n); }, n32);
    if (ids.size() != n32) return 3;
    if (!Allowed(p, "PS", ids)) return 9;

    uint8_t most = 0;
    Ok(c.GetMaxServCompInServ(&most));
    if (most > Possible(&profiles::IProviderIDLimits::get_SCS_ID_Possible, p)) return 5;

    uint16_t used = 0;
    int32_t msc = 0;
    Ok(c.get_UsedCUs(&used));
    Ok(p.capacity->get_MSC(&msc));
    // A configuration that uses the MSC exactly to the full still fits.
    if (used > msc) return kCheckCapacity;
    return kCheckFits;
  } catch (const Missing&) {
    return kCheckMissing;
  }
}

// Applies each line according to its flags: 0x01 new stream id, 0x04 remove, 0x08 other protection
// form, 0x10 new sub-channel rate, 0x60 new maximum or average rate. Removal goes before the other
// changes of a line. On false the lines already handled stay applied.
bool ApplyStreamChanges(std::string_view streams, mci::IMCIConfiguration& c) {
  for (const StreamLine& s : ReadStreamText(streams)) {
    const uint32_t flags = s.f[8];
    const auto stid = static_cast<uint16_t>(s.f[0]);
    // Must come first: field 1 is the new id, and all lookups below use it.
    if ((flags & 0x01) && FAILED(c.ChangeStreamId(static_cast<uint16_t>(s.f[1]), stid))) return false;
    if (flags == 0) continue;
    _TE_STREAM kind{};
    _TU_STREAM stream{};
    // A stream that the configuration does not have is skipped and is no error.
    if (FAILED(c.GetStream(stid, &kind, &stream))) continue;
    const uint32_t type = s.f[2], sub = s.f[3];
    const bool remove = (flags & 0x04) != 0;
    const bool rates = (flags & 0x60) != 0;
    if (type == 3) {
      if (remove) {
        c.RemoveStream(stid);
      } else if (sub == 0 && rates) {
        if (kind != _TE_STREAM::PMC) return false;
        // stream still holds what GetStream returned, so the other packet-mode values are written
        // back unchanged.
        stream.PMC.BPSmax = s.f[5];
        stream.PMC.BPSave = s.f[6];
        if (FAILED(c.ChangeStream(stid, _TE_STREAM::PMC, stream))) return false;
      }
    } else if (type == 4 || type == 5) {
      if (remove) {
        c.RemoveStream(stid);
      } else if (sub <= (type == 4 ? 2u : 1u) && rates) {
        _TU_STREAM t{};
        t.FIG.BPSmax = s.f[5];
        t.FIG.BPSave = s.f[6];
        if (FAILED(c.ChangeStream(stid, type == 4 ? _TE_STREAM::FIG : _TE_STREAM::FIB, t))) return false;
      }
    } else if (type != 0) {
      if (remove) c.RemoveStream(stid);
    } else {
      if (kind != _TE_STREAM::SUB) return false;
      const uint8_t subch = stream.SUB.SubChId;
      _TE_CHANNEL form{};
      _TU_CHANNEL ch{};
      if (FAILED(c.GetSubChannel(subch, &form, &ch))) return false;
      if (remove) {
        c.RemoveSubChannel(subch);
        continue;
      }
      if (sub > 2) continue;
      // Bytes per 24 ms to kbit/s: times 8 bits, divided by 24, which is a division by 3. 576
      // bytes give 192 kbit/s.
      const uint32_t r = s.f[4] / 3;
      if (flags & 0x10) {
        if (form == _TE_CHANNEL::LONG_FORM) {
          const uint8_t level = ch.L.Protection;
          // Option 1 can be kept only at multiples of 32 kbit/s; at any other rate the channel
          // goes to option 0. A channel that already has option 0 keeps it even at a multiple of
          // 32, unlike in LongFor.
          if (ch.L.Option == 1 && r % 32 == 0) {
            ch.L.Size = static_cast<uint16_t>(r * FactorB(level) / 32);
          } else {
            ch.L.Option = 0;
            ch.L.Size = static_cast<uint16_t>(r * FactorA(level) / 8);
          }
        } else {
          // The protection level of the present row is kept for the new rate; an index outside the
          // table counts as level 0.
          const uint8_t level = ch.S.Index < Uep().size() ? Uep()[ch.S.Index].protection : 0;
          // Without a row for this rate at this level the channel changes to the long form, and
          // form changes with it, which the step for flag 0x08 below takes into account.
          if (auto row = UepRowFor(r, level)) {
            ch.S.Index = *row;
            ch.S.Size = Uep()[*row].size;
          } else {
            LongFor(r, level, &form, &ch);
          }
        }
        if (FAILED(c.ChangeSubChannel(subch, form, ch))) return false;
      }
      // Works on form and ch as the rate step left them. The size is computed from the rate in the
      // text even when 0x10 is not set, so a line with 0x08 alone must still carry the right rate.
      if ((flags & 0x08) && sub == 0) {
        bool change = false;
        if (s.f[7] != 0 && form == _TE_CHANNEL::SHORT_FORM) {
          const uint8_t level = ch.S.Index < Uep().size() ? Uep()[ch.S.Index].protection : 0;
          LongFor(r, level, &form, &ch);
          change = true;
        } else if (s.f[7] == 0 && form == _TE_CHANNEL::LONG_FORM) {
          // When no row matches, the channel stays in the long form and the line counts as
          // applied.
          if (auto row = UepRowFor(r, ch.L.Protection)) {
            form = _TE_CHANNEL::SHORT_FORM;
            ch.S.Table = 0;
            ch.S.Index = *row;
            ch.S.Size = Uep()[*row].size;
            change = true;
          }
        }
        if (change && FAILED(c.ChangeSubChannel(subch, form, ch))) return false;
      }
    }
  }
  return true;
}

namespace {
// Asks the configuration to shrink to the MSC. AutoModifyStreams reports a fit without another
// check and so insists on the result 1; AdaptToProfile checks again in its next pass and goes on
// with any result but 0.
bool ReduceFits(mci::IMCIConfiguration& c, const ProfileView& p, bool requireOne) {
  int32_t msc = 0, result = 0;
  if (FAILED(p.capacity->get_MSC(&msc))) return false;
  if (FAILED(c.Reduce_CUs(static_cast<uint16_t>(std::max(0, msc)), &result))) return false;
  return requireOne ? result == 1 : result != 0;
}
}  // namespace

// Only 0, 12, 13 and 14 come out of here: the codes 1 to 11 of the profile check are all given as
// kCheckMissing.
int AutoModifyStreams(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p,
                      const CheckSettings& settings) {
  if (!p.Complete()) return kCheckMissing;
  if (!ApplyStreamChanges(streams, c)) return kCheckStreamText;
  const int r = CheckAgainstProfile(c, p);
  if (r == kCheckFits) return kCheckFits;
  if (r == kCheckCapacity) return settings.automodifyPL && ReduceFits(c, p, true) ? kCheckFits : kCheckCapacity;
  return kCheckMissing;
}

std::string ReplaceLabelIds(std::string_view labels, const std::vector<uint32_t>& oldIds,
                            const std::vector<uint32_t>& newIds) {
  std::string out(labels);
  const size_t pairs = std::min(oldIds.size(), newIds.size());
  size_t i = 0;
  // An id takes nine characters, eight digits and the blank, so one at the very end without a
  // blank is not seen.
  while (i + 9 <= labels.size()) {
    bool field = labels[i + 8] == ' ' && (i == 0 || !IsHex(labels[i - 1]));
    for (size_t k = 0; field && k < 8; ++k) field = IsHex(labels[i + k]);
    if (!field) {
      ++i;
      continue;
    }
    const uint32_t value = static_cast<uint32_t>(std::stoul(std::string(labels.substr(i, 8)), nullptr, 16));
    // Compares with the original text while writing to out. With old ids 1, 2 and new ids 2, 3,
    // "00000001 " becomes "00000002 " and is not carried on to 3. The first matching pair wins.
    for (size_t k = 0; k < pairs; ++k)
      if (oldIds[k] == value) {
        // Eight characters replace eight, so the positions in out and labels stay the same for the
        // places that follow.
        out.replace(i, 8, Format("%8.8X", newIds[k]));
        break;
      }
    i += 9;  // each place once
  }
  return out;
}

// Repairs one problem per pass and checks again: a result of 7 replaces the sub-channel ids, a
// following 9 the programme service ids, and a following 0 ends the loop. Count errors 1 to 6 have
// no repair and are returned at once. Changes of earlier passes stay in the configuration and in
// labels even when the final result is not 0.
int AdaptToProfile(mci::IMCIConfiguration& c, const ProfileView& p, const CheckSettings& settings,
                   std::string* labels) {
  if (!p.Complete()) return kCheckMissing;
  int last = kCheckMissing;
  // A bound on the passes: each pass either ends the loop or changes the result.
  for (int pass = 0; pass < 64; ++pass) {
    const int r = CheckAgainstProfile(c, p);
    // The same result twice running means that the last repair did not help. As last starts at
    // kCheckMissing, a first result of 14 also ends here.
    if (r == last) return r;
    last = r;
    // Fetches count new ids for the key, puts them in place of the old ones and says whether that
    // worked; on false the loop ends with the current result.
    const auto replace = [&](const char* key, auto count, auto get, auto put, bool serviceIds) {
      uint32_t number = static_cast<uint32_t>(count);
      component::VariantArray fresh;
      // number goes in as the wish and is compared afterwards, so a profile that hands out fewer
      // ids than needed changes nothing.
      if (FAILED(p.profile->Get_Ids(key, &number, &fresh)) || number != count ||
          fresh.Elements().size() < count)
        return false;
      std::vector<uint32_t> oldIds;
      try {
        // Must be read before put overwrites them. Old and new ids belong together by position,
        // which ReplaceLabelIds depends on.
        oldIds = Ids(get, static_cast<uint32_t>(count));
      } catch (const Missing&) {
        return false;
      }
      std::vector<uint32_t> newIds(fresh.Elements().begin(), fresh.Elements().begin() + count);
      IdVariant v = std::vector<uint32_t>(newIds);
      if (FAILED(put(v, static_cast<uint16_t>(count)))) return false;
      // Done only once the configuration has taken the new ids, so that the labels do not run
      // ahead of it. Only service ids are replaced there, not those of sub-channels or components.
      if (serviceIds && labels && !labels->empty()) *labels = ReplaceLabelIds(*labels, oldIds, newIds);
      return true;
    };
    bool again = false;
    uint16_t n16 = 0;
    uint32_t n32 = 0;
    switch (r) {
      case 7:
        if (FAILED(c.get_NChan(&n16))) return r;
        again = replace(
            "SUB", n16, [&](IdVariant* v, uint16_t* n) { return c.GetSubChIds(v, n); },
            [&](const IdVariant& v, uint16_t n) { return c.ReplaceSubChIds(v, n); }, false);
        break;
      case 8:
        if (FAILED(c.get_NDServ(&n32))) return r;
        again = replace(
            "DS", n32, [&](IdVariant* v, uint16_t* n) { return c.GetDSIds(v, n); },
            [&](const IdVariant& v, uint16_t n) { return c.ReplaceDSIds(v, n); }, true);
        break;
      case 9:
        if (FAILED(c.get_NPServ(&n32))) return r;
        again = replace(
            "PS", n32, [&](IdVariant* v, uint16_t* n) { return c.GetPSIds(v, n); },
            [&](const IdVariant& v, uint16_t n) { return c.ReplacePSIds(v, n); }, true);
        break;
      case 10:
        if (FAILED(c.get_NPComp(&n16))) return r;
        again = replace(
            "SC", n16, [&](IdVariant* v, uint16_t* n) { return c.GetSCIds(v, n); },
            [&](const IdVariant& v, uint16_t n) { return c.ReplaceSCIds(v, n); }, false);
        break;
      case 11:
        if (FAILED(c.get_NFComp(&n16))) return r;
        again = replace(
            "FIDC", n16, [&](IdVariant* v, uint16_t* n) { return c.GetFIDCIds(v, n); },
            [&](const IdVariant& v, uint16_t n) { return c.ReplaceFIDCIds(v, n); }, false);
        break;
      case kCheckCapacity:
        again = settings.automodifyPL && ReduceFits(c, p, false);
        break;
      default:
        break;
    }
    if (!again) return r;
  }
  return last;
}

// Handles only the lines whose rate field is kDeleteStreamRate and ignores the rest. The result is
// 0 or 14; any other code of the final check, capacity included, becomes 14.
int DeleteStreams(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p) {
  if (!p.Complete()) return kCheckMissing;
  try {
    for (const StreamLine& s : ReadStreamText(streams)) {
      if (s.f[4] != kDeleteStreamRate) continue;
      const auto stid = static_cast<uint16_t>(s.f[0]);
      uint16_t count = 0;
      Ok(c.get_NComp(&count));
      // The component list is read anew for each line, because the removals for an earlier line
      // may have changed it.
      for (uint32_t id : Ids([&](IdVariant* v, uint16_t* n) { return c.GetCmpIds(v, n); }, count)) {
        _TE_COMPONENT kind{};
        _TU_COMPONENT comp{};
        // The list was taken before the removals in this loop, so a component that can no longer
        // be read is passed over and is no error.
        if (FAILED(c.GetComponent(static_cast<uint16_t>(id), &kind, &comp))) continue;
        switch (kind) {
          case _TE_COMPONENT::A:
            // Kinds A, S and P are deleted through their sub-channel; kind F below has its stream
            // and its component removed directly.
            if (comp.A.STID == stid) c.RemoveSubChannel(comp.A.SubChId);
            break;
          case _TE_COMPONENT::S:
            if (comp.S.STID == stid) c.RemoveSubChannel(comp.S.SubChId);
            break;
          case _TE_COMPONENT::P:
            if (comp.P.STID == stid) c.RemoveSubChannel(comp.P.SubChId);
            break;
          case _TE_COMPONENT::F:
            if (comp.F.STID == stid) {
              c.RemoveStream(stid);
              c.RemoveComponent(static_cast<uint16_t>(id));
            }
            break;
          default:
            break;
        }
      }
    }
  } catch (const Missing&) {
    return kCheckMissing;
  }
  return CheckAgainstProfile(c, p) == kCheckFits ? kCheckFits : kCheckMissing;
}

// Gives one line per stream with its id, its highest rate in kbit/s and whether the configuration
// has it. Each stream is reckoned as if it alone were to grow, so the rates of several lines
// cannot be used together. The configuration is only read. Missing interfaces or unreadable
// capacity figures give an empty text.
std::string ComputeMaxStreamRates(std::string_view streams, mci::IMCIConfiguration& c, const ProfileView& p,
                                  const CheckSettings& settings) {
  if (!p.Complete()) return {};
  int32_t msc = 0;
  uint16_t used = 0;
  if (FAILED(p.capacity->get_MSC(&msc)) || FAILED(c.get_UsedCUs(&used))) return {};
  const auto lines = ReadStreamText(streams);
  std::string text;
  const uint8_t dataLevel = static_cast<uint8_t>(settings.protectionLevelData & 0xFFFF);
  // A row index into the UEP table, not a level: the default of 3 gives row 2, whose protection
  // value is then used as the limit.
  const int programRow = 5 - settings.protectionLevelProgram;
  for (size_t i = 0; i < lines.size(); ++i) {
    const StreamLine& s = lines[i];
    const auto stid = static_cast<uint16_t>(s.f[0]);
    _TE_STREAM kind{};
    _TU_STREAM stream{};
    const bool found = !FAILED(c.GetStream(stid, &kind, &stream));
    uint32_t rate = 0;
    if (s.f[2] != 0) {
      // For types other than 0 no maximum is worked out: the rate of the text is returned, changed
      // to kbit/s.
      rate = s.f[4] / 3;
    } else {
      int32_t size = 0;
      bool longForm = true;
      uint8_t option = 0, level = dataLevel;
      int row = programRow;
      _TE_CHANNEL form{};
      _TU_CHANNEL ch{};
      if (found && kind == _TE_STREAM::SUB && !FAILED(c.GetSubChannel(stream.SUB.SubChId, &form, &ch))) {
        if (form == _TE_CHANNEL::LONG_FORM) {
          size = ch.L.Size;
          longForm = true;
          option = ch.L.Option;
          level = ch.L.Protection;
          if (s.f[3] == 0 && s.f[7] == 0) longForm = false;  // row 5 - program level
        } else {
          size = ch.S.Size;
          longForm = false;
          row = ch.S.Index;
          if (s.f[3] == 0 && s.f[7] != 0) {
            longForm = true;
            level = dataLevel;
            option = ch.S.Table;
          }
        }
      } else if (!found) {
        // A stream not yet present has size 0 and takes the default levels; sub-type 0 with wanted
        // form 0 means the short form.
        longForm = !(s.f[3] == 0 && s.f[7] == 0);
      }
      // The free capacity in 32 bits; below 0 no rate fits.
      const int32_t free = size - static_cast<int32_t>(used) + msc;
      // The stream's own units count as free, since it would give them up: size 84, 800 used and
      // an MSC of 864 leave 148.
      if (free > 0) {
        if (!longForm) {
          const uint8_t rowLevel = row >= 0 && row < static_cast<int>(Uep().size()) ? Uep()[row].protection : 0;
          // Takes the highest rate whose row fits the free units with a protection value no
          // greater than the chosen one; if none fits, the rate stays 0.
          for (const auto& e : Uep())
            if (e.size <= free && e.protection <= rowLevel && e.bitRate > rate) rate = e.bitRate;
        } else if (option == 0) {
          // Only whole steps count: 148 free units at a factor of 12 hold 12 steps, so 96 kbit/s.
          // The test keeps a level without a factor from dividing by 0.
          rate = FactorA(level) ? 8 * (static_cast<uint32_t>(free) / FactorA(level)) : 0;
        } else {
          rate = FactorB(level) ? 32 * (static_cast<uint32_t>(free) / FactorB(level)) : 0;
        }
      }
    }
    // Line feeds stand between the lines only; the last line has none.
    text += Format(i + 1 < lines.size() ? "%.4X %.4X %.1X\n" : "%.4X %.4X %.1X", stid, rate, found ? 1 : 0);
  }
  return text;
}

// DELSTREAM gives STRM whatever b is. In the other modes 12 gives CPTY, and 13 gives STRM except
// in mode SPP, where it falls back to "AMODIFY SPP_" like all remaining results.
std::string AutoModifyCause(std::string_view mode, int b) {
  std::string cause = "SPP_";
  if (mode == "DELSTREAM")
    cause = "STRM";
  else if (b == kCheckCapacity)
    cause = "CPTY";
  else if (b == kCheckStreamText && mode != "SPP")
    cause = "STRM";
  return "AMODIFY " + cause;
}

}  // namespace vyd::core
