// The stream definition sheet as a wizard on the offscreen platform: the page sequences
// by type and external choice, the name's uniqueness, the encoder, coding-mode and rate
// pages with the rate lists and the granted maximum, the incoming id and the capacities,
// GetStreamData and its stream ids, and pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QPushButton>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "mainprogram/ui/sheets/StreamSheet.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Answers the sheet's questions from public fields that a test may change, and logs the id ranges
// and rate requests it receives.
class StreamDoc final : public IStreamSheetDocument {
 public:
  bool IsHsdInput() override { return hsd; }
  bool IsLsdInput() override { return lsd; }
  bool IsOffline() override { return false; }
  int GetHsdDataRate() override { return hsdRate; }
  // Answers start + 1 rather than start, so an id taken from here can be told apart from a plain
  // range start.
  uint32_t GetFreeStreamId(uint32_t start, uint32_t end) override {
    asked.push_back({start, end});
    return start + 1;
  }
  // Logs only how many streams the passed configuration holds. An empty granted value plays the
  // request that gets no answer.
  std::optional<int> RequestMaxRate(uint32_t, const CConfiguration& configuration) override {
    requests.push_back(configuration.GetStreamList().size());
    return granted;
  }
  bool hsd = true, lsd = false;
  int hsdRate = 4;
  std::optional<int> granted = 999;
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  std::vector<size_t> requests;
};

CCodecData Slot(uint8_t address, uint8_t model, uint8_t reserved, int number, const char* name) {
  CCodecData c;
  c.SetAddress(address);
  c.SetEquipment(model);
  c.SetReservedSlots(reserved);
  c.SetNumber(number);
  c.SetName(name);
  return c;
}

class StreamWizard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  // Each call builds a fresh sheet, so pages added for an earlier case do not carry over. The
  // document, encoder table and stream list are handed over before Create, when the first page
  // comes up and may already need them.
  void Open() {
    sheet_ = std::make_unique<CPSStreamCfg>("Stream Definition");
    sheet_->SetDocument(&doc_);
    codecs_ = {};
    // Slots that are not filled below keep address 255. The encoder page is expected to list just
    // the three filled ones.
    for (CCodecData& c : codecs_) c.SetAddress(255);
    codecs_[0] = Slot(129, 18, 4, 1, "Radio One");
    codecs_[1] = Slot(130, 19, 2, 2, "Radio Two");
    codecs_[2] = Slot(113, 1, 3, 3, "ADR");
    sheet_->m_codec.SetCodecTable(&codecs_, 3);
    sheet_->m_name.m_pStreams = &streams_;
    sheet_->SetWizardMode();
    sheet_->Create();
    QApplication::processEvents();
  }
  // Reads the captions of the pages the sheet holds at this moment, in order, whether or not they
  // have been visited. This makes a rebuilt sequence visible right after Next.
  std::vector<std::string> Pages() {
    std::vector<std::string> v;
    for (int i = 0; i < sheet_->GetPageCount(); ++i) v.push_back(sheet_->GetPage(i)->Template().caption);
    return v;
  }
  void Next() { sheet_->PressButton(platform::PSBTN_NEXT); }
  platform::PropertyPage* Active() { return sheet_->GetActivePage(); }
  void Picture(const char* name) {
    EXPECT_TRUE(sheet_->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }

  StreamDoc doc_;
  CCodecTable codecs_{};
  CStreamList streams_;
  platform::ScriptedMessageService boxes_;
  // Declared last and so destroyed first: the sheet holds pointers to doc_, codecs_ and streams_,
  // which have to outlive it.
  std::unique_ptr<CPSStreamCfg> sheet_;
};

// A new sheet holds only Type and Name; leaving the type page with Next puts in the pages that the
// choice needs. Virtual audio differs from audio only in lacking the encoder page.
TEST_F(StreamWizard, PageSequencesByType) {
  struct Case {
    const char* what;
    int radio;
    bool isVirtual;
    std::vector<std::string> pages;
  } cases[] = {
      {"audio", 1016, false, {"Type", "Audio Encoder", "Name", "Coding Mode", "Rate"}},
      {"virtual audio", 1016, true, {"Type", "Name", "Coding Mode", "Rate"}},
      {"external", 1170, false, {"Type", "Type of External Input", "Name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Name"}));
    ASSERT_TRUE(driver::Click(&sheet_->m_type, c.radio));
    if (c.isVirtual) {
      ASSERT_TRUE(driver::Click(&sheet_->m_type, 1402));
    }
    Next();
    EXPECT_EQ(Pages(), c.pages);
    // Ends the running sheet before the next round of Open replaces it.
    sheet_->EndDialog(platform::IDCANCEL);
  }
  // FIG (of an edited stream's type page) ends the wizard after the name page
  Open();
  // The type is set in the member and carried to the controls by UpdateData(false), so that Next
  // finds FIG there and not the earlier selection.
  sheet_->m_type.m_nType = kTypeFig;
  sheet_->m_type.UpdateData(false);
  Next();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Name"}));
  EXPECT_EQ(Active(), &sheet_->m_name);
  EXPECT_TRUE(sheet_->Button(platform::ID_WIZFINISH)->isVisible());
}

// Walks one sheet back and forth, so each choice has to remove the pages that the previous one
// added. The order of the steps matters: packet mode data comes late because its effect on the
// rate page is not undone.
TEST_F(StreamWizard, ExternalChoicesRebuildTheRest) {
  Open();
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1170));
  Next();
  ASSERT_EQ(Active(), &sheet_->m_extInput);
  Picture("mainprogram_stream_external.png");
  // FIG: incoming id and capacities
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1061));
  Next();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Type of External Input", "Name", "Incoming Stream Id",
                                               "Transmitting Capacities"}));
  // The type number comes from the choice on the second page, while the type page itself only says
  // that the stream is external.
  EXPECT_EQ(sheet_->m_type.GetStreamType(), 4);
  EXPECT_TRUE(sheet_->m_type.IsExternal());
  // back, and Audio replaces them by the rate and the incoming id
  sheet_->PressButton(platform::PSBTN_BACK);
  ASSERT_EQ(Active(), &sheet_->m_extInput);
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1062));
  Next();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Type of External Input", "Name", "Rate", "Incoming Stream Id"}));
  // Free input has to be still off here, or the check after the packet mode step would prove
  // nothing.
  EXPECT_FALSE(sheet_->m_rate.IsFreeInput());
  EXPECT_EQ(sheet_->m_rate.m_nSlots, 4);  // the HSD data rate choice
  // Custom: TID 8 is refused; TID 5 adds only the incoming id
  sheet_->PressButton(platform::PSBTN_BACK);
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1063));
  // 8 is the first value past the range 0 to 7. The refusal leaves the page active, so the text
  // can be corrected without going back.
  ASSERT_TRUE(driver::Type(&sheet_->m_extInput, 1381, "8"));
  Next();
  EXPECT_EQ(Active(), &sheet_->m_extInput);
  EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 0 and 7.");
  ASSERT_TRUE(driver::Type(&sheet_->m_extInput, 1381, "5"));
  Next();
  EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Type of External Input", "Name", "Incoming Stream Id"}));
  // Packet mode data switches the rate page to free input for good
  sheet_->PressButton(platform::PSBTN_BACK);
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1060));
  Next();
  EXPECT_TRUE(sheet_->m_rate.IsFreeInput());
  // 56 kbit/s corresponds to 168 rate bytes, at three bytes for each kbit/s.
  EXPECT_EQ(sheet_->m_rate.m_nFreeRate, 56u);
  sheet_->PressButton(platform::PSBTN_BACK);
  // Going back to Audio, which used the rate list earlier in this test, no longer brings the list
  // back.
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1062));
  Next();
  EXPECT_TRUE(sheet_->m_rate.IsFreeInput());
}

// The typed name differs from the stored one in case and in surrounding blanks, and is refused all
// the same, so neither makes a name unique.
TEST_F(StreamWizard, NamesAreUnique) {
  CStreamData one;
  one.SetName("Radio One");
  one.SetId(1);
  streams_.push_back(one);
  Open();
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1016));
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1402));  // virtual: no encoder page
  Next();
  ASSERT_EQ(Active(), &sheet_->m_name);
  ASSERT_TRUE(driver::Type(&sheet_->m_name, 1095, "  radio ONE "));
  Next();
  EXPECT_EQ(Active(), &sheet_->m_name);
  EXPECT_EQ(boxes_.Texts().back(), "The entered stream name is not unique. Please enter a different one !");
  // the edited stream may keep its own name
  sheet_->m_name.m_nStreamId = 1;
  Next();
  EXPECT_EQ(Active(), &sheet_->m_mode);
}

// Follows the longest audio path to Finish: the encoder choice fills in the name, the coding mode
// has to be chosen, and the rate page offers a list with a default.
TEST_F(StreamWizard, EncoderCodingModeAndRate) {
  Open();
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1016));
  Next();
  ASSERT_EQ(Active(), &sheet_->m_codec);
  const std::vector<std::string> encoders = driver::Entries(&sheet_->m_codec, 1073);
  ASSERT_EQ(encoders.size(), 3u);
  Picture("mainprogram_stream_encoder.png");
  // the MPEG encoder with 4 slots
  ASSERT_TRUE(driver::Choose(&sheet_->m_codec, 1073, 0));
  Next();
  // Nothing was typed: the name page has taken over the name of the chosen encoder slot, which
  // also lets the following Next pass.
  EXPECT_EQ(sheet_->m_name.m_strName, "Radio One");
  Next();
  ASSERT_EQ(Active(), &sheet_->m_mode);
  // no coding mode chosen yet: Next is refused
  Next();
  EXPECT_EQ(Active(), &sheet_->m_mode);
  EXPECT_EQ(boxes_.Texts().back(), "You have to enter a coding mode !");
  ASSERT_TRUE(driver::ChooseText(&sheet_->m_mode, 1025, "joint stereo"));
  Picture("mainprogram_stream_mode.png");
  Next();
  ASSERT_EQ(Active(), &sheet_->m_rate);
  std::vector<std::string> rates = driver::Entries(&sheet_->m_rate, 1023);
  ASSERT_FALSE(rates.empty());
  // Rates are padded to three digits, hence the leading blank before 64.
  EXPECT_EQ(rates.front(), " 64 kBit/s");
  EXPECT_EQ(rates.back(), "256 kBit/s");
  EXPECT_EQ(driver::Text(&sheet_->m_rate, 1023), "192 kBit/s");  // the default
  EXPECT_EQ(doc_.requests, std::vector<size_t>{1});  // the stream alone in the configuration copy
  Picture("mainprogram_stream_rate.png");
  sheet_->PressButton(platform::PSBTN_FINISH);
  EXPECT_FALSE(sheet_->IsRunning());
  CStreamData s;
  // Called after the sheet has closed, so the values have to remain in the page objects beyond
  // Finish.
  ASSERT_TRUE(sheet_->GetStreamData(s));
  // Rate bytes are three times the rate in kbit/s: 192 * 3 = 576, which is what 192 kbit/s carries
  // in 24 ms.
  EXPECT_EQ(s.GetRate(), 576u);
  EXPECT_EQ(s.GetCodingMode(), 5u);
  EXPECT_EQ(s.GetId(), 1u);  // the encoder slot's number
  EXPECT_EQ(s.GetCodecAddress(), 129);
}

// Runs the same choices twice, once with a granted maximum and once without an answer, so that
// only the upper end of the rate list may differ.
TEST_F(StreamWizard, GrantedMaximumAndItsTimeOut) {
  for (std::optional<int> granted : {std::optional<int>(72), std::optional<int>()}) {
    // Has to be set before the rate page is reached, as the page asks for the maximum on the way
    // in.
    doc_.granted = granted;
    Open();
    ASSERT_TRUE(driver::Click(&sheet_->m_type, 1016));
    Next();
    ASSERT_TRUE(driver::Choose(&sheet_->m_codec, 1073, 1));  // DAB+, 2 slots
    // Two steps: from the encoder to the name page, which already holds the encoder's name, and
    // from there to the coding mode.
    Next();
    Next();
    ASSERT_TRUE(driver::ChooseText(&sheet_->m_mode, 1025, "stereo + SBR"));
    Next();
    ASSERT_EQ(Active(), &sheet_->m_rate);
    const std::vector<std::string> rates = driver::Entries(&sheet_->m_rate, 1023);
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.front(), " 24 kBit/s");
    // 72 granted; without an answer the 2 slots (128 kbit/s) limit the list to 112
    EXPECT_EQ(rates.back(), granted ? " 72 kBit/s" : "112 kBit/s");
    // The page must show some text in control 1108 in both rounds; its wording is not checked.
    EXPECT_EQ(FromQString(sheet_->m_rate.GetDlgItem(1108)->property("text").toString()).empty(), false);
    sheet_->EndDialog(platform::IDCANCEL);
  }
}

// The sequence changes as soon as the encoder is chosen, without a Next. The skipped pages are
// given fixed values instead: 576 rate bytes, which is 192 kbit/s, and coding mode 5, the number
// that joint stereo has in the test of the full path.
TEST_F(StreamWizard, AdrConverterSkipsCodingModeAndRate) {
  Open();
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1016));
  Next();
  ASSERT_TRUE(driver::Choose(&sheet_->m_codec, 1073, 2));
  EXPECT_EQ(Pages(), (std::vector<std::string>{"Type", "Audio Encoder", "Name"}));
  EXPECT_EQ(sheet_->m_rate.GetRateBytes(), 576u);
  EXPECT_EQ(sheet_->m_mode.m_nMode, 5);
  EXPECT_FALSE(sheet_->m_codec.m_bDabPlus);
}

// Takes an external FIG stream through its last two pages, then reads the finished sheet several
// times with different held ids.
TEST_F(StreamWizard, IncomingIdCapacitiesAndStreamIds) {
  Open();
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1170));
  Next();
  ASSERT_TRUE(driver::Click(&sheet_->m_extInput, 1061));
  Next();
  Next();
  ASSERT_EQ(Active(), &sheet_->m_extId);
  EXPECT_FALSE(sheet_->m_extId.GetDlgItem(1387)->isEnabled());  // no id stored: "take the first"
  ASSERT_TRUE(driver::Click(&sheet_->m_extId, 1386));
  // The field is read as hexadecimal: 1000 is 4096, one above the limit 0xfff.
  ASSERT_TRUE(driver::Type(&sheet_->m_extId, 1387, "1000"));
  Next();
  EXPECT_EQ(Active(), &sheet_->m_extId);
  EXPECT_EQ(boxes_.Texts().back(), "Please enter a valid stream id between 0 and 0xfff.");
  // "take the first": the disabled field is still read and checked, the id becomes 0xFFFF
  ASSERT_TRUE(driver::Click(&sheet_->m_extId, 1385));
  Next();
  EXPECT_EQ(Active(), &sheet_->m_extId);
  // The id choice is taken up again for a moment so that the field can be edited. 2a passes the
  // check, yet with "take the first" chosen afterwards the id becomes 0xFFFF and not 0x2A.
  ASSERT_TRUE(driver::Click(&sheet_->m_extId, 1386));
  ASSERT_TRUE(driver::Type(&sheet_->m_extId, 1387, "2a"));
  ASSERT_TRUE(driver::Click(&sheet_->m_extId, 1385));
  Next();
  EXPECT_EQ(sheet_->m_extId.m_nId, 0xFFFFu);
  ASSERT_EQ(Active(), &sheet_->m_extBps);
  // One above the limit. Finish goes through the same check as Next, so the sheet stays open.
  ASSERT_TRUE(driver::Type(&sheet_->m_extBps, 1394, "228001"));
  sheet_->PressButton(platform::PSBTN_FINISH);
  EXPECT_TRUE(sheet_->IsRunning());
  EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 0 and 228000.");
  // 1394 is the maximum and 1393 the average, as GetBPSmax and GetBPSave show below.
  ASSERT_TRUE(driver::Type(&sheet_->m_extBps, 1394, "2000"));
  ASSERT_TRUE(driver::Type(&sheet_->m_extBps, 1393, "1500"));
  Picture("mainprogram_stream_capacities.png");
  sheet_->PressButton(platform::PSBTN_FINISH);
  EXPECT_FALSE(sheet_->IsRunning());
  // an external stream keeps 4003, takes the first free id for 12
  struct Case {
    uint32_t held, expected;
  } cases[] = {{4003, 4003}, {12, 4001}};
  for (const Case& c : cases) {
    // GetStreamData takes the held id from the name page on each call. For 12 it asks the
    // document, which answers start + 1, so 4001 means that the search began at 4000.
    sheet_->m_name.m_nStreamId = c.held;
    CStreamData s;
    ASSERT_TRUE(sheet_->GetStreamData(s));
    EXPECT_EQ(s.GetId(), c.expected);
    EXPECT_EQ(s.GetType(), 4);
    EXPECT_EQ(s.GetBPSmax(), 2000u);
    EXPECT_EQ(s.GetBPSave(), 1500u);
    EXPECT_EQ(s.GetExtStreamId(), 0xFFFFu);
    EXPECT_TRUE(s.IsExternal());
  }
  // without a document nothing is filled
  sheet_->SetDocument(nullptr);
  // Carries a name beforehand, so that a partial fill would show up.
  CStreamData untouched;
  untouched.SetName("keep");
  EXPECT_FALSE(sheet_->GetStreamData(untouched));
  EXPECT_EQ(untouched.GetName(), "keep");
}

// Builds the sheet by hand instead of through Open, because the edit flag, the type and the info
// text have to be in place before Create, and the sheet is not a wizard here.
TEST_F(StreamWizard, AnEditedStreamKeepsItsType) {
  sheet_ = std::make_unique<CPSStreamCfg>("Stream Definition");
  sheet_->SetDocument(&doc_);
  sheet_->m_type.SetEditFlag(true);
  // Type 2 with 0 as second argument maps to kTypePacket, whose radio button is 1080.
  sheet_->m_type.SetStreamType(2, 0);  // packet mode data
  sheet_->m_type.m_strInfo = "The type of a defined stream cannot be changed.";
  sheet_->Create();
  QApplication::processEvents();
  EXPECT_EQ(sheet_->m_type.m_nType, kTypePacket);
  EXPECT_TRUE(sheet_->m_type.GetDlgItem(1170)->isHidden());   // no "External STI stream"
  EXPECT_FALSE(sheet_->m_type.GetDlgItem(1383)->isHidden());  // "Custom" shown
  EXPECT_FALSE(sheet_->m_type.GetDlgItem(1016)->isEnabled());
  EXPECT_FALSE(sheet_->m_type.GetDlgItem(1424)->isHidden());
  Picture("mainprogram_stream_type_edited.png");
  ASSERT_TRUE(driver::Click(&sheet_->m_type, 1383));
  EXPECT_EQ(boxes_.Texts().back(), "You cannot change the type of a stream!");
  // The click has already moved the selection when the message appears, so both the member and the
  // radio button have to be back at packet mode.
  EXPECT_EQ(sheet_->m_type.m_nType, kTypePacket);
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(&sheet_->m_type, 1080)->isChecked());
  // the name page and the incoming-id page, for the pictures
  sheet_->SetActivePage(&sheet_->m_name);
  Picture("mainprogram_stream_name.png");
  // A page has to belong to the sheet before it can be made active. The id is set before
  // activation too, which is when it reaches the field, shown as hexadecimal in capitals.
  sheet_->AddPage(&sheet_->m_extId);
  sheet_->m_extId.m_nId = 0x2A;
  sheet_->SetActivePage(&sheet_->m_extId);
  EXPECT_EQ(driver::Text(&sheet_->m_extId, 1387), "2A");
  EXPECT_TRUE(sheet_->m_extId.GetDlgItem(1387)->isEnabled());  // an id is stored
  Picture("mainprogram_stream_incoming_id.png");
  sheet_->EndDialog(platform::IDCANCEL);
}

TEST_F(StreamWizard, NewStreamTypePage) {
  // With both inputs off and IsOffline answering false, no source for an external stream is left.
  // The values are set before Open because the page is checked straight after it.
  doc_.hsd = false;
  doc_.lsd = false;
  Open();
  EXPECT_FALSE(sheet_->m_type.GetDlgItem(1170)->isEnabled());  // no HSD or LSD input, not offline
  EXPECT_TRUE(sheet_->m_type.GetDlgItem(1018)->isHidden());
  Picture("mainprogram_stream_type.png");
}

// Works on a page without sheet or window, so only the conversion between rate bytes and kbit/s is
// tested: 384 bytes / 3 = 128, and back again.
TEST(StreamRatePage, SetRateAndGetRateBytes) {
  MakeApplication();
  CPPStreamRate page;
  page.SetRate(1);
  // One byte does not make up a whole kbit/s and leaves the rate at 0.
  EXPECT_EQ(page.m_nRate, 0);
  page.SetRate(384);
  EXPECT_EQ(page.m_nRate, 128);
  EXPECT_EQ(page.GetRateBytes(), 384u);
  page.SetFreeInput();
  // With free input the rate goes to the other member: 168 / 3 = 56. m_nRate drops to 0, and
  // GetRateBytes computes 56 * 3 from the free rate.
  page.SetRate(168);
  EXPECT_EQ(page.m_nFreeRate, 56u);
  EXPECT_EQ(page.m_nRate, 0);
  EXPECT_EQ(page.GetRateBytes(), 168u);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
