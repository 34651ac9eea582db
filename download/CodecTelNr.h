#pragma once
// Telephone-number records: the numbers over which the audio codecs dial each other,
// as the device reports them for its S0 lines (reply 80), with names. Five serializable
// classes; the program keeps them in memory only, their archive form is their
// serialized form:
//   CName             first name, last name
//   CWholeTelNr       leading part, prefix, number
//   CCodecTelNr       the CWholeTelNr part, numbers 1 to 5, a type byte
//   CNamedTelNr       the CWholeTelNr part, then a CName
//   CNamedCodecTelNr  the CCodecTelNr part, then a CName
// The number of the CWholeTelNr part is number 0 of a codec entry, so a codec entry has
// six numbers, 0 to 5, all dialled with the same prefix.
#include <array>
#include <cstdint>
#include <string>

#include "download/Object.h"

namespace vyd::download {

class CName : public CObject {
  DECLARE_RUNTIME_CLASS(CName)
 public:
  CName() = default;
  CName(std::string first, std::string last) : first_(std::move(first)), last_(std::move(last)) {}
  void Serialize(CArchive& ar) override;

  // lastFirst clear: "%s %s" of first and last name, trimmed; set: "%s, %s" of last and
  // first name, or the one that is not empty.
  std::string Text(bool lastFirst) const;
  const std::string& First() const { return first_; }
  const std::string& Last() const { return last_; }
  void SetFirst(std::string s) { first_ = std::move(s); }
  void SetLast(std::string s) { last_ = std::move(s); }
  void CopyFrom(const CName& other) { *this = other; }
  bool operator==(const CName& o) const { return first_ == o.first_ && last_ == o.last_; }

 private:
  std::string first_;
  std::string last_;
};

class CWholeTelNr : public CObject {
  DECLARE_RUNTIME_CLASS(CWholeTelNr)
 public:
  void Serialize(CArchive& ar) override;
  const std::string& Leading() const { return leading_; }
  const std::string& Prefix() const { return prefix_; }
  const std::string& Number() const { return number_; }
  void SetLeading(std::string s) { leading_ = std::move(s); }
  void SetPrefix(std::string s) { prefix_ = std::move(s); }
  void SetNumber(std::string s) { number_ = std::move(s); }
  void CopyFrom(const CWholeTelNr& other);

 protected:
  std::string leading_;  // not dialled
  std::string prefix_;
  std::string number_;
};

class CCodecTelNr : public CWholeTelNr {
  DECLARE_RUNTIME_CLASS(CCodecTelNr)
 public:
  static constexpr int kNumbers = 6;
  void Serialize(CArchive& ar) override;

  // Number 0 to 5; any other index gives the scratch string, emptied.
  std::string& Number(int index);
  const std::string& Number(int index) const;
  // The prefix and number index: for 0 the prefix alone when the number is empty; for 1
  // to 5 empty when that number is empty; empty for any other index.
  std::string DialText(int index) const;
  uint8_t Type() const { return type_; }
  void SetType(uint8_t type) { type_ = type; }

  void CopyFrom(const CCodecTelNr& other);
  // Takes only the CWholeTelNr part: numbers 1 to 5 and the type byte are emptied.
  void CopyWholeFrom(const CWholeTelNr& other);

 private:
  std::array<std::string, 5> more_;  // numbers 1 to 5
  uint8_t type_ = 0;
  mutable std::string scratch_;  // not serialized
};

class CNamedTelNr : public CWholeTelNr {
  DECLARE_RUNTIME_CLASS(CNamedTelNr)
 public:
  CNamedTelNr() = default;
  // From a last name and a number.
  CNamedTelNr(const std::string& lastName, const CWholeTelNr& number);
  void Serialize(CArchive& ar) override;
  CName& Name() { return name_; }
  const CName& Name() const { return name_; }
  void CopyFrom(const CNamedTelNr& other);

 private:
  CName name_;
};

class CNamedCodecTelNr : public CCodecTelNr {
  DECLARE_RUNTIME_CLASS(CNamedCodecTelNr)
 public:
  void Serialize(CArchive& ar) override;
  CName& Name() { return name_; }
  const CName& Name() const { return name_; }
  void CopyFrom(const CNamedCodecTelNr& other);

 private:
  CName name_;
};

}  // namespace vyd::download
