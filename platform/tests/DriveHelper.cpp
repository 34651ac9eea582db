// drive_helper TITLE: a program with one dialog that other programs find by TITLE and
// drive (the remote driver of platform/ui). The dialog has an edit 1001, a combo box
// 1002, a list 1003, a check box 1006, a disabled button 1008, a static 1005 that shows
// what happened, a button 1004 that asks a Yes/No question in a message box, and a button
// 1007 that opens a modal dialog (edit 2001, OK) whose text it then shows, a hidden edit
// 1009, and a panel 1030 that holds an edit 1001 and a combo box 1003 of its own. It prints
// "ready" once the window can be found and ends when its standard input closes.
#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/WindowEndpoint.h"

namespace {

using namespace vyd::platform;

class DetailsDlg : public Dialog {
 public:
  DetailsDlg(QWidget* parent) : Dialog({2000, "Details", 160, 60}, parent) {}
  std::string m_text;

 protected:
  void CreateControls(DialogBuilder& b) override {
    b.Edit(2001, 7, 7, 140, 12);
    b.PushButton(IDOK, "OK", 97, 35, 50, 14, true);
    b.PushButton(IDCANCEL, "Cancel", 40, 35, 50, 14);
  }
  void DoDataExchange(DataExchange& dx) override { DDX_Text(dx, 2001, m_text); }
};

class DriveDlg : public Dialog {
 public:
  DriveDlg() : Dialog({1000, "Drive Test", 220, 150}) {
    MapCommand(1004, [this] {
      const int answer = MessageBox("Save changes to TwoRadios?", "Drive Test", MB_YESNOCANCEL | MB_ICONQUESTION);
      SetWindowText(FindControl(this, 1005), "answer " + std::to_string(answer));
    });
    MapCommand(1007, [this] {
      DetailsDlg details(this);
      const int result = details.DoModal();
      SetWindowText(FindControl(this, 1005), "details " + std::to_string(result) + " " + details.m_text);
    });
  }

 protected:
  void CreateControls(DialogBuilder& b) override {
    b.Edit(1001, 7, 7, 100, 12);
    b.Combo(1002, 7, 25, 100, 60, CBS_DROPDOWNLIST, {"Alpha", "Beta", "Gamma"});
    auto* list = b.List(1003, 115, 7, 100, 50);
    for (const char* l : {"one", "two", "three"}) list->AddString(l);
    b.CheckBox(1006, "Loud", 7, 43, 60, 10);
    b.PushButton(1004, "Ask", 7, 60, 50, 14);
    b.PushButton(1007, "Details...", 60, 60, 50, 14);
    auto* off = b.PushButton(1008, "Off", 113, 60, 50, 14);
    off->setEnabled(false);
    b.Text("nothing yet", 7, 80, 200, 10, SS_LEFT, 1005);
    b.PushButton(IDOK, "OK", 163, 130, 50, 14, true);
    b.Edit(1009, 7, 95, 60, 12)->hide();
    // a time picker, as the scheduler's start time
    auto* picker = new QDateTimeEdit;
    picker->setDisplayFormat("HH:mm:ss");
    picker->setTime(QTime(8, 0, 0));
    b.Control(picker, 1010, 7, 112, 60, 13);
    // a panel with an edit of the same id as the dialog's own (1030/1001)
    auto* panel = new QFrame;
    auto* inner = new QLineEdit(panel);
    SetControlId(inner, 1001);
    // and a combo box of the list's id
    auto* places = new ComboBox(panel);
    places->move(0, 20);
    places->AddString("North");
    places->AddString("South");
    SetControlId(places, 1003);
    b.Control(panel, 1030, 115, 95, 100, 30);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string title = argv[1];
  auto app = StartApplication(argc, argv, {ApplicationKind::Gui, "drive_helper"});
  QtMessagePump::Install();
  static QtMessageService boxes;  // real boxes, also offscreen: the driver answers them
  SetMessageService(&boxes);
  DriveDlg dialog;
  dialog.Create();
  dialog.show();
  WindowEndpoint endpoint(&dialog);
  std::string error;
  if (!endpoint.Create(title, &error)) {
    std::printf("no window: %s\n", error.c_str());
    return 1;
  }
  // the end: the test closes the standard input
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char c;
    if (::read(0, &c, 1) <= 0) QCoreApplication::exit(0);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app->exec();
}
