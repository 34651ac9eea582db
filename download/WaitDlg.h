#pragma once
// The wait window (dialog 164): a modeless box without caption with one centred, sunken
// line of text, shown while the program waits for the device. Texts begin with line
// breaks so that the line stands in the middle of the box ("\n\n\n\nBitte Warten").
#include <string>
#include <string_view>

#include "platform/ui/Dialog.h"

class QLabel;

namespace vyd::download {

inline constexpr int IDC_WAIT_TEXT = 1197;
inline constexpr const char* kWaitDefaultText = "\n\n\n\nBitte Warten";

class CWaitDlg : public platform::Dialog {
 public:
  static constexpr int IDD = 164;
  CWaitDlg();

  // Makes the box for the parent, hidden and without text.
  void Create(QWidget* parent);
  void Show(std::string_view text);
  void Hide();
  // Destroys the window and makes it again from the resource.
  void Recreate(int resourceId, QWidget* parent);
  const std::string& Text() const { return m_text; }

  std::string m_text;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

}  // namespace vyd::download
