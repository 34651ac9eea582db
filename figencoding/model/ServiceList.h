#pragma once
// The services of the current configuration as the FIG dialogs need them: SId, label and
// long-SId flag, filled by the document from the configuration after each import. The
// dialogs fill their service combos from it and read the operator's choice back.
//
// A 16-bit SId (long-SId flag 0) holds country id (bits 15-12) and service reference
// (11-0); a 32-bit SId (flag 1) holds ECC (31-24), country id (23-20) and service
// reference (19-0). SId texts are "%04lx" and "%08lx"; a text of exactly 4 characters
// reads back as a 16-bit SId, any other as a 32-bit one.
#include <cstdint>
#include <string>
#include <string_view>

#include "figencoding/model/ComboPort.h"
#include "figencoding/model/OwnedList.h"

namespace vyd::figencoding {

inline constexpr size_t kServiceLabelLength = 16;
inline constexpr const char* kServiceNotDefinedLine = "(Service not defined)";

class CServiceEntry {
 public:
  uint32_t GetSId() const { return m_nSId; }
  int GetLongSId() const { return m_nLongSId; }
  const std::string& GetLabel() const { return m_strLabel; }
  // Replaces the label (its first 16 characters).
  void SetLabel(std::string_view label);
  // The SId as "%08lx" (32-bit) or "%04lx" (16-bit).
  void FormatSId(std::string& text) const;
  int GetCountryId() const;
  int GetServiceReference() const;
  // Bits 31-24 of a 32-bit SId, -1 for a 16-bit SId.
  int GetEcc() const;

 private:
  friend class CServiceList;
  uint32_t m_nSId = 0;
  std::string m_strLabel;  // at most 16 characters, may be empty
  int m_nLongSId = 0;
};

class CServiceList : public COwnedList<CServiceEntry> {
 public:
  // Appends a service (an entry of the same SId is not looked for): flag 0 keeps the SId's
  // low 16 bits, 1 the whole SId, any other flag adds nothing (null); the label is cut to
  // 16 characters. Null with "Not enough memory to proceed !" on a memory shortage.
  CServiceEntry* Add(uint32_t sid, int longSId, std::string_view label);
  CServiceEntry* Find(uint32_t sid, int longSId) const;
  // The text read with "%lx" (null when it does not read), then Find.
  CServiceEntry* FindText(std::string_view text, int longSId) const;
  // "(Service not defined)", then per service its label (21 blanks when it has none),
  // "   (", its SId text and ")". The selection is left alone. 1 when the list is empty.
  int FillCombo(IComboPort& combo) const;
  // The service of the selected line, read from the text between the line's last "(" and
  // last ")"; null when nothing or the first line is selected or the text names none.
  CServiceEntry* GetSelected(const IComboPort& combo) const;
};

}  // namespace vyd::figencoding
