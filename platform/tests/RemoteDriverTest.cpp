// The remote driver across processes: this test drives the dialog of drive_helper (another
// program, on the offscreen platform) through its window, as station-check drives the
// station's programs: actions by control id, reads, a message box and a modal dialog that
// a click opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/HelperProcess.h"
#include "platform/ui/DriveRequest.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
namespace {

using drive::Answer;
using drive::Drive;
using drive::Request;
using vyd::testing::HelperProcess;

class RemoteDriver : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(helper_.Line(), "ready"); }

  Answer Do(const std::string& target, const std::string& action, std::vector<std::string> args = {}) {
    return Drive(title_, Request{target, action, std::move(args)}, 10000);
  }
  // The text of a read on the dialog itself.
  std::string Read(const std::string& action, const std::string& id) {
    const Answer a = Do("self", action, {id});
    EXPECT_TRUE(a.done) << action << " " << id << ": " << a.text;
    return a.text;
  }
  // Waits (bounded) until the read gives the text: what an action started goes on in the
  // helper's event loop after the answer.
  bool ReadsAs(const std::string& target, const std::string& action, const std::vector<std::string>& args,
               const std::string& wanted, std::string* last) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      *last = Do(target, action, args).text;
      if (*last == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  const std::string title_ = "Drive Test " + std::to_string(::getpid());
  HelperProcess helper_{"drive_helper", {title_}};
};

TEST_F(RemoteDriver, ReadsTheWindowsAndControlsAProgramShows) {
  const Answer windows = Do("self", "windows");
  ASSERT_TRUE(windows.done) << windows.text;
  EXPECT_NE(windows.text.find("Drive Test\t"), std::string::npos) << windows.text;
  EXPECT_NE(windows.text.find("\tvisible\tenabled\t"), std::string::npos) << windows.text;

  const std::string controls = Read("controls", "");
  EXPECT_NE(controls.find("1001\tQLineEdit\t1\t1\t\n"), std::string::npos) << controls;
  EXPECT_NE(controls.find("1008\tQPushButton\t0\t1\tOff\n"), std::string::npos) << controls;
  EXPECT_EQ(Read("entries", "1002"), "Alpha\nBeta\nGamma\n");
  EXPECT_EQ(Read("lines", "1003"), "one\ntwo\nthree\n");
  EXPECT_EQ(Read("text", "1005"), "nothing yet");
  EXPECT_EQ(Read("state", "1008"), "disabled\tvisible\t\n");
  EXPECT_EQ(Read("state", "1006"), "enabled\tvisible\tunchecked\n");
  EXPECT_EQ(Do("self", "title").text, "Drive Test");
}

// Each action as the operator does it, and what the dialog shows after it.
TEST_F(RemoteDriver, ActionsChangeWhatTheDialogShows) {
  struct Case {
    Request action;
    Request read;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"self", "type", {"1001", "TwoRadios"}}, {"self", "text", {"1001"}}, "TwoRadios"},
      {{"self", "keys", {"1001", "X"}}, {"self", "text", {"1001"}}, "TwoRadiosX"},
      {{"self", "key", {"1001", "Backspace"}}, {"self", "text", {"1001"}}, "TwoRadios"},
      {{"self", "choosetext", {"1002", "gamma"}}, {"self", "text", {"1002"}}, "Gamma"},
      {{"self", "choose", {"1002", "1"}}, {"self", "text", {"1002"}}, "Beta"},
      {{"self", "select", {"1003", "2"}}, {"self", "text", {"1003"}}, "three"},
      {{"self", "selecttext", {"1003", "two"}}, {"self", "text", {"1003"}}, "two"},
      {{"self", "check", {"1006", "1"}}, {"self", "state", {"1006"}}, "enabled\tvisible\tchecked\n"},
      {{"self", "check", {"1006", "1"}}, {"self", "state", {"1006"}}, "enabled\tvisible\tchecked\n"},
      {{"self", "check", {"1006", "0"}}, {"self", "state", {"1006"}}, "enabled\tvisible\tunchecked\n"},
      {{"title:drive test", "type", {"1001", "by title"}}, {"self", "text", {"1001"}}, "by title"},
      {{"self", "type", {"1030/1001", "inside"}}, {"self", "text", {"1030/1001"}}, "inside"},
      {{"self", "type", {"1030/1001", "inside"}}, {"self", "text", {"1001"}}, "by title"},
      // the id of the list and of the panel's combo box: each action finds the one it fits
      {{"self", "choosetext", {"1003", "South"}}, {"self", "text", {"1030/1003"}}, "South"},
      {{"self", "selecttext", {"1003", "one"}}, {"self", "lines", {"1003"}}, "one\ntwo\nthree\n"},
      // a time typed over the picker's fields
      {{"self", "type", {"1010", "08:15:12"}}, {"self", "text", {"1010"}}, "08:15:12"},
  };
  for (const Case& c : cases) {
    const Answer a = Drive(title_, c.action);
    EXPECT_TRUE(a.done) << c.action.action << ": " << a.text;
    EXPECT_EQ(a.text, "done");
    EXPECT_EQ(Drive(title_, c.read).text, c.shown) << c.action.action;
  }
}

// What the operator could not do is refused with the reason, and nothing changes.
TEST_F(RemoteDriver, RefusalsSayWhy) {
  struct Case {
    Request request;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"self", "click", {"1008"}}, "control 1008 is disabled"},
      {{"self", "type", {"1009", "x"}}, "control 1009 is hidden"},
      {{"self", "type", {"1030/1002", "x"}}, "no control 1002 in QFrame \"Drive Test\""},
      {{"self", "click", {"4711"}}, "no control 4711 in QDialog \"Drive Test\""},
      {{"self", "click", {"x"}}, "\"x\" is no control id"},
      {{"self", "choosetext", {"1002", "Delta"}}, "combo box 1002 has no entry \"Delta\""},
      {{"self", "choose", {"1002", "7"}}, "control 1002 (QComboBox) does not take choose \"7\""},
      {{"self", "selecttext", {"1003", "four"}}, "list 1003 has no line \"four\""},
      {{"self", "type", {"1001"}}, "type needs 2 argument(s)"},
      {{"self", "type", {"1010", "8 o'clock"}}, "\"8 o'clock\" is no time of the format HH:mm:ss"},
      {{"self", "fly", {"1001"}}, "unknown action \"fly\""},
      {{"modal", "answer", {"Yes"}}, "no modal window is open"},
      {{"title:Nope", "click", {"1"}}, "no open window \"Nope\""},
      {{"elsewhere", "click", {"1"}}, "unknown target \"elsewhere\" (self, modal, popup or title:TEXT)"},
      {{"self", "answer", {"Yes"}}, "QDialog \"Drive Test\" is no message box"},
      {{"self", "lines", {"1001"}}, "control 1001 is no list"},
      {{"self", "menu", {"File/New"}}, "no menu item \"File/New\" in QDialog \"Drive Test\""},
  };
  for (const Case& c : cases) {
    const Answer a = Drive(title_, c.request);
    EXPECT_TRUE(a.delivered);
    EXPECT_FALSE(a.done) << c.request.action;
    EXPECT_EQ(a.text, c.reason);
  }
  EXPECT_EQ(Read("text", "1005"), "nothing yet");

  // a request that is no request, and a window that is not there
  const SendResult raw = SendMessageTimeout(FindWindow(title_), WM_VYD_DRIVE, 0, 0, 5000, "click");
  EXPECT_EQ(raw.result, 0);
  EXPECT_EQ(raw.text, "malformed request (lines: target, action, arguments)");
  const Answer missing = Drive("No Such Window", {"self", "title", {}});
  EXPECT_FALSE(missing.delivered);
  EXPECT_EQ(missing.text, "no window \"No Such Window\"");
  EXPECT_EQ(Drive(title_, {"self", "type", {"1001", "two\nlines"}}).text, "not sent: a line break in the request");
}

// A click that opens a message box is answered once the box runs; the box is read and
// answered like any modal window, and the program goes on with the answer.
TEST_F(RemoteDriver, AMessageBoxThatAClickOpensIsReadAndAnswered) {
  const Answer click = Do("self", "click", {"1004"});
  ASSERT_TRUE(click.done) << click.text;
  EXPECT_EQ(click.text, "running");
  const Answer box = Do("modal", "box");
  ASSERT_TRUE(box.done) << box.text;
  EXPECT_EQ(box.text, "Drive Test\nSave changes to TwoRadios?\nYes\tNo\tCancel\n");
  // the dialog under the box is still served, but the operator cannot reach it
  EXPECT_EQ(Read("text", "1005"), "nothing yet");
  EXPECT_EQ(Do("self", "click", {"1006"}).text, "the modal window \"Drive Test\" blocks QDialog \"Drive Test\"");
  EXPECT_EQ(Do("modal", "answer", {"Maybe"}).text, "the message box has no button \"Maybe\" (Yes\tNo\tCancel)");
  const Answer yes = Do("modal", "answer", {"Yes"});
  EXPECT_TRUE(yes.done) << yes.text;
  std::string shown;
  EXPECT_TRUE(ReadsAs("self", "text", {"1005"}, "answer 6", &shown)) << shown;
  // answered by the Win32 id of the button
  ASSERT_EQ(Do("self", "click", {"1004"}).text, "running");
  EXPECT_TRUE(Do("modal", "answer", {"7"}).done);
  EXPECT_TRUE(ReadsAs("self", "text", {"1005"}, "answer 7", &shown)) << shown;
  EXPECT_FALSE(Do("modal", "box").done);
}

// A modal dialog inside the click's handler: typed into and closed by OK through the
// driver, and the dialog under it shows what was typed.
TEST_F(RemoteDriver, AModalDialogInsideAClickIsDriven) {
  ASSERT_EQ(Do("self", "button", {"Details"}).text, "running");
  const Answer windows = Do("self", "windows");
  EXPECT_NE(windows.text.find("Details\tQDialog\tvisible\tenabled\tmodal\tactive\n"), std::string::npos)
      << windows.text;
  EXPECT_EQ(windows.text.find("QComboBoxPrivateContainer"), std::string::npos) << windows.text;
  EXPECT_EQ(Do("modal", "title").text, "Details");
  EXPECT_EQ(Do("self", "busy").text, "running: button Details (QDialog \"Drive Test\")\n");
  EXPECT_TRUE(Do("modal", "type", {"2001", "deep"}).done);
  EXPECT_EQ(Do("title:Details", "text", {"2001"}).text, "deep");
  EXPECT_TRUE(Do("modal", "click", {"1"}).done);
  std::string shown;
  EXPECT_TRUE(ReadsAs("self", "text", {"1005"}, "details 1 deep", &shown)) << shown;
  EXPECT_FALSE(Do("modal", "title").done);
  EXPECT_EQ(Do("self", "busy").text, "idle");
}

}  // namespace
}  // namespace vyd::platform
