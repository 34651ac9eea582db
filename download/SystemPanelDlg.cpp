/*
 * Works as a console: a typed line is either answered from the link's own counters or sent to the
 * device as a text telegram. Attach has to come first, since without a device Send returns at once
 * and Output drops its text. Local answers go through the same text sink as the device's text, so
 * both appear in one edit.
 */
#include "download/SystemPanelDlg.h"

#include <QCloseEvent>
#include <QLineEdit>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "download/ComInterface.h"
#include "download/Korva.h"
#include "download/OutputEdit.h"
#include "download/Telegram.h"
#include "platform/ui/DataExchange.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::download {

CSystemPanelDlg::CSystemPanelDlg(QWidget* parent)
    : Dialog({IDD, "System Panel", 300, 200}, parent) {}

CSystemPanelDlg::~CSystemPanelDlg() {
  // The sink refers to this edit, so it is detached before the controls go. A sink that has since
  // been given another edit is left alone.
  if (m_device && m_device->TextSink().Edit() == m_output) m_device->TextSink().SetEdit(nullptr);
  DestroyControls();
}

void CSystemPanelDlg::CreateControls(platform::DialogBuilder& b) {
  m_output = b.Control(new CQtOutputEdit(), IDC_PANEL_OUTPUT, 7, 7, 286, 150);
  m_input = b.Edit(IDC_PANEL_INPUT, 7, 162, 286, 12);
  b.PushButton(platform::IDOK, "Senden", 7, 179, 60, 14, true);
  // The literal is split because the hex escape would otherwise swallow the following "e" as a
  // further digit.
  b.PushButton(platform::IDCANCEL, "Schlie\xDF" "en", 233, 179, 60, 14);
}

void CSystemPanelDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_PANEL_INPUT, m_inputText);
}

void CSystemPanelDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void CSystemPanelDlg::Attach(CKorva* device) {
  m_device = device;
  // m_output is null until Create has built the controls, so the window must exist before the sink
  // gets its edit.
  if (!IsWindowCreated()) {
    Create();
    hide();
  }
  if (m_device) m_device->TextSink().SetEdit(m_output);
}

void CSystemPanelDlg::Output(const std::string& text) {
  if (m_device) m_device->TextSink().Append(text);
}

void CSystemPanelDlg::Send() {
  if (!m_device) return;
  UpdateData(true);
  const std::string& text = m_inputText;
  CComInterface* port = m_device->Interface();
  // The whole line must match: "delbuffers 1" goes to the device.
  const bool local = EqualsNoCase(text, "outtgcount") || EqualsNoCase(text, "delbuffers") ||
                     EqualsNoCase(text, "reseterrorcounter") || EqualsNoCase(text, "showerrorcounter");
  if (local) {
    // Without a port a local word is dropped, not sent to the device.
    if (port) {
      if (EqualsNoCase(text, "outtgcount")) {
        Output(Format("\nout tg count %d\n", static_cast<int>(port->GetSendQueueCount())));
      } else if (EqualsNoCase(text, "delbuffers")) {
        port->FlushQueues();
        Output(Format("\nbuffers deleted\nout tg count %d\n", static_cast<int>(port->GetSendQueueCount())));
      } else if (EqualsNoCase(text, "reseterrorcounter")) {
        TelegramStatistics::Reset();
        Output("\nerror counter reseted\n");
      } else {
        Output(FormatTelegramStatistics());
      }
    }
  } else {
    CTextTelegram t;
    // A text of more than 248 characters is not built, and nothing is sent.
    if (BuildText(t, text, 0, static_cast<uint8_t>(m_device->GetSubAddress()))) m_device->SendTelegram(t, -1);
  }
  if (m_input) {
    m_input->selectAll();
    m_input->setFocus();
  }
}

}  // namespace vyd::download
