#pragma once
// The MCI block of a configuration: the multiplex configuration as text, line by line,
// and its byte rate (key "MCI_BPS"). It travels in the [MCI] sections of command
// envelopes, configuration files and the import file of the FIG-encoding program.
#include <cstdint>
#include <string>

#include "mainprogram/config/BaseData.h"

namespace vyd::mainprogram {

class CMCIData : public CBaseData {
 public:
  // Modes 0, 1 and 3 the block unchanged; mode 6 "MCI_BPS=%d\n" when the rate is set.
  std::string Format(int mode) const;
  // Modes 0 and 1 append one line of the block; mode 6 reads one key line. FALSE only for
  // an "MCI_BPS" line whose value is no number.
  bool Fill(const std::string& line, int mode);
  bool IsEmpty() const { return m_Text.empty(); }
  std::string& GetTextRef() { return m_Text; }
  const std::string& GetTextRef() const { return m_Text; }
  int32_t GetMciBps() const { return m_MciBps; }
  void SetMciBps(int32_t bps) { m_MciBps = bps; }

 private:
  std::string m_Text;
  int32_t m_MciBps = 0;
};

}  // namespace vyd::mainprogram
