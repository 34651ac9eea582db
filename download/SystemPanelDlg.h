#pragma once
// The System Panel (dialog 165, modeless): a terminal to the device's console. The
// technician types a line into the input edit (1017) and sends it with "Senden"; the
// device's text answers appear in the output edit (1020), which is the device's text
// sink. Four local words show or reset the link's telegram statistics instead of going
// to the device: "outtgcount", "delbuffers", "reseterrorcounter", "showerrorcounter"
// (in any case). "Schließen" and the close box only hide the panel.
#include <string>

#include "platform/ui/Dialog.h"

class QLineEdit;

namespace vyd::download {

class CKorva;
class CQtOutputEdit;

inline constexpr int IDC_PANEL_INPUT = 1017;
inline constexpr int IDC_PANEL_OUTPUT = 1020;

class CSystemPanelDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 165;
  explicit CSystemPanelDlg(QWidget* parent = nullptr);
  ~CSystemPanelDlg() override;

  // Remembers the device, creates the window when it does not exist yet and makes the
  // output edit the device's text sink.
  void Attach(CKorva* device);
  // Button "Senden".
  void Send();

  CQtOutputEdit* Output() const { return m_output; }
  CQtOutputEdit* m_output = nullptr;
  QLineEdit* m_input = nullptr;
  std::string m_inputText;
  CKorva* m_device = nullptr;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnOK() override { Send(); }
  void OnCancel() override { hide(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  // Appends a local word's answer through the device's text sink.
  void Output(const std::string& text);
};

}  // namespace vyd::download
