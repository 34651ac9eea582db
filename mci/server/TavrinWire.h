#pragma once
// The records and unions of the configuration object as they travel on the bus: field by
// field, the member of a union chosen by the enumeration value beside it (see
// TavrinBusInterfaces.xml). Fields that the member does not have travel as 0; a value
// outside the enumeration travels with every field 0.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mci/TavrinInterfaces.h"

namespace vyd::mci::wire {

struct Channel {
  int32_t type = 0;
  uint8_t first = 0;   // Table or Option
  uint8_t second = 0;  // Index or Protection
  uint16_t size = 0;
};

inline Channel ToWire(_TE_CHANNEL type, const _TU_CHANNEL& c) {
  Channel w;
  w.type = static_cast<int32_t>(type);
  if (type == _TE_CHANNEL::SHORT_FORM) {
    w.first = c.S.Table;
    w.second = c.S.Index;
    w.size = c.S.Size;
  } else if (type == _TE_CHANNEL::LONG_FORM) {
    w.first = c.L.Option;
    w.second = c.L.Protection;
    w.size = c.L.Size;
  }
  return w;
}

inline _TU_CHANNEL FromWire(const Channel& w) {
  _TU_CHANNEL c{};
  if (static_cast<_TE_CHANNEL>(w.type) == _TE_CHANNEL::LONG_FORM) {
    c.L = {w.first, w.second, w.size};
  } else {
    c.S = {w.first, w.second, w.size};
  }
  return c;
}

struct Stream {
  int32_t type = 0;
  uint8_t subChId = 0;
  uint32_t bpsMax = 0;
  uint32_t bpsAve = 0;
  uint8_t pLen = 0;
  uint8_t pType = 0;
  uint8_t pLevel = 0;
};

inline Stream ToWire(_TE_STREAM type, const _TU_STREAM& s) {
  Stream w;
  w.type = static_cast<int32_t>(type);
  switch (type) {
    case _TE_STREAM::SUB:
      w.subChId = s.SUB.SubChId;
      break;
    case _TE_STREAM::FIG:
      w.bpsMax = s.FIG.BPSmax;
      w.bpsAve = s.FIG.BPSave;
      break;
    case _TE_STREAM::FIB:
      w.bpsMax = s.FIB.BPSmax;
      w.bpsAve = s.FIB.BPSave;
      break;
    case _TE_STREAM::PMC:
      w.bpsMax = s.PMC.BPSmax;
      w.bpsAve = s.PMC.BPSave;
      w.pLen = s.PMC.PLen;
      w.pType = s.PMC.PType;
      w.pLevel = s.PMC.PLevel;
      break;
  }
  return w;
}

inline _TU_STREAM FromWire(const Stream& w) {
  _TU_STREAM s{};
  switch (static_cast<_TE_STREAM>(w.type)) {
    case _TE_STREAM::SUB:
      s.SUB.SubChId = w.subChId;
      break;
    case _TE_STREAM::FIG:
      s.FIG = {w.bpsMax, w.bpsAve};
      break;
    case _TE_STREAM::FIB:
      s.FIB = {w.bpsMax, w.bpsAve};
      break;
    default:
      s.PMC = {w.bpsMax, w.bpsAve, w.pLen, w.pType, w.pLevel};
      break;
  }
  return s;
}

struct Component {
  int32_t type = 0;
  uint16_t stid = 0;
  uint8_t subChId = 0;
  uint8_t scty = 0;
  uint16_t extDSCTy = 0;
  uint32_t scca = 0;
  uint16_t scid = 0;
  uint16_t pa = 0;
  uint16_t dg = 0;
  uint8_t fidcId = 0;
  uint16_t spid = 0;
  uint16_t extCmpId = 0;
};

inline Component ToWire(_TE_COMPONENT type, const _TU_COMPONENT& c) {
  Component w;
  w.type = static_cast<int32_t>(type);
  switch (type) {
    case _TE_COMPONENT::A:
      w.stid = c.A.STID;
      w.subChId = c.A.SubChId;
      w.scty = c.A.SCTy;
      w.scca = c.A.SCCA;
      break;
    case _TE_COMPONENT::S:
      w.stid = c.S.STID;
      w.subChId = c.S.SubChId;
      w.scty = c.S.SCTy;
      w.extDSCTy = c.S.ExtDSCTy;
      w.scca = c.S.SCCA;
      break;
    case _TE_COMPONENT::P:
      w.stid = c.P.STID;
      w.subChId = c.P.SubChId;
      w.scty = c.P.SCTy;
      w.extDSCTy = c.P.ExtDSCTy;
      w.scca = c.P.SCCA;
      w.scid = c.P.SCId;
      w.pa = c.P.PA;
      w.dg = c.P.DG;
      break;
    case _TE_COMPONENT::F:
      w.stid = c.F.STID;
      w.fidcId = c.F.FIDCId;
      w.scty = c.F.SCTy;
      w.extDSCTy = c.F.ExtDSCTy;
      w.scca = c.F.SCCA;
      break;
    case _TE_COMPONENT::E:
      w.spid = c.E.SPID;
      w.extCmpId = c.E.ExtCmpId;
      break;
  }
  return w;
}

inline _TU_COMPONENT FromWire(const Component& w) {
  _TU_COMPONENT c{};
  switch (static_cast<_TE_COMPONENT>(w.type)) {
    case _TE_COMPONENT::A:
      c.A = {w.stid, w.subChId, w.scty, w.scca};
      break;
    case _TE_COMPONENT::S:
      c.S = {w.stid, w.subChId, w.scty, w.extDSCTy, w.scca};
      break;
    case _TE_COMPONENT::F:
      c.F = {w.stid, w.fidcId, w.scty, w.extDSCTy, w.scca};
      break;
    case _TE_COMPONENT::E:
      c.E = {w.spid, w.extCmpId};
      break;
    default:
      c.P = {w.stid, w.subChId, w.scty, w.extDSCTy, w.scca, w.scid, w.pa, w.dg};
      break;
  }
  return c;
}

struct Service {
  int32_t type = 0;
  uint8_t local = 0;
  uint8_t caid = 0;
  uint8_t ncomp = 0;
  std::vector<uint8_t> scids = std::vector<uint8_t>(kServiceRecordEntries, 0);
  std::vector<uint16_t> cmpIds = std::vector<uint16_t>(kServiceRecordEntries, 0);
};

inline Service ToWire(_TE_SERVICE type, const _TU_SERVICE& s) {
  Service w;
  w.type = static_cast<int32_t>(type);
  if (type != _TE_SERVICE::PROG && type != _TE_SERVICE::DATA) return w;
  const _TS_PROG_SERVICE& r = s.P;  // the data record has the same layout
  w.local = r.Local;
  w.caid = r.CAId;
  w.ncomp = r.NComp;
  w.scids.assign(std::begin(r.SCIdS), std::end(r.SCIdS));
  w.cmpIds.assign(std::begin(r.CmpId), std::end(r.CmpId));
  return w;
}

// At most the record's 15 entries are taken from the arrays.
inline _TU_SERVICE FromWire(const Service& w) {
  _TU_SERVICE s{};
  _TS_PROG_SERVICE r{};
  r.Local = w.local;
  r.CAId = w.caid;
  r.NComp = w.ncomp;
  std::copy_n(w.scids.begin(), std::min(w.scids.size(), kServiceRecordEntries), r.SCIdS);
  std::copy_n(w.cmpIds.begin(), std::min(w.cmpIds.size(), kServiceRecordEntries), r.CmpId);
  if (static_cast<_TE_SERVICE>(w.type) == _TE_SERVICE::DATA) {
    s.D.Local = r.Local;
    s.D.CAId = r.CAId;
    s.D.NComp = r.NComp;
    std::copy(std::begin(r.SCIdS), std::end(r.SCIdS), s.D.SCIdS);
    std::copy(std::begin(r.CmpId), std::end(r.CmpId), s.D.CmpId);
  } else {
    s.P = r;
  }
  return s;
}

// An id list: the 32-bit ids as the bus carries them (signed), and back.
inline std::vector<int32_t> SignedIds(const IdVariant& v) {
  if (const auto* s = std::get_if<std::vector<int32_t>>(&v)) return *s;
  if (const auto* u = std::get_if<std::vector<uint32_t>>(&v)) {
    std::vector<int32_t> out(u->size());
    std::transform(u->begin(), u->end(), out.begin(), [](uint32_t x) { return static_cast<int32_t>(x); });
    return out;
  }
  return {};
}
inline std::vector<uint32_t> UnsignedIds(const IdVariant& v) {
  if (const auto* u = std::get_if<std::vector<uint32_t>>(&v)) return *u;
  if (const auto* s = std::get_if<std::vector<int32_t>>(&v)) {
    std::vector<uint32_t> out(s->size());
    std::transform(s->begin(), s->end(), out.begin(), [](int32_t x) { return static_cast<uint32_t>(x); });
    return out;
  }
  return {};
}

}  // namespace vyd::mci::wire
