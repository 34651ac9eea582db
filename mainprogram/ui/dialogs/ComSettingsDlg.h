#pragma once
// The COM port dialogs: how the main program reaches the KORVA devices.
//
// Dialog 164 "COM Settings": the serial port of device 1 (9000, COM1 to COM20), its baud
// rate (9001: "19200", "38400"), "Redundancy Mode" (1372) with the port of device 2
// (9002) and its baud rate (9003), which always follows device 1's and stays disabled.
// The redundancy box starts cleared every time the dialog opens; GetComPort2 reports the
// second port only while it is ticked. Cancel is enabled only when the caller allows it.
//
// Dialog 244 "COM Port Settings": the baud rate (1389: 9600, 19200, 38400) and parity
// (1390: "None" 'N', "Even" 'E', "Odd" 'O') under which a device that does not answer at
// the standard setting is addressed once; it always opens with "9600" and "Odd".
#include <QGroupBox>

#include <array>

#include "platform/ui/Dialog.h"

class QLabel;

namespace vyd::mainprogram {

class CValueComboBox;

inline constexpr int IDD_COM_SETTINGS = 164;
inline constexpr int IDD_COM_PORT_SETTINGS = 244;
inline constexpr int IDC_COM_PORT1 = 9000;
inline constexpr int IDC_COM_BAUD1 = 9001;
inline constexpr int IDC_COM_PORT2 = 9002;
inline constexpr int IDC_COM_BAUD2 = 9003;
inline constexpr int IDC_COM_REDUNDANCY = 1372;
inline constexpr int IDC_PORT_BAUD = 1389;
inline constexpr int IDC_PORT_PARITY = 1390;

class CComSettingsDlg : public platform::Dialog {
 public:
  explicit CComSettingsDlg(QWidget* parent = nullptr);
  ~CComSettingsDlg() override;

  void SetBaudRate(int rate);
  int GetBaudRate() const;
  void SetComPort(int n);
  int GetComPort() const { return m_nPort1 + 1; }
  void SetComPort2(int n);
  int GetComPort2() const;

  int m_bAllowCancel = 0;
  int m_nBaud1 = 1;
  int m_nPort1 = 1;
  int m_nBaud2 = -1;
  int m_bRedundancy = 0;
  int m_nPort2 = -1;
  int m_nPorts = 20;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void EnableDevice2();
  void OnBaud1Changed();

  std::array<QGroupBox*, 3> m_device2Groups{};
  QLabel* m_baud2Label = nullptr;
};

class CComPortSettingsDlg : public platform::Dialog {
 public:
  explicit CComPortSettingsDlg(QWidget* parent = nullptr);
  ~CComPortSettingsDlg() override;

  char m_cParity = 'O';
  int m_nBaudRate = 9600;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
};

}  // namespace vyd::mainprogram
