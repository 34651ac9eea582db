#pragma once
// The serial-port settings dialog (dialog 130 "RS232 Parameter"): the port, the baud
// rate, the data bits, the parity and the stop bits of the download program's line. Its
// presets and what is done with its values belong to the serial interface
// (SerialInterface.cpp, EditSettings).
#include <string>

#include "download/DeviceDialogs.h"
#include "platform/ui/Dialog.h"

namespace vyd::download {

inline constexpr int IDC_RS232_PORT = 1042;
inline constexpr int IDC_RS232_BAUD = 1043;
inline constexpr int IDC_RS232_DATABITS = 1044;
inline constexpr int IDC_RS232_PARITY = 1045;
inline constexpr int IDC_RS232_STOPBITS = 1046;

class CRs232ParameterDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 130;
  explicit CRs232ParameterDlg(QWidget* parent = nullptr);

  // 7 shows as index 0, anything else as index 1; index 0 gives 7, anything else 8.
  void SetDataBits(int bits) { m_dataBitsIndex = bits == 7 ? 0 : 1; }
  int GetDataBits() const { return m_dataBitsIndex == 0 ? 7 : 8; }
  // 'E' shows as index 1, 'O' as 2, anything else 0; index 1 gives 'E', 2 'O', else 'N'.
  void SetParity(char parity) { m_parityIndex = parity == 'E' ? 1 : parity == 'O' ? 2 : 0; }
  char GetParity() const { return m_parityIndex == 1 ? 'E' : m_parityIndex == 2 ? 'O' : 'N'; }

  void SetValues(const PortSettingsValues& v);
  PortSettingsValues Values() const;

  std::string m_port;
  std::string m_baud;
  std::string m_stopBits;
  int m_dataBitsIndex = 1;
  int m_parityIndex = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

}  // namespace vyd::download
