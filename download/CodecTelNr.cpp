/*
 * Stores telephone numbers with optional names, builds the text to dial and archives each record.
 * The derived records serialize their base part first and their own fields after it, so the order
 * of the calls is the stored form and loading relies on it. A codec entry spreads its six numbers
 * over the inherited number_ and the more_ array, which Number and DialText hide behind one index.
 */
#include "download/CodecTelNr.h"

#include "common/StringUtil.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CName, 1)
IMPLEMENT_RUNTIME_CLASS(CWholeTelNr, 1)
IMPLEMENT_RUNTIME_CLASS(CCodecTelNr, 1)
IMPLEMENT_RUNTIME_CLASS(CNamedTelNr, 1)
IMPLEMENT_RUNTIME_CLASS(CNamedCodecTelNr, 1)

void CName::Serialize(CArchive& ar) {
  ar.String(first_);
  ar.String(last_);
}

std::string CName::Text(bool lastFirst) const {
  // Trimming drops the joining blank when one of the names is empty.
  if (!lastFirst) return std::string(Trim(first_ + " " + last_));
  if (first_.empty()) return last_;
  if (last_.empty()) return first_;
  return last_ + ", " + first_;
}

void CWholeTelNr::Serialize(CArchive& ar) {
  ar.String(leading_);
  ar.String(prefix_);
  ar.String(number_);
}

void CWholeTelNr::CopyFrom(const CWholeTelNr& other) {
  leading_ = other.leading_;
  prefix_ = other.prefix_;
  number_ = other.number_;
}

void CCodecTelNr::Serialize(CArchive& ar) {
  CWholeTelNr::Serialize(ar);
  for (std::string& n : more_) ar.String(n);
  ar.Byte(type_);
}

std::string& CCodecTelNr::Number(int index) {
  if (index == 0) return number_;
  if (index >= 1 && index < kNumbers) return more_[static_cast<size_t>(index - 1)];
  // Emptied on each such call, so text written through an earlier out-of-range index does not come
  // back.
  scratch_.clear();
  return scratch_;
}

const std::string& CCodecTelNr::Number(int index) const {
  // The cast works on a const entry because the only member written on this path is scratch_,
  // which is mutable.
  return const_cast<CCodecTelNr*>(this)->Number(index);
}

std::string CCodecTelNr::DialText(int index) const {
  if (index == 0) return prefix_ + number_;
  if (index < 1 || index >= kNumbers) return "";
  const std::string& n = more_[static_cast<size_t>(index - 1)];
  // Without this test an unused number would yield the prefix alone, as number 0 does.
  return n.empty() ? "" : prefix_ + n;
}

void CCodecTelNr::CopyFrom(const CCodecTelNr& other) {
  CWholeTelNr::CopyFrom(other);
  more_ = other.more_;
  type_ = other.type_;
}

void CCodecTelNr::CopyWholeFrom(const CWholeTelNr& other) {
  CWholeTelNr::CopyFrom(other);
  for (std::string& n : more_) n.clear();
  type_ = 0;
}

CNamedTelNr::CNamedTelNr(const std::string& lastName, const CWholeTelNr& number) {
  CWholeTelNr::CopyFrom(number);
  name_.SetLast(lastName);
}

void CNamedTelNr::Serialize(CArchive& ar) {
  CWholeTelNr::Serialize(ar);
  name_.Serialize(ar);
}

void CNamedTelNr::CopyFrom(const CNamedTelNr& other) {
  CWholeTelNr::CopyFrom(other);
  name_.CopyFrom(other.name_);
}

void CNamedCodecTelNr::Serialize(CArchive& ar) {
  CCodecTelNr::Serialize(ar);
  Name().Serialize(ar);
}

void CNamedCodecTelNr::CopyFrom(const CNamedCodecTelNr& other) {
  CCodecTelNr::CopyFrom(other);
  name_.CopyFrom(other.name_);
}

}  // namespace vyd::download
