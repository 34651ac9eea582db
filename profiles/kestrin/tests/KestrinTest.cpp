// The profile database object in process: its start with and without its parts, the
// profiles received from the STI controller, the limits and the EGD, the names, the
// calls of IKestrin, the deferred window commands and the sheet requests, the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Files.h"
#include "common/TextFile.h"
#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"
#include "profiles/database/SppRecord.h"
#include "profiles/kestrin/tests/KestrinFixture.h"

namespace vyd::profiles::testing {
namespace {

// ----------------------------------------------------------------------- start

struct StartCase {
  const char* name;
  // The switches stand in the order tray, controller, editor; a false one means that part is not
  // given to the database at its start.
  KestrinParts parts;
  // What HasController and HasEditor must answer after the start. In the table below they equal
  // the second and third switch of parts: a missing tray changes neither.
  bool controller, editor;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class KestrinStart : public KestrinTest, public ::testing::WithParamInterface<StartCase> {};

// Whatever part cannot be made, the files are read: the database works with what it has.
TEST_P(KestrinStart, ReadsTheFilesWhateverPartIsMissing) {
  const StartCase& c = GetParam();
  // The name in the header is padded with blanks up to VALID. The table must hold it without them,
  // which is why Names() below expects plain "A".
  ASSERT_TRUE(
      WriteTextFile(folder / "Kestrin.SDB",
                    "SPP A                VALID FROM 01.02.2026 10:00:00\n{\n" + Block(100) + "\n}\n"));
  ASSERT_TRUE(WriteTextFile(folder / kEgdFileName,
                            "FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 0011;\nFIGFILE END;"));
  Lines logged;
  // The sink keeps a reference to the local vector, so it may live no longer than this test body.
  // It is set before Start because the line about the missing tray is written during the start.
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { logged.push_back(line); });
  db = Start(c.parts);
  // Taken out again before any check can leave the test early: an ASSERT that returned with the
  // sink still in place would leave it pointing at a dead vector.
  platform::SetLogSink({});

  EXPECT_EQ(Names(), "A");
  EXPECT_EQ(BlockOf(Profile("A")), Normal(Block(100)));
  std::string egd;
  ASSERT_EQ(db->Get_EGD(&egd), S_OK);
  EXPECT_EQ(egd, "FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 0011;\nFIGFILE END;");
  EXPECT_EQ(db->HasController(), c.controller);
  EXPECT_EQ(db->HasEditor(), c.editor);
  // One count for each of the three event connections. The round brackets matter: they make three
  // elements of the value 1 or 0, while braces would make a list of two numbers. The controller
  // object of the fixture exists even when it is not handed over, so its counts can be checked in
  // all cases.
  EXPECT_EQ(controller->SinkCounts(), (std::vector<size_t>(3, c.controller ? 1 : 0)));
  // no tray: one line, no message box
  const size_t trayLines = std::count_if(logged.begin(), logged.end(), [](const std::string& l) {
    return l.find(kTrayIconFailed) != std::string::npos;
  });
  // Exactly one line is expected without a tray, so a start that reported the failure twice fails
  // here as well as one that kept silent.
  EXPECT_EQ(trayLines, c.parts.tray ? 0u : 1u);
  if (c.parts.tray) {
    EXPECT_EQ(tray->icon, IDI_NO_PROFILE);
    EXPECT_EQ(tray->tip, "Profile Data Base");
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, KestrinStart,
                         ::testing::Values(StartCase{"All", {true, true, true}, true, true},
                                           StartCase{"NoTray", {false, true, true}, true, true},
                                           StartCase{"NoController", {true, false, true}, false, true},
                                           StartCase{"NoEditor", {true, true, false}, true, false},
                                           StartCase{"Nothing", {false, false, false}, false, false}),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                           // GoogleTest builds the test name from this text and accepts just
                           // letters, digits and underscores, without duplicates. New cases need
                           // names of that kind.
                           return std::string(i.param.name);
                         });

TEST_F(KestrinTest, WithoutFilesTheTableIsEmptyAndTheEgdIsTheDefault) {
  db = Start();
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(db->Egd(), kDefaultEgd);
  std::shared_ptr<component::IUnknown> object;
  // An empty table has no current profile, so the alias "CURRENT" fails like an unknown name and
  // leaves the out pointer empty.
  EXPECT_EQ(db->Get_Profile("CURRENT", "", &object), E_FAIL);
  EXPECT_FALSE(object);
  EXPECT_EQ(Current(), "");
}

// ----------------------------------------------------------------------- received profiles

TEST_F(KestrinTest, AReceivedProfileIsStoredBecomesCurrentAndIsAnnouncedAfterTheEvent) {
  db = Start();
  controller->Resourc(Block(100) + "\n");
  // the event waits for the window
  EXPECT_EQ(events->Take(), Lines{});
  // The name is the time of the fixture's clock: 14.12.2026 12:07:03 gives date and hour in one
  // piece, then minute and second, so 2026121412_07_03. Table, current name, tray and file are all
  // up to date before the window has handled a message; the event alone comes later.
  EXPECT_EQ(Names(), "2026121412_07_03");
  EXPECT_EQ(Current(), "2026121412_07_03");
  EXPECT_EQ(BlockOf(Profile("CURRENT")), Normal(Block(100)));
  EXPECT_EQ(tray->icon, IDI_PROFILE);
  EXPECT_EQ(tray->tip, "Profile Data Base [2026121412_07_03]");
  EXPECT_EQ(Sdb(), "SPP 2026121412_07_03 VALID FROM 14.12.2026 12:07:03\n{\n" + Normal(Block(100)) + "\n}\n");
  Pump();
  EXPECT_EQ(events->Take(), Lines{"ReceivedNewProfile 2026121412_07_03"});

  // the same block again: nothing new, current again, announced again
  now += 60;
  // The clock has moved to 12:08:03, so a newly stored profile would be called 2026121412_08_03.
  // The first block ended in an additional newline and this one does not, yet it counts as the
  // same profile: recognition does not rest on the raw text.
  controller->Resourc(Block(100));
  Pump();
  EXPECT_EQ(events->Take(), Lines{"ReceivedNewProfile 2026121412_07_03"});
  EXPECT_EQ(Names(), "2026121412_07_03");
  EXPECT_EQ(SdbNames(), Lines{"2026121412_07_03"});
}

TEST_F(KestrinTest, ProfilesOfOneSecondGetTheNextFreeSecondsAndNoneReplacesAnother) {
  // a profile of the sdb file already has the name of this second
  ASSERT_TRUE(WriteTextFile(folder / kSdbFileName,
                            "SPP 2026121412_07_03 VALID FROM 14.12.2026 12:07:03\n{\n" + Block(1) + "\n}\n"));
  db = Start();
  // The clock stands still in this test. 12:07:03 is taken by the file, so the first received
  // profile moves on to _07_04 and the second to _07_05. The names of AddProfile carry an "e" in
  // front, do not collide with these, and start again at _07_03.
  controller->Resourc(Block(2));
  controller->Resourc(Block(3));
  std::string added, addedAgain;
  ASSERT_EQ(db->AddProfile(Block(4), &added), S_OK);
  ASSERT_EQ(db->AddProfile(Block(5), &addedAgain), S_OK);
  Pump();

  EXPECT_EQ(Names(),
            "2026121412_07_03\n2026121412_07_04\n2026121412_07_05\ne2026121412_07_03\ne2026121412_07_04");
  EXPECT_EQ(added, "e2026121412_07_03");
  EXPECT_EQ(addedAgain, "e2026121412_07_04");
  // Every profile has a block of its own number, so a profile that had overwritten another one
  // under the same name would show up as a wrong block.
  const std::pair<const char*, int> expected[] = {{"2026121412_07_03", 1},
                                                  {"2026121412_07_04", 2},
                                                  {"2026121412_07_05", 3},
                                                  {"e2026121412_07_03", 4},
                                                  {"e2026121412_07_04", 5}};
  for (const auto& [name, msc] : expected) EXPECT_EQ(BlockOf(Profile(name)), Normal(Block(msc))) << name;
  EXPECT_EQ(SdbNames(), (Lines{"2026121412_07_03", "2026121412_07_04", "2026121412_07_05",
                               "e2026121412_07_03", "e2026121412_07_04"}));
  EXPECT_EQ(Current(), "2026121412_07_05");
  // Both events carry _07_05 although the first was caused by the profile _07_04. The name is read
  // when the window delivers the event, not when the profile arrives, so a listener is told the
  // name that is current at that moment.
  EXPECT_EQ(events->Take(),
            (Lines{"ReceivedNewProfile 2026121412_07_05", "ReceivedNewProfile 2026121412_07_05",
                   "KestrinChanged", "KestrinChanged"}));
}

TEST_F(KestrinTest, BlocksThatDoNotLoadOrLoadEmptyAreNotStored) {
  db = Start();
  for (const char* block :
       {"", "RESOURC DEF 0;\nRESOURC END;", "RESOURC DEF 2;\nCHANCAP DEF MSC 1;\nRESOURC END;", "garbage"}) {
    controller->Resourc(block);
    // Preset to a text that cannot be a result, so the check below proves that AddProfile clears
    // the name itself. Its return value does not help a caller here: it is S_OK, and the empty
    // name is the sign that nothing was stored.
    std::string name = "unset";
    EXPECT_EQ(db->AddProfile(block, &name), S_OK) << block;
    EXPECT_EQ(name, "") << block;
  }
  Pump();
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(events->Take(), Lines{});
  // The file is not even created when there was nothing to store.
  EXPECT_EQ(Sdb(), "<none>");
}

TEST_F(KestrinTest, TheProviderLimitsReachTheCurrentProfileAndEveryNewOne) {
  db = Start();
  controller->Resourc(Block(1));
  controller->Coninfo(12);
  controller->Figinfo(34);
  EXPECT_EQ(db->MciLimit(), 12);
  EXPECT_EQ(db->FigFileLimit(), 34);
  // Reads both limits of a stored profile through its IMemoryLimits interface. The pair of -1
  // stands for a failed query; the real values are unsigned 16 bit numbers, so the two cannot be
  // confused.
  const auto limits = [&](const std::string& name) {
    std::shared_ptr<IMemoryLimits> m;
    std::shared_ptr<component::IUnknown> object;
    if (db->Get_Profile(name, "com.vandrel.IMemoryLimits", &object) != S_OK) return std::make_pair(-1, -1);
    component::Query(object, &m);
    uint16_t mcis = 0, figs = 0;
    m->get_MaxMCIs(&mcis);
    m->get_MaxFIGFiles(&figs);
    return std::make_pair(int{mcis}, int{figs});
  };
  EXPECT_EQ(limits("CURRENT"), std::make_pair(12, 34));
  std::string added;
  ASSERT_EQ(db->AddProfile(Block(2), &added), S_OK);
  // The added profile is not the current one, so this shows that the limits are given to a profile
  // when it is made and not just when it is selected.
  EXPECT_EQ(limits(added), std::make_pair(12, 34));
  controller->Resourc(Block(3));
  EXPECT_EQ(limits("CURRENT"), std::make_pair(12, 34));
  // an inserted profile is taken as it comes
  ASSERT_EQ(db->InsertProfile("Ins", Block(4)), S_OK);
  EXPECT_EQ(limits("Ins"), std::make_pair(0, 0));
}

struct FigFileCase {
  const char* block;
  // Whether the block replaces the EGD and its file.
  bool taken;
};

// The EGD is the FIG file "EnsGlobFigs_All" itself, written to its file at once; FIG
// files whose names only hold that name are other files.
TEST_F(KestrinTest, OnlyTheFigFileEnsGlobFigsAllBecomesTheEgdAndItsFileAtOnce) {
  db = Start();
  const FigFileCase cases[] = {
      {"FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 0011;\nFIGFILE END;\n", true},
      {"FIGFILE DEF EnsGlobFigs_All2 1;\nFIGFILE REC 0022;\nFIGFILE END;\n", false},
      {"FIGFILE DEF MyEnsGlobFigs_All 1;\nFIGFILE REC 0033;\nFIGFILE END;\n", false},
      {"FIGFILE DEF F1 1;\nFIGFILE REC EnsGlobFigs_All;\nFIGFILE END;\n", false},
      {"  FIGFILE  DEF\tEnsGlobFigs_All 0;\nFIGFILE END;\n", true},
  };
  std::string egd = db->Egd();
  std::string file = "<none>";
  for (const FigFileCase& c : cases) {
    SCOPED_TRACE(c.block);
    // The case with the name in its REC line shows that the name is taken from the DEF line, and
    // the last case shows that blanks and tabs between the words do not matter. The accepted block
    // is kept letter by letter, leading blanks included.
    controller->Figfile(c.block);
    if (c.taken) egd = file = c.block;
    EXPECT_EQ(db->Egd(), egd);
    EXPECT_EQ(Egd(), file);
  }
  EXPECT_EQ(Egd(), cases[4].block);
}

TEST_F(KestrinTest, SetEgdReplacesTheTextAndItsFileEmptyIncluded) {
  db = Start();
  for (const std::string text : {"FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 01;\nFIGFILE END;", ""}) {
    ASSERT_EQ(db->Set_EGD(text), S_OK);
    std::string back = "unset";
    ASSERT_EQ(db->Get_EGD(&back), S_OK);
    EXPECT_EQ(back, text);
    EXPECT_EQ(Egd(), text);
  }
  // what the file holds comes back at the next start, without Exit
  db->FinalRelease();
  // The file now exists but is empty, and an empty text must come back from it. This differs from
  // a folder without the file, where the start is expected to give kDefaultEgd.
  db = Start();
  EXPECT_EQ(db->Egd(), "");
}

TEST(KestrinNames, FigFileNamesAndTimeNames) {
  // The name is the word after FIGFILE DEF; a blank, a line break or a semicolon ends it, so
  // "FIGFILE DEF F1;" gives "F1". Any other block gives an empty name.
  const std::pair<const char*, const char*> figFiles[] = {
      {"FIGFILE DEF EnsGlobFigs_All 3;", "EnsGlobFigs_All"},
      {"FIGFILE DEF F1;", "F1"},
      {" \nFIGFILE DEF\nX 1", "X"},
      {"FIGFILE REC EnsGlobFigs_All;", ""},
      {"RESOURC DEF 0;", ""},
      {"", ""},
  };
  for (const auto& [block, name] : figFiles) EXPECT_EQ(FigFileNameOf(block), name) << block;
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(ProfileTimeName(kT0), "2026121412_07_03");
  // Twelve hours after 12:07:03 is 00:07:03 of the next day, so the date part moves to 20261215
  // and the hour to 00. The prefix is put in front unchanged. The expected names hold for UTC,
  // hence the time zone set above.
  EXPECT_EQ(ProfileTimeName(kT0 + 3600 * 12, "e"), "e2026121500_07_03");
}

// ----------------------------------------------------------------------- queries

TEST_F(KestrinTest, GetProfileAnswersByNameOrForTheCurrentWithTheInterfaceAskedFor) {
  db = Start();
  controller->Resourc(Block(7));
  const auto current = Profile("CURRENT");
  ASSERT_TRUE(current);
  // An empty interface id means IUnknown, and an interface can be named by its text or by its id.
  // The name is looked up exactly: "current" is not the alias "CURRENT". A missing name gives
  // E_FAIL, while a stored profile without the interface gives E_NOINTERFACE.
  struct Case {
    const char* name;
    const char* riid;
    HRESULT hr;
  } cases[] = {
      {"CURRENT", "", S_OK},
      {"CURRENT", "IUnknown", S_OK},
      {"CURRENT", kIID_IUnknown, S_OK},
      {"CURRENT", "com.vandrel.IProviderProfile", S_OK},
      {"CURRENT", "{66786bf3-dd12-11d2-94fa-00e0291bdfe3}", S_OK},
      {"2026121412_07_03", kIID_IProviderIDLimits, S_OK},
      {"2026121412_07_03", kIID_IMemoryLimits, S_OK},
      {"2026121412_07_03", "com.vandrel.IProviderStreamLimits", S_OK},
      {"2026121412_07_03", "com.vandrel.IKestrin", platform::E_NOINTERFACE},
      {"current", "", E_FAIL},
      {"", "", E_FAIL},
      {"Unknown", kIID_IProviderProfile, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.riid);
    // Filled beforehand with a real object, so the failing cases prove that Get_Profile empties
    // the pointer and does not merely leave it alone.
    std::shared_ptr<component::IUnknown> object = current;
    EXPECT_EQ(db->Get_Profile(c.name, c.riid, &object), c.hr);
    if (c.hr == S_OK) {
      EXPECT_TRUE(component::SameObject(object, current));
    } else {
      EXPECT_FALSE(object);
    }
  }
}

TEST_F(KestrinTest, NamesInOrderAndTheCurrentOneSelectedByNameOrAsCurrent) {
  db = Start();
  // Inserted against the alphabet, since Names() must give the sorted order and not the order of
  // storing.
  ASSERT_EQ(db->InsertProfile("B", Block(2)), S_OK);
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  EXPECT_EQ(Names(), "A\nB");
  Pump();
  EXPECT_EQ(events->Take(), Lines{});

  // a name that is not stored changes nothing and fires nothing
  EXPECT_EQ(db->Select_Current_Profile("C"), S_OK);
  EXPECT_EQ(db->Select_Current_Profile("CURRENT"), S_OK);
  Pump();
  EXPECT_EQ(events->Take(), Lines{});
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(tray->icon, IDI_NO_PROFILE);

  EXPECT_EQ(db->Select_Current_Profile("B"), S_OK);
  EXPECT_EQ(Current(), "B");
  EXPECT_EQ(tray->tip, "Profile Data Base [B]");
  EXPECT_EQ(tray->icon, IDI_PROFILE);
  // "CURRENT" applies the limits again and announces the current name again
  controller->Coninfo(9);
  // Spoils the limits on purpose. Reading 9 afterwards can then only come from the second
  // selection, not from the first one or from Coninfo.
  Profile("B")->Set_MemoryLimit(1, 1);
  EXPECT_EQ(db->Select_Current_Profile("CURRENT"), S_OK);
  uint16_t mcis = 0;
  std::shared_ptr<IMemoryLimits> m;
  component::Query(Profile("B"), &m);
  m->get_MaxMCIs(&mcis);
  EXPECT_EQ(mcis, 9);
  Pump();
  EXPECT_EQ(events->Take(), (Lines{"ReceivedNewProfile B", "ReceivedNewProfile B"}));
}

// One round of Select_Profile: what is stored and current before, what the editor answers, and
// what must be current after it.
struct SelectCase {
  const char* name;
  std::vector<std::string> stored;
  const char* current;
  const char* choice;
  const char* list;  // what the editor is given; nullptr: not asked
  const char* after;
};
void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.name;
}

class KestrinSelect : public KestrinTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(KestrinSelect, TheEditorIsGivenTheCurrentNameFirstAndItsChoiceBecomesCurrent) {
  const SelectCase& c = GetParam();
  db = Start();
  // Counts up so that no two stored profiles of a case hold the same block.
  int msc = 1;
  for (const std::string& name : c.stored) {
    ASSERT_EQ(db->InsertProfile(name, Block(msc++)), S_OK);
  }
  if (*c.current) {
    ASSERT_EQ(db->Select_Current_Profile(c.current), S_OK);
  }
  editor->choice = c.choice;
  std::string chosen = "unset";
  EXPECT_EQ(db->Select_Profile(&chosen), S_OK);
  if (c.list) {
    EXPECT_EQ(editor->lists, Lines{c.list});
    // The caller gets the editor's answer as it is, even "CURRENT" after a cancel or a name that
    // is not stored. Whether that answer changed anything is seen from Current() alone.
    EXPECT_EQ(chosen, c.choice);
  } else {
    EXPECT_EQ(editor->lists, Lines{});
    EXPECT_EQ(chosen, "");
  }
  EXPECT_EQ(Current(), c.after);
}

// The first line of the list is reserved for the current name and the others follow sorted,
// without repeating it: with C, B, A stored and B current it is "B\nA\nC\n". Without a current
// profile that first line stays empty, so the list starts with a newline. An empty table does not
// bring up the editor at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, KestrinSelect,
    ::testing::Values(SelectCase{"Empty", {}, "", "X", nullptr, ""},
                      SelectCase{"NoCurrent", {"B", "A"}, "", "B", "\nA\nB\n", "B"},
                      SelectCase{"CurrentFirst", {"C", "B", "A"}, "B", "C", "B\nA\nC\n", "C"},
                      SelectCase{"Cancelled", {"B", "A"}, "A", "CURRENT", "A\nB\n", "A"},
                      SelectCase{"Unknown", {"A"}, "A", "Z", "A\n", "A"}),
    [](const ::testing::TestParamInfo<SelectCase>& i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------- the sheet

TEST_F(KestrinTest, TheSheetShowsTheObjectAskedForLaterStoredOrACopy) {
  db = Start();
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  ASSERT_EQ(db->InsertProfile("B", Block(2)), S_OK);
  ASSERT_EQ(db->Select_Current_Profile("B"), S_OK);
  std::shared_ptr<IProviderProfile> copy;
  ASSERT_EQ(CreateProviderProfile(&copy), S_OK);
  copy->Set(Block(1));

  // a stored profile: its name
  ASSERT_EQ(db->ShowProfile(Profile("A")), S_OK);
  EXPECT_TRUE(editor->shown.empty());  // after the call
  Pump();
  ASSERT_EQ(editor->shown.size(), 1u);
  EXPECT_EQ(editor->shown[0].name, "A");
  EXPECT_TRUE(component::SameObject(editor->shown[0].profile, Profile("A")));

  // a copy (equal to A, but not A): the copy, without a name, although B is current
  ASSERT_EQ(db->ShowProfile(copy), S_OK);
  Pump();
  ASSERT_EQ(editor->shown.size(), 2u);
  EXPECT_EQ(editor->shown[1].name, "");
  EXPECT_TRUE(component::SameObject(editor->shown[1].profile, copy));

  // "Show current profile" without a request: the current one
  ASSERT_TRUE(platform::PostMessage(db->Window(), platform::WM_COMMAND, ID_SHOW_PROFILE));
  Pump();
  ASSERT_EQ(editor->shown.size(), 3u);
  EXPECT_EQ(editor->shown[2].name, "B");
  EXPECT_TRUE(component::SameObject(editor->shown[2].profile, Profile("B")));

  // with usage counts, in the order SUB, DS, PS, SC, FIDC
  ASSERT_EQ(db->ShowProfile_Usage(copy, 1, 2, 3, 4, 5), S_OK);
  Pump();
  ASSERT_EQ(editor->shown.size(), 4u);
  EXPECT_EQ(editor->shown[3].name, "");
  EXPECT_EQ(editor->shown[3].usage, (std::vector<uint32_t>{1, 2, 3, 4, 5}));

  // no profile object: refused, nothing shown
  EXPECT_EQ(db->ShowProfile(nullptr), E_FAIL);
  EXPECT_EQ(db->ShowProfile(controller), E_FAIL);
  EXPECT_EQ(db->ShowProfile_Usage(controller, 1, 1, 1, 1, 1), E_FAIL);
  // B is current, so a command posted by one of the refused calls would find no request and open a
  // sheet for B. The count staying at 4 proves that a refusal posts nothing.
  Pump();
  EXPECT_EQ(editor->shown.size(), 4u);
}

// "Show current profile" (112, sent by the tray) while a request waits shows the request;
// the request's own command then finds none and shows the current profile.
TEST_F(KestrinTest, ShowCurrentWithAWaitingRequestShowsTheRequest) {
  db = Start();
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  ASSERT_EQ(db->InsertProfile("B", Block(2)), S_OK);
  ASSERT_EQ(db->Select_Current_Profile("B"), S_OK);
  Pump();
  // There is one place for a waiting request, but each call posts its own command. After the next
  // line two commands are on their way and the request for A is the one left.
  ASSERT_EQ(db->ShowProfile(Profile("B")), S_OK);
  ASSERT_EQ(db->ShowProfile(Profile("A")), S_OK);  // replaces the waiting one
  // Sent and not posted, so it is handled before the two waiting commands and uses up the request
  // for A. Those two then find none and show the current profile B twice, which makes three sheets
  // in all.
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_SHOW_PROFILE);
  ASSERT_EQ(editor->shown.size(), 1u);
  EXPECT_EQ(editor->shown[0].name, "A");
  Pump();
  ASSERT_EQ(editor->shown.size(), 3u);
  EXPECT_EQ(editor->shown[1].name, "B");
  EXPECT_EQ(editor->shown[2].name, "B");
}

// A request that comes while a sheet is open waits for its own command.
TEST_F(KestrinTest, ARequestDuringAnOpenSheetIsShownAfterIt) {
  db = Start();
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  ASSERT_EQ(db->InsertProfile("B", Block(2)), S_OK);
  editor->duringShow = [&] {
    editor->duringShow = nullptr;
    ASSERT_EQ(db->ShowProfile(Profile("B")), S_OK);
  };
  ASSERT_EQ(db->ShowProfile(Profile("A")), S_OK);
  // The request for A has to be taken out before its sheet opens. If it were cleared after the
  // sheet, the request for B made meanwhile would be lost, and as no profile is current here its
  // command would show nothing.
  Pump();
  ASSERT_EQ(editor->shown.size(), 2u);
  EXPECT_EQ(editor->shown[0].name, "A");
  EXPECT_EQ(editor->shown[1].name, "B");
}

TEST_F(KestrinTest, WithoutCurrentProfileOrRequestShowCurrentShowsNothing) {
  db = Start();
  // A stored profile that was never selected must not be taken as a substitute for the current
  // one.
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_SHOW_PROFILE);
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_SHOW_USAGE);
  Pump();
  EXPECT_TRUE(editor->shown.empty());
}

// ----------------------------------------------------------------------- storing and names

TEST_F(KestrinTest, AddedProfilesSurviveARestartAndInsertedOnesDoNot) {
  db = Start();
  std::string added;
  ASSERT_EQ(db->AddProfile(Block(1), &added), S_OK);
  ASSERT_EQ(added, "e2026121412_07_03");
  EXPECT_EQ(tray->tip, "Profile Data Base [e2026121412_07_03]");
  EXPECT_EQ(Current(), "");  // not current
  ASSERT_EQ(db->InsertProfile("Ins", Block(2)), S_OK);
  // a block already stored gives its name and stores nothing
  std::string again;
  // The block belongs to an inserted profile, so the search for an equal block covers the whole
  // table and not just the profiles in the file. Nothing is stored, and the single KestrinChanged
  // below is that of the first AddProfile.
  ASSERT_EQ(db->AddProfile(Block(2), &again), S_OK);
  EXPECT_EQ(again, "Ins");
  Pump();
  EXPECT_EQ(events->Take(), Lines{"KestrinChanged"});
  EXPECT_EQ(SdbNames(), Lines{"e2026121412_07_03"});

  db->FinalRelease();
  db = Start();
  EXPECT_EQ(Names(), "e2026121412_07_03");
  EXPECT_EQ(BlockOf(Profile("e2026121412_07_03")), Normal(Block(1)));
}

struct NameCase {
  const char* name;
  bool taken;
};
// The longest name has 17 characters, just enough for a generated one: "e" plus ten digits plus
// "_07_03". Blanks and tabs would break the header line of a record, a closing brace would clash
// with the end of its block, and "CURRENT" is the alias that Get_Profile answers with the current
// profile.
const NameCase kNewNames[] = {
    {"Profile", true},
    {"12345678901234567", true},
    {"e2026121412_07_03", true},
    {"", false},
    {"123456789012345678", false},
    {"A B", false},
    {"A\tB", false},
    {"A}", false},
    {"CURRENT", false},
};

// New names that the file could not hold, or that would hide the current profile, are
// refused with a text, by every way a name comes in.
TEST_F(KestrinTest, NewNamesAreRefusedWhenTheFilesCouldNotHoldThem) {
  db = Start();
  ASSERT_EQ(db->InsertProfile("Old", Block(1)), S_OK);
  for (const NameCase& c : kNewNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db->Change_ProfileName("Old", c.name), c.taken ? S_OK : E_INVALIDARG);
    if (c.taken) {
      // Renamed back so that the next case finds "Old" again.
      ASSERT_EQ(db->Change_ProfileName(c.name, "Old"), S_OK);
    }
    // The rename above may already have left a text. Cleared here, the text checked below can only
    // come from InsertProfile.
    platform::ClearErrorInfo();
    EXPECT_EQ(db->InsertProfile(c.name, Block(2)), c.taken ? S_OK : E_INVALIDARG);
    if (!c.taken) {
      auto info = platform::GetErrorInfo();
      ASSERT_TRUE(info);
      EXPECT_EQ(info->description, ProfileNameRefusal(c.name));
    }
  }
  // The three accepted names hold the same block. InsertProfile does not look for an equal block
  // as AddProfile does; it stores under the name it is given.
  EXPECT_EQ(Names(), "12345678901234567\nOld\nProfile\ne2026121412_07_03");
}

TEST_F(KestrinTest, ARenameMovesTheProfileItsRecordsAndTheCurrentName) {
  db = Start();
  controller->Resourc(Block(1));
  std::string added;
  ASSERT_EQ(db->AddProfile(Block(2), &added), S_OK);
  const auto profile = Profile("2026121412_07_03");

  ASSERT_EQ(db->Change_ProfileName("2026121412_07_03", "Main"), S_OK);
  EXPECT_EQ(Names(), "Main\ne2026121412_07_03");
  // Compares the pointers: the rename moves the object itself, so references that clients hold
  // stay valid for the profile under its new name.
  EXPECT_EQ(Profile("Main"), profile);
  EXPECT_EQ(Current(), "Main");
  EXPECT_EQ(tray->tip, "Profile Data Base [Main]");
  EXPECT_EQ(SdbNames(), (Lines{"Main", "e2026121412_07_03"}));
  // an old name that is not stored, or the same name: nothing
  EXPECT_EQ(db->Change_ProfileName("Gone", "Other"), S_OK);
  // Renaming onto the name of the current profile is otherwise refused, so an unchanged name has
  // to be recognised before that rule is applied.
  EXPECT_EQ(db->Change_ProfileName("Main", "Main"), S_OK);
  EXPECT_EQ(Names(), "Main\ne2026121412_07_03");
  // no event for a rename by call
  Pump();
  // The event was caused before the rename but is delivered after it, and therefore carries the
  // new name.
  EXPECT_EQ(events->Take(), (Lines{"ReceivedNewProfile Main", "KestrinChanged"}));
  db->FinalRelease();
  db = Start();
  EXPECT_EQ(Names(), "Main\ne2026121412_07_03");
}

// A stored profile renamed onto the current profile's name is refused with a text: the
// table, the current profile and the file stay as they were. Onto the name of another
// stored profile the rename still replaces that one.
TEST_F(KestrinTest, ARenameOntoTheCurrentProfilesNameIsRefused) {
  db = Start();
  controller->Resourc(Block(1));
  std::string added;
  ASSERT_EQ(db->AddProfile(Block(2), &added), S_OK);
  ASSERT_EQ(db->InsertProfile("Spare", Block(3)), S_OK);
  const auto current = Profile("CURRENT");
  const auto other = Profile(added);
  platform::ClearErrorInfo();
  EXPECT_EQ(db->Change_ProfileName(added, "2026121412_07_03"), E_INVALIDARG);
  auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description,
            "The profile name \"2026121412_07_03\" cannot be used: it is the name of the current profile.");
  EXPECT_EQ(Names(), "2026121412_07_03\nSpare\ne2026121412_07_03");
  EXPECT_EQ(Current(), "2026121412_07_03");
  EXPECT_EQ(Profile("CURRENT"), current);
  EXPECT_EQ(Profile("2026121412_07_03"), current);
  EXPECT_EQ(Profile(added), other);
  EXPECT_EQ(SdbNames(), (Lines{"2026121412_07_03", "e2026121412_07_03"}));
  // onto a stored profile that is not the current one
  EXPECT_EQ(db->Change_ProfileName(added, "Spare"), S_OK);
  // The inserted "Spare" is gone and the added profile has taken its place. Its record in the file
  // moved along, so "Spare" is there after the restart although the profile first inserted under
  // that name was never written.
  EXPECT_EQ(Names(), "2026121412_07_03\nSpare");
  EXPECT_EQ(Profile("Spare"), other);
  db->FinalRelease();
  db = Start();
  EXPECT_EQ(Names(), "2026121412_07_03\nSpare");
}

TEST_F(KestrinTest, TheRenameCommandAsksTheEditorAndFiresBeforeTheFileChanges) {
  db = Start();
  controller->Resourc(Block(1));
  Pump();
  // Throws away the event of the received profile so that the lists below hold nothing but what
  // the rename causes.
  events->Take();
  Lines sdbAtEvent;
  // Reads the file while the event is being fired. A listener must still find the old name there,
  // which fixes the order: event first, file second.
  events->onRename = [&] { sdbAtEvent = SdbNames(); };

  // cancelled: the name comes back unchanged
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_RENAME_CURRENT);
  EXPECT_EQ(editor->renames, Lines{"2026121412_07_03"});
  EXPECT_EQ(events->Take(), Lines{});

  editor->newName = "Renamed";
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_RENAME_CURRENT);
  EXPECT_EQ(events->Take(), Lines{"ChangeProfileName 2026121412_07_03 Renamed"});
  EXPECT_EQ(sdbAtEvent, Lines{"2026121412_07_03"});
  EXPECT_EQ(SdbNames(), Lines{"Renamed"});
  EXPECT_EQ(Current(), "Renamed");

  // a name that cannot be given: a message, nothing changes
  platform::ScriptedMessageService boxes;
  // Refused by the same rule as in Change_ProfileName, but the command has no caller to return an
  // error to, so the text goes to a message box. No event may be fired for it.
  editor->newName = "Two words";
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_RENAME_CURRENT);
  EXPECT_EQ(boxes.Texts(), Lines{ProfileNameRefusal("Two words")});
  EXPECT_EQ(events->Take(), Lines{});
  EXPECT_EQ(Names(), "Renamed");
}

TEST_F(KestrinTest, TheRenameCommandWithoutCurrentProfileDoesNothing) {
  db = Start();
  ASSERT_EQ(db->InsertProfile("A", Block(1)), S_OK);
  editor->newName = "B";
  platform::SendMessage(db->Window(), platform::WM_COMMAND, ID_RENAME_CURRENT);
  // The editor is not even asked for a name when there is nothing to rename.
  EXPECT_EQ(editor->renames, Lines{});
  EXPECT_EQ(Names(), "A");
}

// ----------------------------------------------------------------------- local profiles

std::string Record(const std::string& name, const std::string& block) {
  // Builds one record in the form of the profile files. Several can be put one after the other,
  // and an empty block gives a record without a profile.
  return "SPP " + name + " VALID FROM 01.01.2026 00:00:00\n{\n" + block + "\n}\n";
}

TEST_F(KestrinTest, LocalProfilesComeFromProfileSppAndTheFirstBecomesCurrent) {
  ASSERT_TRUE(WriteTextFile(folder / "profile.SPP", Record("Zeta", Block(3)) + Record("Alpha", Block(4))));
  db = Start();
  ASSERT_EQ(db->InsertProfile("Mid", Block(5)), S_OK);
  std::string first;
  ASSERT_EQ(db->ReadLocalProfiles(&first), S_OK);
  // "Alpha" is second in the file but first in the sorted table, so the order of the records does
  // not decide which profile becomes current.
  EXPECT_EQ(first, "Alpha");
  EXPECT_EQ(Current(), "Alpha");
  EXPECT_EQ(Names(), "Alpha\nMid\nZeta");
  EXPECT_EQ(tray->tip, "Profile Data Base [Alpha]");
  EXPECT_EQ(tray->icon, IDI_PROFILE);
  EXPECT_EQ(editor->fileRequests, 0);
  // nothing written, nothing fired
  EXPECT_EQ(Sdb(), "<none>");
  Pump();
  EXPECT_EQ(events->Take(), Lines{});
}

// An imported record of an empty profile is passed over: it takes no profile away, not
// even the current one.
TEST_F(KestrinTest, AnImportedEmptyRecordRemovesNothing) {
  db = Start();
  controller->Resourc(Block(1));
  ASSERT_EQ(db->InsertProfile("Keep", Block(2)), S_OK);
  const std::filesystem::path file = folder / "import" / "other.spp";
  std::filesystem::create_directories(file.parent_path());
  // The first record bears the name of the current profile and has no block, the second has a
  // block that loads empty, and the third is usable. If an empty record were stored or treated as
  // a removal, the first two names would lose their profiles.
  ASSERT_TRUE(WriteTextFile(file, Record("2026121412_07_03", "") +
                                      Record("Keep", "RESOURC DEF 0;\nRESOURC END;") +
                                      Record("New", Block(6))));
  editor->path = file.string();
  std::string first;
  ASSERT_EQ(db->ReadLocalProfiles(&first), S_OK);
  EXPECT_EQ(editor->fileRequests, 1);
  EXPECT_EQ(Names(), "2026121412_07_03\nKeep\nNew");
  EXPECT_EQ(BlockOf(Profile("Keep")), Normal(Block(2)));
  // This name was not imported, as its record was passed over. The result is thus the first name
  // of the whole table after the import, not the first of the profiles read.
  EXPECT_EQ(first, "2026121412_07_03");
  EXPECT_EQ(BlockOf(Profile("CURRENT")), Normal(Block(1)));
}

TEST_F(KestrinTest, WithoutProfileSppTheEditorAsksForAFile) {
  db = Start();
  std::string first = "unset";
  // cancelled: nothing
  ASSERT_EQ(db->ReadLocalProfiles(&first), S_OK);
  EXPECT_EQ(first, "");
  EXPECT_EQ(tray->icon, IDI_NO_PROFILE);
  // a file that cannot be read
  editor->path = (folder / "missing.spp").string();
  // A cancelled choice is S_OK with an empty name, while a chosen file that cannot be read is
  // E_FAIL. Callers can tell the two apart by the return value.
  EXPECT_EQ(db->ReadLocalProfiles(&first), E_FAIL);
  EXPECT_EQ(editor->fileRequests, 2);
  // the tray's "Load local profiles" asks the same way
  ASSERT_TRUE(WriteTextFile(folder / "chosen.spp", Record("Chosen", Block(8))));
  editor->path = (folder / "chosen.spp").string();
  ASSERT_TRUE(platform::PostMessage(db->Window(), platform::WM_COMMAND, ID_LOAD_LOCAL));
  Pump();
  EXPECT_EQ(Current(), "Chosen");
  // and "SelectCurrent" lets the operator choose
  editor->choice = "Chosen";
  ASSERT_TRUE(platform::PostMessage(db->Window(), platform::WM_COMMAND, ID_SELECT_CURRENT));
  Pump();
  EXPECT_EQ(editor->lists, Lines{"Chosen\n"});
}

// ----------------------------------------------------------------------- the end

TEST_F(KestrinTest, ShutDownDisconnectsAndEmptiesTheTable) {
  db = Start();
  controller->Resourc(Block(1));
  EXPECT_EQ(controller->SinkCounts(), (std::vector<size_t>{1, 1, 1}));
  // ShutDown cuts the event connections but keeps the parts: HasController and HasEditor stay true
  // below, whereas the exit command in the next test gives the controller up as well.
  ASSERT_EQ(db->ShutDown(), S_OK);
  EXPECT_EQ(controller->SinkCounts(), (std::vector<size_t>{0, 0, 0}));
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(Current(), "");
  std::shared_ptr<component::IUnknown> object;
  EXPECT_EQ(db->Get_Profile("CURRENT", "", &object), E_FAIL);
  // The controller still sends, but no sink is connected any more, so the profile does not reach
  // the table.
  controller->Resourc(Block(2));
  EXPECT_EQ(Names(), "");
  EXPECT_TRUE(db->HasController());
  EXPECT_TRUE(db->HasEditor());
}

TEST_F(KestrinTest, ExitRemovesTheIconWritesTheEgdAndEndsTheServer) {
  db = Start();
  controller->Resourc(Block(1));
  ASSERT_EQ(db->Set_EGD("FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;\n"), S_OK);
  // Set_EGD has already written the file. It is removed so that the file found after the exit can
  // only have been written by the exit itself.
  std::filesystem::remove(folder / kEgdFileName);
  ASSERT_TRUE(platform::PostMessage(db->Window(), platform::WM_COMMAND, ID_APP_EXIT));
  Pump();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(tray->removed);
  EXPECT_EQ(Egd(), "FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;\n");
  EXPECT_EQ(controller->SinkCounts(), (std::vector<size_t>{0, 0, 0}));
  EXPECT_FALSE(db->HasController());
  EXPECT_EQ(Names(), "");
  // The object outlives its window: db can still be asked after the exit, but commands for the old
  // handle have no receiver.
  EXPECT_FALSE(platform::IsWindow(db->Window()));
}

TEST_F(KestrinTest, MessageBoxesOfAFailedProfileObjectGoThroughTheMessageService) {
  // Start() is not used because the profile factory must be replaced in the setup before Create
  // takes it over; FinalConstruct then has to be called by hand.
  KestrinSetup s = Setup();
  s.makeProfile = [](std::shared_ptr<IProviderProfile>*) { return static_cast<HRESULT>(0x8007000Eu); };
  db = CKestrin::Create(std::move(s));
  ASSERT_EQ(db->FinalConstruct(), S_OK);
  platform::ScriptedMessageService boxes;
  controller->Resourc(Block(1));
  std::string name;
  EXPECT_EQ(db->AddProfile(Block(1), &name), E_FAIL);
  EXPECT_EQ(db->InsertProfile("A", Block(1)), E_FAIL);
  // The text shows the same result twice, as a signed decimal and in hex: 0x8007000E is
  // 2147942414, and less 4294967296 that is -2147024882. Three attempts to store a profile are
  // made above, and two boxes are expected for them.
  EXPECT_EQ(boxes.Texts(), (Lines{"-2147024882 : 8007000e", "-2147024882 : 8007000e"}));
  EXPECT_EQ(boxes.Shown()[0].caption, "");
}

}  // namespace
}  // namespace vyd::profiles::testing
