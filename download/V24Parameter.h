#pragma once
// The serial settings of an interface as one record, as they travel in archives: the
// port as a string, the baud rate as 4 bytes, then data bits, parity and stop bits as one
// byte each.
#include <cstdint>
#include <string>

#include "download/Object.h"

namespace vyd::download {

class CV24Parameter : public CObject {
  DECLARE_RUNTIME_CLASS(CV24Parameter)
 public:
  std::string port = "COM1";
  uint32_t baudRate = 19200;
  uint8_t dataBits = 8;
  uint8_t parity = 0;    // the character 'N', 'E' or 'O'
  uint8_t stopBits = 0;  // 0 one, 1 one and a half, 2 two

  void Serialize(CArchive& ar) override;
};

}  // namespace vyd::download
