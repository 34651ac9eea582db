/*
 * Checks message boxes without showing any: which buttons a type means, how text arguments are
 * filled in, and which service answers a call. MessageBox and AfxMessageBox go to the current
 * service. A ScriptedMessageService takes that place while it exists, hands out prepared answers
 * and records the boxes; otherwise, here, the logging service answers with the default button. The
 * application title and the AfxMessageBox handler are shared by the whole program, so tests set
 * them before relying on them.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/LoggingMessageService.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::platform {
namespace {

TEST(MessageService, ButtonsAndTheirDefaults) {
  // closeAnswer is the result of closing the box without a button: Cancel where there is one, OK
  // for a box with OK alone, and 0 where neither exists. A default button beyond the last one
  // falls back to the first.
  struct Case {
    uint32_t type;
    std::vector<int> buttons;
    int defaultButton;
    int closeAnswer;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OK | MB_ICONERROR | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_RETRYCANCEL | MB_ICONWARNING, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonsOf(c.type), c.buttons) << c.type;
    EXPECT_EQ(DefaultButtonOf(c.type), c.defaultButton) << c.type;
    EXPECT_EQ(CloseAnswerOf(c.type), c.closeAnswer) << c.type;
  }
}

TEST(MessageService, ArgumentsTakeThePlaceOfTheirNumbers) {
  // Numbers count from 1 and may repeat or change order. A number without an argument, and a
  // percent sign without a number, stay as they are.
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> args;
    const char* result;
  } cases[] = {
      {"It is not possible to load %1 !", {"Kelvra.dll"}, "It is not possible to load Kelvra.dll !"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1%1", {"x"}, "xx"},
      {"100% of %1, %d and %%", {"it"}, "100% of it, %d and %%"},
      {"no %3 here", {"a"}, "no %3 here"},
      {"ends with %", {"a"}, "ends with %"},
      {"%0 stays", {"a"}, "%0 stays"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatString(c.text, c.args), c.result) << c.text;
}

TEST(MessageService, TheScriptedServiceAnswersAndRecords) {
  SetApplicationTitle("Mavrok");
  {
    ScriptedMessageService boxes;
    // Answers are used up in order. The third box finds none left, so it gets its default button,
    // the second one (No), and counts as unanswered.
    boxes.Answer({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBox("Save changes?", "Configuration", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(AfxMessageBox("Really?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Unscripted", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(boxes.Unanswered(), 1u);
    EXPECT_EQ(boxes.AnswersLeft(), 0u);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Save changes?", "Really?", "Unscripted"}));
    auto shown = boxes.Shown();
    EXPECT_EQ(shown[0].caption, "Configuration");
    // AfxMessageBox takes no caption and uses the application title.
    EXPECT_EQ(shown[1].caption, "Mavrok");
    EXPECT_EQ(shown[2].type, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(&CurrentMessageService(), &boxes);
  }
  // The end of the block removed the scripted service, and the logging one is current again.
  EXPECT_NE(dynamic_cast<LoggingMessageService*>(&CurrentMessageService()), nullptr);
}

TEST(MessageService, TheProgramsOwnHandlingOfAfxMessageBox) {
  SetApplicationTitle("Plain");
  ScriptedMessageService boxes;
  std::vector<std::string> seen;
  SetAfxMessageBoxHandler([&](std::string_view text, uint32_t type, uint32_t helpId) {
    seen.push_back(std::string(text) + "/" + std::to_string(type) + "/" + std::to_string(helpId));
    // Calling MessageBox does not lead back into this handler, which stands only in front of
    // AfxMessageBox.
    return MessageBox(text, "Own", type | MB_ICONWARNING);
  });
  boxes.Answer(IDNO);
  EXPECT_EQ(AfxMessageBox("Go on?", MB_YESNO, 17), IDNO);
  // An empty handler restores the usual way. The single entry in seen proves that the next call
  // went past the old one.
  SetAfxMessageBoxHandler({});
  EXPECT_EQ(AfxMessageBox("Plain again"), IDOK);
  // MB_YESNO has the value 4; the warning icon is added only afterwards, for the box itself.
  EXPECT_EQ(seen, (std::vector<std::string>{"Go on?/4/17"}));
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Own");
  EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(boxes.Shown()[1].caption, "Plain");
}

TEST(MessageService, WithoutADisplayBoxesGoToTheLog) {
  std::mutex m;
  std::vector<std::pair<LogLevel, std::string>> lines;
  SetLogSink([&](LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.emplace_back(level, line);
  });
  EXPECT_EQ(MessageBox("Cannot initialize Kelvra.dll !", "Mavrok", MB_OK | MB_ICONERROR), IDOK);
  // Nobody can answer, so the second button, made the default, is the result.
  EXPECT_EQ(MessageBox("Retry?", "KORVA", MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING), IDCANCEL);
  EXPECT_EQ(MessageBox("Done", "KORVA"), IDOK);
  SetLogSink(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  // The icon chooses the level: error, warning, and Info for a box without an icon.
  EXPECT_EQ(lines[0].first, LogLevel::Error);
  EXPECT_EQ(lines[0].second, "message box \"Mavrok\": Cannot initialize Kelvra.dll ! [OK] -> OK");
  EXPECT_EQ(lines[1].first, LogLevel::Warning);
  EXPECT_EQ(lines[1].second, "message box \"KORVA\": Retry? [Retry/Cancel] -> Cancel");
  EXPECT_EQ(lines[2].first, LogLevel::Info);
}

}  // namespace
}  // namespace vyd::platform
