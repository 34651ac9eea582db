// The FIG 1 label dialogs as the operator meets them: what each one shows when it opens for
// a new FIG and on a stored one, in each mode, and what its controls do to each other
// (the other-ensemble rules, the service, component, ensemble and region selections, the
// language lists); a picture of each dialog, new and stored, in the build folder.
#include <QApplication>
#include <QPushButton>

#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/Mirrel.h"
#include "figencoding/ui/dialogs/ComponentLabelDlg.h"
#include "figencoding/ui/dialogs/DataServiceLabelDlg.h"
#include "figencoding/ui/dialogs/EnsembleLabelDlg.h"
#include "figencoding/ui/dialogs/PtyDownloadDlg.h"
#include "figencoding/ui/dialogs/RegionLabelDlg.h"
#include "figencoding/ui/dialogs/ServiceLabelDlg.h"
#include "figencoding/ui/dialogs/XpadLabelDlg.h"
#include "figencoding/ui/dialogs/tests/LabelDialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

// Whether a combo line begins with the text, the quotes around its label left out.
bool StartsWith(std::string text, const std::string& prefix) {
  // The text comes by value, so the caller's string keeps its quotes. An empty prefix matches
  // every line, so a caller that expects no selection must also compare with "" itself.
  std::erase(text, '"');
  return text.rfind(prefix, 0) == 0;
}
// Chooses the first line that begins with the text (quotes left out).
bool ChoosePrefix(QWidget* dialog, int id, const std::string& prefix) {
  // The index in this list is the index Choose takes. Without a matching line nothing is chosen
  // and the result is false, which the calling test asserts on.
  const auto lines = driver::Entries(dialog, id);
  for (size_t i = 0; i < lines.size(); ++i)
    if (StartsWith(lines[i], prefix)) return driver::Choose(dialog, id, static_cast<int>(i));
  return false;
}

// Null when the id is missing or belongs to another kind of control. The tests use the result
// directly, so the id must fit the dialog: 1451 in the ensemble label dialog, 1438 in the
// programme type dialog, 1452 in the others.
CMirrel* LabelControl(QWidget* dialog, int id) { return dynamic_cast<CMirrel*>(platform::FindControl(dialog, id)); }

// ---- the look of every label dialog in the modes ------------------------------------------

struct LookCase {
  const char* name;
  int key;
  int workMode;
  int providerMode;
  // The region label dialog has its own ids 1192 and 1193 for OK and Cancel; the other dialogs use
  // 1 and 2.
  int okId;
  int cancelId;
  const char* okText;
  bool cancelShown;
  bool codes;  // OK runs the coding (which refuses the empty input and keeps the window)
};

// The button text alone does not tell whether OK codes: the server rows read "OK" too, but have no
// Cancel button and close without coding. With the coding mode and kProviderModeEp, 1/2 and 1/6
// code while 1/0, 1/1, 1/4 and 1/5 only close.
const LookCase kLookCases[] = {
    {"1/0 EP", 100, kWorkModeCoding, kProviderModeEp, 1, 2, "Close", false, false},
    {"1/1 show", 101, kWorkModeShow, kProviderModeSp, 1, 2, "Close", false, false},
    {"1/1 EP", 101, kWorkModeCoding, kProviderModeEp, 1, 2, "Close", false, false},
    {"1/2 EP", 102, kWorkModeCoding, kProviderModeEp, 1, 2, "OK", true, true},
    {"1/2 show", 102, kWorkModeShow, kProviderModeSp, 1, 2, "Close", false, false},
    {"1/3 show", 103, kWorkModeShow, kProviderModeSp, 1192, 1193, "Close", false, false},
    {"1/3 coding", 103, kWorkModeCoding, kProviderModeSp, 1192, 1193, "OK", true, true},
    {"1/4 EP", 104, kWorkModeCoding, kProviderModeEp, 1, 2, "Close", false, false},
    {"1/5 EP", 105, kWorkModeCoding, kProviderModeEp, 1, 2, "Close", false, false},
    {"1/6 EP", 106, kWorkModeCoding, kProviderModeEp, 1, 2, "OK", true, true},
    {"1/6 show", 106, kWorkModeShow, kProviderModeSp, 1, 2, "Close", false, false},
    {"1/1 server", 101, kWorkModeServer, kProviderModeSp, 1, 2, "OK", false, false},
    {"1/3 server", 103, kWorkModeServer, kProviderModeSp, 1192, 1193, "OK", false, false},
    {"1/6 server", 106, kWorkModeServer, kProviderModeSp, 1, 2, "OK", false, false},
};

// One view serves all the rows, so each row has to set both modes, drop the old messages and close
// its window at the end.
TEST_F(LabelDialogTest, TheLookFollowsTheModes) {
  for (const LookCase& c : kLookCases) {
    SCOPED_TRACE(c.name);
    doc_.workMode = c.workMode;
    doc_.providerMode = c.providerMode;
    view_->OpenNewFigDialog(c.key);
    // Opening can itself give a message, such as the services notice of FIG 1/1. Dropping it here
    // leaves only what OK reports for the check below.
    messages_.Clear();
    CFigDialog* dlg = view_->FigDialog(c.key);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, c.okId), c.okText);
    // Shown is also false for a control that does not exist, so this holds for a hidden Cancel
    // button as well as for a missing one.
    EXPECT_EQ(Shown(dlg, c.cancelId), c.cancelShown);
    if (c.workMode == kWorkModeServer) {
      // no close box; the OK button has the focus
      EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint));
      // Qt gives the keyboard focus only within the active window, and activation arrives through
      // the event loop, hence the wait below.
      dlg->activateWindow();
      QWidget* ok = Control(dlg, c.okId);
      EXPECT_TRUE(WaitFor([&] { return ok->hasFocus(); }));
    }
    // OK in a mode that does not code closes the window; one that codes refuses the
    // empty input and keeps it; the library stays as it was
    const int before = List(c.key)->GetCount();
    // The answers have to be in the script before the click, because a message box raised by OK is
    // answered while the click is still running.
    messages_.Answer({platform::IDOK, platform::IDOK});
    ASSERT_TRUE(driver::Click(dlg, c.okId));
    // The window and the messages are checked as a pair. For "1/2 EP" the window stays and a
    // message has come; for "1/2 show" the window is gone and nothing was said.
    EXPECT_EQ(dlg->HasWindow(), c.codes);
    EXPECT_EQ(messages_.Texts().empty(), !c.codes);
    EXPECT_EQ(List(c.key)->GetCount(), before);
    // A coding row leaves its window open, and the table has the same key in neighbouring rows
    // (102, 103, 106), so the next row must start without it.
    view_->CloseAllDialogs();
  }
}

// ---- FIG 1/1 ------------------------------------------------------------------------------

TEST_F(LabelDialogTest, ServiceLabelOpensNewAsOtherEnsembleLabel) {
  // OpenNew gives null when the registered dialog is of another class, so the assertion below also
  // checks the registration of the key.
  auto* dlg = OpenNew<CServiceLabelDlg>(101);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Programme Service Label [1/1]");
  EXPECT_TRUE(Checked(dlg, 1269));
  const auto lines = driver::Entries(dlg, 1019);
  // The placeholder and the single 16-bit default service. The 32-bit default e2c0b002 and the
  // configuration's own d101 and d102 must not be listed here.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "(Service not defined)");
  // The angle bracket marks a label from the other-ensemble defaults; the lines of the
  // configuration's services have a round bracket in its place.
  EXPECT_TRUE(StartsWith(lines[1], "e123 <Nachbar Eins")) << lines[1];
  EXPECT_TRUE(Enabled(dlg, 1272));
  EXPECT_TRUE(Enabled(dlg, 1273));
  // An empty label reads back as 16 blanks in hex, not as an empty string.
  EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), LabelHex(""));
  // the view's notice, since the configuration has services
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kServiceLabelNotice});
  // From here on the messages must stay empty: the last check of this test covers all the typing
  // and choosing below.
  messages_.Clear();
  Picture(dlg, "nelo_fig1_1_new");

  // the OE flag is fixed while the window is open
  ASSERT_TRUE(driver::Click(dlg, 1269));
  EXPECT_TRUE(Checked(dlg, 1269));

  // a typed reference whose SId is not listed: no service, the country stays, the
  // reference written back in lower case without leading zeros
  ASSERT_TRUE(driver::ChooseText(dlg, 1272, "D Germany"));
  // The SId is the country digit followed by three reference digits: D and 0AB give d0ab, which no
  // line has.
  ASSERT_TRUE(driver::Type(dlg, 1273, "0AB"));
  EXPECT_EQ(Selected(dlg, 1019), "(Service not defined)");
  EXPECT_EQ(Selected(dlg, 1272), "D Germany");
  EXPECT_EQ(driver::Text(dlg, 1273), "ab");
  // a listed one selects its line
  ASSERT_TRUE(driver::ChooseText(dlg, 1272, "E Germany"));
  // E and 123 give e123, the SId of the default service.
  ASSERT_TRUE(driver::Type(dlg, 1273, "123"));
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "e123 <")) << Selected(dlg, 1019);
  // choosing "(Service not defined)" gives SId 0
  ASSERT_TRUE(driver::Choose(dlg, 1019, 0));
  // The same split backwards: SId 0 has country digit 0, whose line is "0 -", and reference 0.
  EXPECT_EQ(Selected(dlg, 1272), "0 -");
  EXPECT_EQ(driver::Text(dlg, 1273), "0");
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(LabelDialogTest, ServiceLabelOnAStoredOwnLabel) {
  // The second byte of the stored FIG, 01, holds extension 1 with the OE bit clear. That makes it
  // an own-ensemble label, so the dialog opens unchecked and with the SId controls locked.
  CFigItem* item = Store(101, kOwnServiceLabelFig);
  auto* dlg = OpenStored<CServiceLabelDlg>(101, item);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_FALSE(Checked(dlg, 1269));
  EXPECT_FALSE(Enabled(dlg, 1272));
  EXPECT_FALSE(Enabled(dlg, 1273));
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "d101 (Radio Eins")) << Selected(dlg, 1019);
  // only the configuration's services
  for (const std::string& line : driver::Entries(dlg, 1019)) EXPECT_EQ(line.find('<'), std::string::npos) << line;
  // SId d101 is shown in two parts, country d and reference 101.
  EXPECT_EQ(Selected(dlg, 1272), "D Germany");
  EXPECT_EQ(driver::Text(dlg, 1273), "101");
  EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), LabelHex("Radio Eins"));
  // One bit for each of the 16 characters, the highest bit for the first: ff00 selects the first
  // eight, "Radio Ei".
  EXPECT_EQ(LabelControl(dlg, 1452)->GetSelctedChars(), 0xff00);
  // The flag is fixed in this direction too: a click must not turn an own label into an
  // other-ensemble one.
  ASSERT_TRUE(driver::Click(dlg, 1269));
  EXPECT_FALSE(Checked(dlg, 1269));
  Picture(dlg, "nelo_fig1_1_stored");
}

struct CurrentServiceCase {
  const char* name;
  int key;
  uint32_t sid;
  // 1 for a 32-bit SId, 0 for a 16-bit one. The service is looked up by this value together with
  // the SId, so it has to match the way the fixture added it.
  int longSId;
  const char* message;  // "" when the SId is taken
  // The SId as the dialog holds it, in lower-case hex; empty when the service was refused.
  const char* serviceId;
};

// Each dialog gets one service of the wrong kind and one of the right kind: 1/1 takes the 16-bit
// programme service, 1/5 the 32-bit data service. The messages are compared as whole strings, so a
// change of wording in the dialogs has to be made here too.
const CurrentServiceCase kCurrentServiceCases[] = {
    {"1/1, a data service", 101, 0xe0d01234, 1,
     "Service 'Daten Eins' is a Data Service which can not be handled by this FIG !", ""},
    {"1/1, a programme service", 101, 0xd102, 0, "", "d102"},
    {"1/5, a programme service", 105, 0xd102, 0,
     "Service 'Radio Zwei' is a Audio Service which can not be handled by this FIG !", ""},
    {"1/5, a data service", 105, 0xe0d01234, 1, "", "e0d01234"},
};

TEST_F(LabelDialogTest, ANewServiceLabelTakesTheBrowsersCurrentServiceOfItsKind) {
  for (const CurrentServiceCase& c : kCurrentServiceCases) {
    SCOPED_TRACE(c.name);
    // Set before the dialog opens, since the dialog takes over the current service while opening.
    // The pointer belongs to the document's service list and is not freed here.
    doc_.currentService = doc_.GetEnsembleData()->GetServiceList()->Find(c.sid, c.longSId);
    ASSERT_NE(doc_.currentService, nullptr);
    messages_.Clear();
    view_->OpenNewFigDialog(c.key);
    CFigDialog* dlg = view_->FigDialog(c.key);
    ASSERT_TRUE(dlg->HasWindow());
    // the configuration's services get the notice of the view first
    std::vector<std::string> texts = messages_.Texts();
    // Needed before the erase below, which is undefined on an empty vector.
    ASSERT_FALSE(texts.empty());
    // What remains after the notice comes from the dialog itself: nothing for a service it takes,
    // one refusal otherwise.
    texts.erase(texts.begin());
    if (*c.message)
      EXPECT_EQ(texts, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(texts.empty());
    // The static casts depend on the table having only the keys 101 and 105. A row with another
    // key needs a branch of its own.
    const std::string sid = c.key == 101 ? static_cast<CServiceLabelDlg*>(dlg)->m_strServiceId
                                         : static_cast<CDataServiceLabelDlg*>(dlg)->m_strServiceId;
    EXPECT_EQ(sid, c.serviceId);
    // still an other-ensemble label
    EXPECT_TRUE(Checked(dlg, 1269));
    view_->CloseAllDialogs();
  }
}

// ---- FIG 1/0 ------------------------------------------------------------------------------

TEST_F(LabelDialogTest, EnsembleLabelNewAndStored) {
  auto* dlg = OpenNew<CEnsembleLabelDlg>(100);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Ensemble Label [1/0]");
  EXPECT_TRUE(Checked(dlg, 1113));
  EXPECT_TRUE(Shown(dlg, 1316));
  EXPECT_TRUE(Shown(dlg, 1460));
  const auto lines = driver::Entries(dlg, 1316);
  // The placeholder and the two ensembles of the settings file.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "(Ens. not defined)");
  EXPECT_TRUE(StartsWith(lines[2], "e101 <Ensemble Sued")) << lines[2];
  Picture(dlg, "nelo_fig1_0_new");
  // the OE flag stays
  ASSERT_TRUE(driver::Click(dlg, 1113));
  EXPECT_TRUE(Checked(dlg, 1113));
  // an ensemble's line gives its country and reference
  ASSERT_TRUE(driver::Choose(dlg, 1316, 2));
  EXPECT_EQ(Selected(dlg, 1114), "E Germany");
  EXPECT_EQ(driver::Text(dlg, 1115), "101");
  // the reference takes at most 3 characters
  ASSERT_TRUE(driver::Type(dlg, 1115, "10045"));
  // Of "10045" the first three characters stay. With country E still selected they give e100, so
  // the combo moves to the other ensemble.
  EXPECT_EQ(driver::Text(dlg, 1115), "100");
  EXPECT_TRUE(StartsWith(Selected(dlg, 1316), "e100 <")) << Selected(dlg, 1316);

  // the own ensemble's stored label: no ensemble combo, the countries of the ensemble's ECC
  CFigItem* item = Store(100, kOwnEnsembleLabelFig);
  // The pointer is fetched from the view again, so the checks below do not depend on the view
  // having kept the earlier dialog object.
  dlg = OpenStored<CEnsembleLabelDlg>(100, item);
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_FALSE(Checked(dlg, 1113));
  EXPECT_FALSE(Shown(dlg, 1316));
  EXPECT_FALSE(Shown(dlg, 1460));
  const auto countries = driver::Entries(dlg, 1114);
  ASSERT_EQ(countries.size(), 16u);
  EXPECT_EQ(countries[13], "D Germany");
  EXPECT_EQ(Selected(dlg, 1114), "E Germany");
  // The EId e0a1 has the reference 0a1, shown without its leading zero.
  EXPECT_EQ(driver::Text(dlg, 1115), "a1");
  EXPECT_EQ(LabelControl(dlg, 1451)->GetHexLabel(), LabelHex("Ensemble Eigen"));
  EXPECT_EQ(LabelControl(dlg, 1451)->GetSelctedChars(), 0xff00);
  ASSERT_TRUE(driver::Click(dlg, 1113));
  EXPECT_FALSE(Checked(dlg, 1113));
  Picture(dlg, "nelo_fig1_0_stored");
}

// ---- FIG 1/4 and FIG 1/6 ---------------------------------------------------------------

TEST_F(LabelDialogTest, ComponentLabelNewIsOtherEnsembleWithFreeInput) {
  auto* dlg = OpenNew<CComponentLabelDlg>(104);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Service Component Label [1/4]");
  EXPECT_TRUE(Checked(dlg, 1355));
  EXPECT_TRUE(Shown(dlg, 1397));
  EXPECT_FALSE(Checked(dlg, 1397));
  // The service follows from the chosen component, so its controls stay locked until free input is
  // switched on. Enabled looks at the enabled state alone and can also be true for a hidden
  // control.
  for (int id : {1019, 1272, 1306, 1273}) EXPECT_FALSE(Enabled(dlg, id)) << id;
  EXPECT_FALSE(Shown(dlg, 1312));
  EXPECT_FALSE(Shown(dlg, 1396));
  auto lines = driver::Entries(dlg, 1316);
  // Only the placeholder and the 16-bit default component; the 32-bit one appears after "Data
  // Service" is checked below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "(SC not defined)");
  EXPECT_TRUE(StartsWith(lines[1], "e123/2 <Nachbar Info")) << lines[1];
  Picture(dlg, "nelo_fig1_4_new");

  // a component's line gives its service and SCIdS
  ASSERT_TRUE(driver::Choose(dlg, 1316, 1));
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "e123 <")) << Selected(dlg, 1019);
  // Read from the member because the SCIdS edit is still hidden at this point; after the swap
  // below the edit shows the same value.
  EXPECT_EQ(dlg->m_strSCIdSEdit, "2");
  EXPECT_EQ(Selected(dlg, 1272), "E Germany");

  // free input swaps the component combo for the SCIdS edit and opens the SId controls
  ASSERT_TRUE(driver::Click(dlg, 1397));
  EXPECT_FALSE(Shown(dlg, 1316));
  EXPECT_FALSE(Shown(dlg, 1395));
  EXPECT_TRUE(Shown(dlg, 1312));
  EXPECT_TRUE(Shown(dlg, 1396));
  for (int id : {1019, 1272, 1306, 1273}) EXPECT_TRUE(Enabled(dlg, id)) << id;
  EXPECT_EQ(driver::Text(dlg, 1312), "2");
  // A second click must restore the first state completely, with the combo back and the service
  // controls locked again.
  ASSERT_TRUE(driver::Click(dlg, 1397));
  EXPECT_TRUE(Shown(dlg, 1316));
  EXPECT_FALSE(Shown(dlg, 1312));
  for (int id : {1019, 1272, 1306, 1273}) EXPECT_FALSE(Enabled(dlg, id)) << id;

  // "Data Service" refills both combos with the 32-bit services and components
  ASSERT_TRUE(driver::Click(dlg, 1307));
  lines = driver::Entries(dlg, 1316);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[1], "e2c0b002/3 <Nachbar Daten 3")) << lines[1];
  auto services = driver::Entries(dlg, 1019);
  ASSERT_EQ(services.size(), 2u);
  EXPECT_TRUE(StartsWith(services[1], "e2c0b002 <Nachbar Daten")) << services[1];
  // A 32-bit SId begins with an ECC and a 16-bit one has none, so the ECC combo 1306 is there only
  // for data services. 1308 and 1309 change places with it.
  EXPECT_TRUE(Shown(dlg, 1306));
  EXPECT_TRUE(Shown(dlg, 1308));
  EXPECT_FALSE(Shown(dlg, 1309));
  ASSERT_TRUE(driver::Click(dlg, 1307));
  services = driver::Entries(dlg, 1019);
  ASSERT_EQ(services.size(), 2u);
  EXPECT_TRUE(StartsWith(services[1], "e123 <")) << services[1];
  EXPECT_FALSE(Shown(dlg, 1306));
  EXPECT_TRUE(Shown(dlg, 1309));

  // the OE flag stays
  ASSERT_TRUE(driver::Click(dlg, 1355));
  EXPECT_TRUE(Checked(dlg, 1355));
}

TEST_F(LabelDialogTest, ComponentLabelOnAStoredOwnLabel) {
  // After the header come 01, the SCIdS 1 with the flag for a 32-bit SId clear, and d101. The
  // component line to be selected is therefore d101/1.
  CFigItem* item = Store(104, kOwnComponentLabelFig);
  auto* dlg = OpenStored<CComponentLabelDlg>(104, item);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_FALSE(Checked(dlg, 1355));
  EXPECT_FALSE(Shown(dlg, 1397));
  EXPECT_TRUE(StartsWith(Selected(dlg, 1316), "d101/1 (Eins Verkehr")) << Selected(dlg, 1316);
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "d101 (Radio Eins")) << Selected(dlg, 1019);
  for (const std::string& line : driver::Entries(dlg, 1316)) EXPECT_EQ(line.find('<'), std::string::npos) << line;
  EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), LabelHex("Eins Verkehr"));
  // Seven bits are set, so the first seven characters are selected: "Eins Ve".
  EXPECT_EQ(LabelControl(dlg, 1452)->GetSelctedChars(), 0xfe00);
  Picture(dlg, "nelo_fig1_4_stored");
}

TEST_F(LabelDialogTest, XpadLabelNewIsOwnEnsembleWithoutAnApplicationType) {
  auto* dlg = OpenNew<CXpadLabelDlg>(106);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: X-PAD User Application Label [1/6]");
  EXPECT_FALSE(Checked(dlg, 1355));
  EXPECT_FALSE(Shown(dlg, 1397));
  const auto types = driver::Entries(dlg, 1464);
  ASSERT_EQ(types.size(), 26u);
  EXPECT_EQ(types[0], "Dynamic Label");
  EXPECT_EQ(types[1], "App. type 4");
  EXPECT_EQ(types[9], "MOT");
  EXPECT_EQ(types[10], "MOT (CA)");
  EXPECT_EQ(types[11], "App. type 16");
  EXPECT_EQ(types[25], "App. type 30");
  // No type is selected in advance, so the operator has to choose one.
  EXPECT_EQ(Selected(dlg, 1464), "");
  EXPECT_TRUE(StartsWith(driver::Entries(dlg, 1316).at(1), "d101/1 (")) << driver::Entries(dlg, 1316).at(1);
  Picture(dlg, "nelo_fig1_6_new");

  // a stored one selects its type
  CFigItem* item = Store(106, "370601d1010C" + Lower(LabelHex("Eins MOT")) + "f000");
  dlg = OpenStored<CXpadLabelDlg>(106, item);
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(Selected(dlg, 1464), "MOT");
  EXPECT_TRUE(StartsWith(Selected(dlg, 1316), "d101/1 (")) << Selected(dlg, 1316);
  EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), LabelHex("Eins MOT"));
  Picture(dlg, "nelo_fig1_6_stored");
}

// ---- FIG 1/5 ------------------------------------------------------------------------------

TEST_F(LabelDialogTest, DataServiceLabelNewAndStored) {
  auto* dlg = OpenNew<CDataServiceLabelDlg>(105);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Data Service Label [1/5]");
  EXPECT_TRUE(Checked(dlg, 1269));
  for (int id : {1306, 1272, 1273}) EXPECT_TRUE(Enabled(dlg, id)) << id;
  EXPECT_TRUE(StartsWith(driver::Entries(dlg, 1019).at(1), "e2c0b002 <Nachbar Daten"));
  Picture(dlg, "nelo_fig1_5_new");
  // another ECC line recomputes the SId and reselects the service
  ASSERT_TRUE(driver::Choose(dlg, 1272, 12));
  ASSERT_TRUE(driver::Type(dlg, 1273, "b002"));
  EXPECT_EQ(Selected(dlg, 1019), "(Service not defined)");
  ASSERT_TRUE(driver::ChooseText(dlg, 1306, "E2 Germany 2"));
  // ECC e2, country c and the five-digit reference 0b002 make e2c0b002. The country and the
  // reference must survive the change of ECC for this to match.
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "e2c0b002 <")) << Selected(dlg, 1019);
  ASSERT_TRUE(driver::Click(dlg, 1269));
  EXPECT_TRUE(Checked(dlg, 1269));

  CFigItem* item = Store(105, kOwnDataLabelFig);
  dlg = OpenStored<CDataServiceLabelDlg>(105, item);
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_FALSE(Checked(dlg, 1269));
  for (int id : {1306, 1272, 1273}) EXPECT_FALSE(Enabled(dlg, id)) << id;
  EXPECT_TRUE(StartsWith(Selected(dlg, 1019), "e0d01234 (Daten Eins")) << Selected(dlg, 1019);
  // In e0d01234 the ECC is e0, the country d and the reference 01234, shown without its leading
  // zero.
  EXPECT_EQ(driver::Text(dlg, 1273), "1234");
  EXPECT_EQ(LabelControl(dlg, 1452)->GetSelctedChars(), 0xf000);
  Picture(dlg, "nelo_fig1_5_stored");
}

// ---- FIG 1/3 ------------------------------------------------------------------------------

TEST_F(LabelDialogTest, RegionLabelLoadsTheStoredLabelOfTheChosenRegion) {
  // Stored before the dialog opens, so that choosing region 12 below finds a FIG to load.
  Store(103, kNorthRegionFig);
  doc_.GetDataLists()->RegionLabels().SetEntry(0, 0x05, "Five            ", 0);
  auto* dlg = OpenNew<CRegionLabelDlg>(103);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Region Label [1/3]");
  const auto lines = driver::Entries(dlg, 1255);
  // "no Region" and the entries 12, 13 and 05 with upper part 0; "Upper One" has upper part 1 and
  // is left out.
  ASSERT_EQ(lines.size(), 4u);  // no region of another upper part
  EXPECT_EQ(lines[0], "00/00 (no Region)");
  // Region 05, added last, does not move in front of 12, so the lines are not sorted by number.
  EXPECT_TRUE(StartsWith(lines[1], "00/12 (North")) << lines[1];
  EXPECT_TRUE(Enabled(dlg, 1157));
  Picture(dlg, "nelo_fig1_3_new");

  struct Choice {
    const char* line;
    std::string hex;
    long mask;
    const char* lower;
  };
  // Region 13 has a name in the list, "East", but no stored FIG, so its label must be blank. It
  // comes after region 12 to show that the label loaded before is cleared.
  const Choice choices[] = {
      {"00/12", LabelHex("North"), 0xf800, "12"},
      {"00/13", LabelHex(""), 0, "13"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(ChoosePrefix(dlg, 1255, c.line));
    EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), c.hex);
    EXPECT_EQ(LabelControl(dlg, 1452)->GetSelctedChars(), c.mask);
    EXPECT_EQ(driver::Text(dlg, 1157), c.lower);
  }

  // typing selects the region's line and keeps the text as typed
  struct Typed {
    const char* text;
    const char* line;
  };
  // "5" and "05" mean the same region. No region has the number 3f, so that row must clear the
  // selection made by the row before it.
  const Typed typed[] = {{"5", "00/05 (Five"}, {"12", "00/12 (North"}, {"3f", ""}, {"05", "00/05 (Five"}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    ASSERT_TRUE(driver::Type(dlg, 1157, t.text));
    EXPECT_EQ(driver::Text(dlg, 1157), t.text);
    EXPECT_TRUE(StartsWith(Selected(dlg, 1255), t.line)) << Selected(dlg, 1255);
    // StartsWith accepts any line for an empty prefix, so the missing selection needs this check
    // of its own.
    if (!*t.line) {
      EXPECT_EQ(Selected(dlg, 1255), "");
    }
  }
  // The edit holds at most two characters, the hex digits of the region's lower part.
  ASSERT_TRUE(driver::Type(dlg, 1157, "123"));
  EXPECT_EQ(driver::Text(dlg, 1157), "12");

  // a stored label opens on its region
  dlg = OpenStored<CRegionLabelDlg>(103, List(103)->GetFirstItem());
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_TRUE(StartsWith(Selected(dlg, 1255), "00/12 (North")) << Selected(dlg, 1255);
  EXPECT_EQ(driver::Text(dlg, 1157), "12");
  EXPECT_EQ(LabelControl(dlg, 1452)->GetHexLabel(), LabelHex("North"));
  EXPECT_EQ(LabelControl(dlg, 1452)->GetSelctedChars(), 0xf800);
  Picture(dlg, "nelo_fig1_3_stored");
}

// ---- FIG 1/2 ------------------------------------------------------------------------------

TEST_F(LabelDialogTest, PtyDownloadingNewDialog) {
  auto* dlg = OpenNew<CPtyDownloadDlg>(102);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Programme Type Downloading (1/2)");
  EXPECT_EQ(Selected(dlg, 1316), "Coarse Code");
  // The coarse code kind offers no list; the code is typed into the combo's edit field.
  EXPECT_TRUE(driver::Entries(dlg, 1441).empty());
  EXPECT_EQ(driver::Text(dlg, 1441), "");
  EXPECT_TRUE(Shown(dlg, 1439));
  EXPECT_FALSE(Shown(dlg, 1440));
  EXPECT_FALSE(Shown(dlg, 1001));
  EXPECT_TRUE(Checked(dlg, 1443));
  EXPECT_TRUE(Shown(dlg, 1006));
  EXPECT_FALSE(Shown(dlg, 1007));
  EXPECT_EQ(Selected(dlg, 1006), "German");
  EXPECT_EQ(driver::Text(dlg, 1233), "08");
  for (int id : {1447, 1448, 1449, 1450}) EXPECT_FALSE(Shown(dlg, id)) << id;
  // each list ends with its blank line
  EXPECT_EQ(driver::Entries(dlg, 1006).size(), 45u);
  EXPECT_EQ(driver::Entries(dlg, 1006).back(), " ");
  EXPECT_EQ(driver::Entries(dlg, 1007).size(), 61u);
  EXPECT_EQ(driver::Entries(dlg, 1007).back(), " ");
  // With 61 lines and the blank at index 60, this is the last real language.
  EXPECT_EQ(driver::Entries(dlg, 1007)[59], "Background sound/clean feed");
  Picture(dlg, "nelo_fig1_2_new");

  // the language code and the lists
  struct LanguageCase {
    const char* action;  // "type" a code, "uncheck"/"check" the European box
    // The code to type; empty in the rows that click the box.
    const char* text;
    // The combo that must be visible after the step: 1006 for the European languages, 1007 for the
    // others.
    int list;
    const char* selected;
    const char* code;
  };
  // Each row starts from the state the row before left, so the order matters. Code 30 is in
  // neither list and selects the blank line. Unchecking the box then puts the other list on
  // Amharic but leaves 30 in the edit, and typing 30 again returns to the blank line. Text that is
  // no hex number, such as zz, stays as typed.
  const LanguageCase cases[] = {
      {"type", "0f", 1006, "French", "0f"},
      {"type", "30", 1006, " ", "30"},
      {"uncheck", "", 1007, "Amharic", "30"},
      {"type", "40", 1007, "Background sound/clean feed", "40"},
      {"type", "30", 1007, " ", "30"},
      {"type", "7e", 1007, "Arabic", "7e"},
      {"type", "zz", 1007, " ", "zz"},
      {"check", "", 1006, " ", "zz"},
      {"type", "2b", 1006, "Walloon", "2b"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.text);
    if (std::string(c.action) == "type")
      ASSERT_TRUE(driver::Type(dlg, 1233, c.text));
    else
      ASSERT_TRUE(driver::Click(dlg, 1443));
    EXPECT_TRUE(Shown(dlg, c.list));
    // The two lists are never visible together, and 1444 and 1445 each follow one of them.
    EXPECT_FALSE(Shown(dlg, c.list == 1006 ? 1007 : 1006));
    EXPECT_EQ(Shown(dlg, 1444), c.list == 1006);
    EXPECT_EQ(Shown(dlg, 1445), c.list == 1007);
    EXPECT_EQ(Selected(dlg, c.list), c.selected);
    EXPECT_EQ(driver::Text(dlg, 1233), c.code);
  }
  // choosing a language writes its code
  ASSERT_TRUE(driver::ChooseText(dlg, 1006, "Welsh"));
  EXPECT_EQ(driver::Text(dlg, 1233), "05");

  // the fine code kind lists the programme types and shows the fine code
  ASSERT_TRUE(driver::ChooseText(dlg, 1316, "Fine Code"));
  EXPECT_FALSE(Shown(dlg, 1439));
  EXPECT_TRUE(Shown(dlg, 1440));
  EXPECT_TRUE(Shown(dlg, 1001));
  EXPECT_TRUE(Shown(dlg, 1442));
  const auto coarse = driver::Entries(dlg, 1441);
  ASSERT_EQ(coarse.size(), 31u);
  EXPECT_EQ(coarse[0], "(Coarse C. not defined)");
  EXPECT_EQ(coarse[5], "04 Sport");
  EXPECT_EQ(driver::Text(dlg, 1441), "(Coarse C. not defined)");
  ASSERT_TRUE(driver::ChooseText(dlg, 1316, "Coarse Code"));
  // Going back to the coarse kind must empty the list again, not just hide the fine code.
  EXPECT_TRUE(driver::Entries(dlg, 1441).empty());
  EXPECT_FALSE(Shown(dlg, 1001));

  // the ECC controls follow their check box
  ASSERT_TRUE(driver::Click(dlg, 1446));
  for (int id : {1447, 1448, 1449, 1450}) EXPECT_TRUE(Shown(dlg, id)) << id;
  ASSERT_TRUE(driver::ChooseText(dlg, 1448, "E1 Austria"));
  EXPECT_EQ(driver::Entries(dlg, 1450).at(10), "A Austria");
  // The new ECC leaves no country selected, so one has to be chosen after it.
  EXPECT_EQ(Selected(dlg, 1450), "");
  ASSERT_TRUE(driver::Click(dlg, 1446));
  for (int id : {1447, 1448, 1449, 1450}) EXPECT_FALSE(Shown(dlg, id)) << id;
}

TEST_F(LabelDialogTest, PtyDownloadingOnStoredLabels) {
  // a label of the other list opens on that list with its line
  CFigItem* russian = Store(102, kPtyFineRussianFig);
  auto* dlg = OpenStored<CPtyDownloadDlg>(102, russian);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  EXPECT_EQ(Selected(dlg, 1316), "Fine Code");
  EXPECT_EQ(Selected(dlg, 1441), "04 Sport");
  // Fine code 0x11 of the stored FIG, shown in decimal.
  EXPECT_EQ(driver::Text(dlg, 1001), "17");
  // Code 56 belongs to the other list, so the stored label itself unchecks the European box.
  EXPECT_FALSE(Checked(dlg, 1443));
  EXPECT_TRUE(Shown(dlg, 1007));
  EXPECT_FALSE(Shown(dlg, 1006));
  EXPECT_EQ(Selected(dlg, 1007), "Russian");
  EXPECT_EQ(driver::Text(dlg, 1233), "56");
  EXPECT_EQ(LabelControl(dlg, 1438)->GetHexLabel(), LabelHex("Sport Russisch"));
  EXPECT_EQ(LabelControl(dlg, 1438)->GetSelctedChars(), 0xff00);
  Picture(dlg, "nelo_fig1_2_stored");

  // a coarse-code label with ECC and country
  CFigItem* french = Store(102, kPtyCoarseFrenchFig);
  dlg = OpenStored<CPtyDownloadDlg>(102, french);
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(Selected(dlg, 1316), "Coarse Code");
  // The low six bits of the byte a1 are 0x21, shown in decimal as 33. The coarse kind has no list,
  // so the code is read from the edit field.
  EXPECT_EQ(driver::Text(dlg, 1441), "33");
  EXPECT_TRUE(Checked(dlg, 1443));
  EXPECT_EQ(Selected(dlg, 1006), "French");
  // The stored FIG ends in e0d0, ECC e0 and country d, and their presence checks the box and shows
  // the four ECC controls.
  EXPECT_TRUE(Checked(dlg, 1446));
  for (int id : {1447, 1448, 1449, 1450}) EXPECT_TRUE(Shown(dlg, id)) << id;
  EXPECT_TRUE(StartsWith(driver::Text(dlg, 1448), "E0")) << driver::Text(dlg, 1448);
  EXPECT_EQ(Selected(dlg, 1450), "D Germany");
  Picture(dlg, "nelo_fig1_2_stored_ecc");
}

TEST_F(LabelDialogTest, PtyDownloadingInServerModeKeepsTheFocusOnOk) {
  // The mode must be set before the dialog opens, as in the table test above.
  doc_.workMode = kWorkModeServer;
  auto* dlg = OpenNew<CPtyDownloadDlg>(102);
  ASSERT_TRUE(dlg && dlg->HasWindow());
  dlg->activateWindow();
  // Until the window is active none of its controls can have the focus, and the checks below would
  // fail for that reason alone.
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dlg; }));
  QWidget* ok = Control(dlg, 1);
  ASSERT_TRUE(WaitFor([&] { return ok->hasFocus(); }));
  // The cast requires the OK button to be a CFocusKeeperButton. The count of 0 goes with the loop
  // below, where none of the four controls may keep the focus.
  EXPECT_EQ(static_cast<CFocusKeeperButton*>(ok)->AllowedCount(), 0);
  for (int id : {1233, 1001, 1006, 1441}) {
    SCOPED_TRACE(id);
    Control(dlg, id)->setFocus();
    // The focus may come back only after events have run, so the test waits for it and does not
    // check at once.
    EXPECT_TRUE(WaitFor([&] { return ok->hasFocus(); }));
  }
  EXPECT_FALSE(Shown(dlg, 2));
}

}  // namespace
}  // namespace vyd::figencoding::testing
