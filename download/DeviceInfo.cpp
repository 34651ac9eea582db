/*
 * Keeps the identity bytes from device replies and derives the model, the S0 capability and the
 * version texts from them.
 */
#include "download/DeviceInfo.h"

#include "common/Format.h"
#include "download/Reply.h"

namespace vyd::download {

void CDeviceInfo::Fill(const CReply& reply) {
  // A reply that ends after byte 12 updates the QIB version and the type, while the S0 version and
  // the STI flag keep their earlier values.
  if (auto b = reply.Byte(8)) qibMajor_ = *b;
  if (auto b = reply.Byte(9)) qibMinor_ = *b;
  if (auto b = reply.Byte(12)) type_ = *b;
  if (auto b = reply.Byte(13)) s0Major_ = *b;
  if (auto b = reply.Byte(14)) s0Minor_ = *b;
  if (auto b = reply.Byte(16)) sti_ = (*b & 0x01) != 0;
}

bool CDeviceInfo::HasS0Interface() const {
  if (!Known()) return false;
  if (type_ & 0x08) return true;
  if ((type_ & 0x70) == 0x50) return true;
  return !(type_ & 0x08) && !(type_ & 0x20) && ((type_ & 0x08) || (type_ & 0x10));
}

std::string CDeviceInfo::GetModelText() const {
  if (!Known()) return "?";
  if (type_ & 0x08) return "KORVA T1";
  if (type_ & 0x02) return "KORVA T2";
  if (type_ & 0x10) return "KORVA T3";
  return "KORVA T4";
}

std::string CDeviceInfo::GetQibVersionText() const {
  // The bytes print as hex digits: 0x02 and 0x15 give "2.15".
  return Format("%x.%02x%s", qibMajor_, qibMinor_, sti_ ? " (STI)" : "");
}

std::string CDeviceInfo::GetS0VersionText() const {
  return Format("%x.%02x", s0Major_, s0Minor_);
}

}  // namespace vyd::download
