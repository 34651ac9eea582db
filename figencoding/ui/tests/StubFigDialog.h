#pragma once
// A FIG dialog for the frame's tests: one edit (1000) that the coding takes as the FIG's
// payload, a combo (1001) that server mode allows, a second edit (1002), OK and Cancel.
// Its EncodeFig refuses the text "bad" (with a message) and otherwise stores a FIG of its
// key in the document's library; DecodeFig puts the stored FIG's text into the edit.
#include <string>

#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding::testing {

inline constexpr const char* kStubRefusal = "Stub: value refused";

class CStubFigDialog : public CFigDialog {
 public:
  CStubFigDialog(CNeloView* view, int key)
      : CFigDialog(view, key, platform::DialogTemplate{FindFigDialogEntry(key)->templateId,
                                                       "Nelo: Stub FIG [" + std::to_string(key / 100) + "/" +
                                                           std::to_string(key % 100) + "]",
                                                       186, 70}) {}

  void ResetFields() override {
    CFigDialog::ResetFields();
    m_strValue.clear();
    ++resets;
  }
  CFigList* EncodeFig() override {
    ++encodes;
    if (m_strValue == "bad") {
      platform::AfxMessageBox(kStubRefusal);
      return nullptr;
    }
    INeloDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc) return nullptr;
    INeloCodingContext& context = doc->CodingContext();
    CFigLibrary* library = GetKey() < 100 || GetKey() == 102 ? context.GetServiceLibrary() : context.GetEnsembleLibrary();
    CFigList* list = library->FindList(GetKey());
    if (!list) list = context.GetServiceLibrary()->FindList(GetKey());
    if (!list) list = context.GetEnsembleLibrary()->FindList(GetKey());
    // a key without a list of its own (FIG 0/10) codes into the list of FIG 0/17
    if (!list) list = context.GetServiceLibrary()->FindList(17);
    if (!list) return nullptr;
    auto* item = new CFigItem();
    item->SetText(m_strValue.c_str());
    list->AddItem(item);
    return list;
  }
  int DecodeFig() override {
    m_strValue = m_pItem ? m_pItem->Text() : "";
    return 0;
  }

  std::string m_strValue;
  int encodes = 0;
  int resets = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override {
    b.Text("Value:", 7, 9, 30, 8);
    b.Edit(1000, 40, 7, 139, 12);
    b.Combo(1001, 40, 24, 139, 60, platform::CBS_DROPDOWNLIST, {"first", "second"});
    b.Edit(1002, 40, 41, 139, 12);
    OkButton(b, "OK", 75, 54, 50, 14);
    b.PushButton(platform::IDCANCEL, "Cancel", 129, 54, 50, 14);
  }
  void DoDataExchange(platform::DataExchange& dx) override { platform::DDX_Text(dx, 1000, m_strValue); }
  std::vector<QWidget*> ServerModeAllowed() override { return {GetDlgItem(1001)}; }
};

}  // namespace vyd::figencoding::testing
