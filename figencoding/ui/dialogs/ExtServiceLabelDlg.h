#pragma once
// The show-only dialogs of stored extended service labels: FIG 2/1, dialog 191 "Nelo:
// Extended Programme Service Label [2/1]" (key 201, close message 1050, a 16-bit SId), and
// FIG 2/5, dialog 192 "Nelo: Data Service Label [2/5]" (key 205, close message 1054, a
// 32-bit SId with its ECC). Each shows the service and one segment of the label; OK is
// disabled where it would code (it closes the window in the other modes) and the segment
// fields are read-only, so nothing is coded from them.
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

inline constexpr const char* kDataServiceNotHandled = kDataServiceNotHandledText;
inline constexpr const char* kAudioServiceNotHandled = kAudioServiceNotHandledText;

// What both dialogs share: the members of the record shown, their reset, the decoding
// into them, and the opening steps on a selector the dialog builds from its controls.
class CExtServiceLabelDlgBase : public CFigDialog {
 public:
  void ResetFields() override;
  CFigList* EncodeFig() override { return nullptr; }

  int m_bOtherEnsemble = 0;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  int m_nSegmentIndex = 0;
  int m_nSegmentCount = 0;
  bool m_bUcs2 = false;
  std::string m_strSegmentHex;
  ServiceSelector m_serviceSelector;
  std::string m_strServiceRef;

 protected:
  // longSId: 0 for the 16-bit SIds of FIG 2/1, 1 for the 32-bit ones of FIG 2/5.
  CExtServiceLabelDlgBase(CNeloView* view, int key, platform::DialogTemplate t, int longSId);

  // The ids of a template's controls (ecc 0: none).
  struct Controls {
    int otherEnsemble;
    int service;
    int country;
    int reference;
    int ecc;
  };

  // The decoded record into the members.
  void TakeRecord(const CExtServiceLabelValues& v);
  // The opening steps: the selector of the controls (the ECC's text in eccText), the
  // label's service (LabelDialogSupport.h), with putMembersFirst the members into the
  // controls, the OE check, the segment fields, and OK disabled where it would code.
  void ShowRecord(const Controls& controls, std::string* eccText, bool putMembersFirst);

 private:
  int m_nLongSId;
  CDialogPorts m_ports;
};

class CExtServiceLabelDlg : public CExtServiceLabelDlgBase {
 public:
  explicit CExtServiceLabelDlg(CNeloView* view);
  ~CExtServiceLabelDlg() override;

  int DecodeFig() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
};

class CExtDataServiceLabelDlg : public CExtServiceLabelDlgBase {
 public:
  explicit CExtDataServiceLabelDlg(CNeloView* view);
  ~CExtDataServiceLabelDlg() override;

  int DecodeFig() override;

  std::string m_strEcc;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
};

}  // namespace vyd::figencoding
