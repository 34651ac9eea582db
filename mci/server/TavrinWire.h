#pragma once
// The unions and id lists of the configuration object as they travel on the bus (see
// TavrinBusInterfaces.xml). A union travels as a struct with one field per member of the
// union: the member that the enumeration value beside it names is copied, every other
// field is 0, and a value outside the enumeration travels with every field 0 and arrives
// as a union of zeros.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mci/TavrinInterfaces.h"
#include "mci/server/TavrinBusInterfaces.h"

namespace vyd::mci::wire {

inline bus::ChannelUnion ToWire(_TE_CHANNEL type, const _TU_CHANNEL& c) {
  bus::ChannelUnion w;
  switch (type) {
    case _TE_CHANNEL::SHORT_FORM:
      w.S = c.S;
      break;
    case _TE_CHANNEL::LONG_FORM:
      w.L = c.L;
      break;
  }
  return w;
}

inline _TU_CHANNEL FromWire(_TE_CHANNEL type, const bus::ChannelUnion& w) {
  _TU_CHANNEL c{};
  switch (type) {
    case _TE_CHANNEL::SHORT_FORM:
      c.S = w.S;
      break;
    case _TE_CHANNEL::LONG_FORM:
      c.L = w.L;
      break;
  }
  return c;
}

inline bus::StreamUnion ToWire(_TE_STREAM type, const _TU_STREAM& s) {
  bus::StreamUnion w;
  switch (type) {
    case _TE_STREAM::SUB:
      w.SUB = s.SUB;
      break;
    case _TE_STREAM::FIG:
      w.FIG = s.FIG;
      break;
    case _TE_STREAM::FIB:
      w.FIB = s.FIB;
      break;
    case _TE_STREAM::PMC:
      w.PMC = s.PMC;
      break;
  }
  return w;
}

inline _TU_STREAM FromWire(_TE_STREAM type, const bus::StreamUnion& w) {
  _TU_STREAM s{};
  switch (type) {
    case _TE_STREAM::SUB:
      s.SUB = w.SUB;
      break;
    case _TE_STREAM::FIG:
      s.FIG = w.FIG;
      break;
    case _TE_STREAM::FIB:
      s.FIB = w.FIB;
      break;
    case _TE_STREAM::PMC:
      s.PMC = w.PMC;
      break;
  }
  return s;
}

inline bus::ComponentUnion ToWire(_TE_COMPONENT type, const _TU_COMPONENT& c) {
  bus::ComponentUnion w;
  switch (type) {
    case _TE_COMPONENT::A:
      w.A = c.A;
      break;
    case _TE_COMPONENT::S:
      w.S = c.S;
      break;
    case _TE_COMPONENT::P:
      w.P = c.P;
      break;
    case _TE_COMPONENT::F:
      w.F = c.F;
      break;
    case _TE_COMPONENT::E:
      w.E = c.E;
      break;
  }
  return w;
}

inline _TU_COMPONENT FromWire(_TE_COMPONENT type, const bus::ComponentUnion& w) {
  _TU_COMPONENT c{};
  switch (type) {
    case _TE_COMPONENT::A:
      c.A = w.A;
      break;
    case _TE_COMPONENT::S:
      c.S = w.S;
      break;
    case _TE_COMPONENT::P:
      c.P = w.P;
      break;
    case _TE_COMPONENT::F:
      c.F = w.F;
      break;
    case _TE_COMPONENT::E:
      c.E = w.E;
      break;
  }
  return c;
}

inline bus::ServiceUnion ToWire(_TE_SERVICE type, const _TU_SERVICE& s) {
  bus::ServiceUnion w;
  switch (type) {
    case _TE_SERVICE::PROG:
      w.P = s.P;
      break;
    case _TE_SERVICE::DATA:
      w.D = s.D;
      break;
  }
  return w;
}

inline _TU_SERVICE FromWire(_TE_SERVICE type, const bus::ServiceUnion& w) {
  _TU_SERVICE s{};
  switch (type) {
    case _TE_SERVICE::PROG:
      s.P = w.P;
      break;
    case _TE_SERVICE::DATA:
      s.D = w.D;
      break;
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
