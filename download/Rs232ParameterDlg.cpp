/*
 * Lets the user edit the serial port settings. SetValues fills the members before the dialog runs,
 * DoDataExchange moves them between members and controls, and Values collects them afterwards.
 * Port, baud rate and stop bits travel as text, data bits and parity as positions in their lists.
 */
#include "download/Rs232ParameterDlg.h"

#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::download {

CRs232ParameterDlg::CRs232ParameterDlg(QWidget* parent)
    : Dialog({IDD, "RS232 Parameter", 150, 112}, parent) {}

void CRs232ParameterDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  b.Text("Port:", 10, 10, 45, 8);
  // Port and baud rate are editable boxes, so a value outside the list can be typed; the other
  // three accept list entries only.
  b.Combo(IDC_RS232_PORT, 60, 8, 80, 100, CBS_DROPDOWN,
          {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"});
  b.Text("Baud rate:", 10, 26, 45, 8);
  b.Combo(IDC_RS232_BAUD, 60, 24, 80, 60, CBS_DROPDOWN, {"9600", "19200", "38400"});
  b.Text("Data bits:", 10, 42, 45, 8);
  b.Combo(IDC_RS232_DATABITS, 60, 40, 80, 40, CBS_DROPDOWNLIST, {"7", "8"});
  b.Text("Parity:", 10, 58, 45, 8);
  // The order of the entries matters, because the position is what is exchanged: 0 is None, 1
  // Even, 2 Odd. The data bits list works alike, with 0 for 7 and 1 for 8.
  b.Combo(IDC_RS232_PARITY, 60, 56, 80, 50, CBS_DROPDOWNLIST, {"None", "Even", "Odd"});
  b.Text("Stop bits:", 10, 74, 45, 8);
  b.Combo(IDC_RS232_STOPBITS, 60, 72, 80, 50, CBS_DROPDOWNLIST, {"1", "1.5", "2"});
  b.PushButton(platform::IDOK, "OK", 22, 92, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 78, 92, 50, 14);
}

void CRs232ParameterDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBStringExact(dx, IDC_RS232_PORT, m_port);
  platform::DDX_CBStringExact(dx, IDC_RS232_BAUD, m_baud);
  platform::DDX_CBIndex(dx, IDC_RS232_DATABITS, m_dataBitsIndex);
  platform::DDX_CBIndex(dx, IDC_RS232_PARITY, m_parityIndex);
  platform::DDX_CBStringExact(dx, IDC_RS232_STOPBITS, m_stopBits);
}

void CRs232ParameterDlg::SetValues(const PortSettingsValues& v) {
  m_port = v.port;
  m_baud = v.baud;
  // Data bits and parity pass through setters because the members hold list positions; Values uses
  // the matching getters to turn them back.
  SetDataBits(v.dataBits);
  SetParity(v.parity);
  m_stopBits = v.stopBits;
}

PortSettingsValues CRs232ParameterDlg::Values() const {
  PortSettingsValues v;
  v.port = m_port;
  v.baud = m_baud;
  v.dataBits = GetDataBits();
  v.parity = GetParity();
  v.stopBits = m_stopBits;
  return v;
}

}  // namespace vyd::download
