/*
 * Holds the multiplex text and its byte rate, which are filled separately: modes 0 and 1 add to
 * the text, mode 6 sets the rate.
 */
#include "mainprogram/config/MCIData.h"

#include "common/Format.h"

namespace vyd::mainprogram {

std::string CMCIData::Format(int mode) const {
  switch (mode) {
    case 0:
    case 1:
    case 3:
      return m_Text;
    case 6:
      return m_MciBps != 0 ? vyd::Format("MCI_BPS=%d\n", m_MciBps) : std::string();
    default:
      return {};
  }
}

bool CMCIData::Fill(const std::string& line, int mode) {
  if (mode == 0 || mode == 1) {
    m_Text += line;
    // An empty line is kept as a bare line end; it is tested first because back() needs a
    // character.
    if (line.empty() || line.back() != '\n') m_Text += '\n';
    return true;
  }
  if (mode != 6) return true;
  const size_t eq = line.find('=');
  if (eq == std::string::npos || line.compare(0, eq, "MCI_BPS") != 0) return true;
  TokenReader in(line, static_cast<int>(eq + 1));
  int32_t bps = 0;
  // A value that is no number also clears a rate read earlier.
  if (!in.ReadDecimal(bps)) {
    m_MciBps = 0;
    return false;
  }
  m_MciBps = bps;
  return true;
}

}  // namespace vyd::mainprogram
