// The control's properties, methods and persistence without the widget: with and without
// a window, the short-label mask of long labels, and the property exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelcontrol/MirrelModel.h"

namespace vyd::labelcontrol {
namespace {

// Sets properties, codes and marks on a MirrelModel and reads them back as label texts, mask, item
// list and saved properties. Codes and marks live in the list that CreateWindow builds from the
// stored properties; before that call there is nowhere to keep them. A new label length makes the
// items anew and loses both, while switching the hex row loses only the marks, so the length has
// to be set before the codes and the marks. Save and Load carry the properties through a
// PropertyBag, but neither codes nor marks.
std::string Twenties(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "20";
  return s;
}

// Each test gets a new model with default properties and its window already made, so codes and
// marks can be set at once.
class MirrelModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model_.CreateWindow(); }
  MirrelModel model_;
};

// Without a window the hex label is still as long as the stored label length, all spaces: 32
// digits at first, 8 after SetLabelLength(4), none for a negative length. The other label texts
// are empty instead of blank.
TEST(MirrelModelWithoutWindow, AnswersWithTheEmptyForms) {
  MirrelModel m;
  EXPECT_FALSE(m.HasWindow());
  EXPECT_EQ(m.GetHexLabel(), Twenties(16));
  EXPECT_EQ(m.GetLabel(), "");
  EXPECT_EQ(m.GetShortLabel(), "");
  EXPECT_EQ(m.GetUnicodeLabel(), u"");
  EXPECT_EQ(m.GetUnicodeShortLabel(), u"");
  EXPECT_EQ(m.GetSelctedChars(), 0);
  EXPECT_EQ(m.GetStringLabel("4142"), "AB");  // needs no window

  // setters store their value and change nothing else
  m.SetHexLabel("414243");
  m.SetSelctedChars(0xFFFF);
  m.SetLabelLength(4);
  m.SetShortLabelLength(2);
  m.SetShowHexcode(false);
  // With a window SetLabelLength and SetShowHexcode do set this flag, as tests further down check.
  EXPECT_FALSE(m.IsModified());
  EXPECT_EQ(m.GetLabelLength(), 4);
  EXPECT_EQ(m.GetShortLabelLength(), 2);
  EXPECT_FALSE(m.GetShowHexcode());
  EXPECT_EQ(m.GetHexLabel(), Twenties(4));
  EXPECT_EQ(m.GetSelctedChars(), 0);
  m.SetLabelLength(-3);
  EXPECT_EQ(m.GetHexLabel(), "");

  // the window is made from the stored values
  m.SetLabelLength(4);
  m.CreateWindow();
  EXPECT_EQ(m.List()->Characters(), 4u);
  EXPECT_FALSE(m.List()->HexRow());
  // One font size of 10, as each character has a single item without the hex row; with the row a
  // column is twice as wide.
  EXPECT_EQ(m.List()->ColumnWidth(), 10);
  // Four spaces and not "ABC": the codes set before the window existed were not kept for it.
  EXPECT_EQ(m.GetLabel(), "    ");
  EXPECT_TRUE(m.Editor()->InsertMode());
}

TEST_F(MirrelModelTest, ANewControl) {
  EXPECT_EQ(model_.GetHexLabel(), Twenties(16));
  EXPECT_EQ(model_.GetLabel(), std::string(16, ' '));
  EXPECT_EQ(model_.GetUnicodeLabel(), std::u16string(16, u' '));
  EXPECT_EQ(model_.GetToolTipText(), "Here you can spezify the label ! Select the shortlabel with mouse !");
  EXPECT_TRUE(model_.GetShowToolTip());
  EXPECT_EQ(model_.GetFontSize(), 10);
  EXPECT_EQ(model_.GetLabelLength(), 16);
  EXPECT_EQ(model_.GetShortLabelLength(), 8);
  EXPECT_EQ(model_.GetCharacterSet(), 0);
  EXPECT_TRUE(model_.GetShowHexcode());
  EXPECT_TRUE(model_.GetEnabled());
  EXPECT_EQ(model_.GetBackColor(), 0x80000005u);
  EXPECT_EQ(model_.GetForeColor(), 0x80000008u);
  const LabelList& list = *model_.List();
  // Two items for each of the 16 characters, the character and its hex code.
  EXPECT_EQ(list.ItemCount(), 32u);
  EXPECT_EQ(list.ColumnWidth(), 20);
  EXPECT_EQ(list.ItemHeight(), 20);
  // 16 columns of 20 plus 5 give 325, and two rows of 20 plus 9 give 49.
  EXPECT_EQ(model_.InitialExtent(), (Extent{325, 49}));
}

TEST_F(MirrelModelTest, HexLabelAndTheLabelTexts) {
  model_.SetHexLabel("4142");
  EXPECT_TRUE(model_.IsModified());
  EXPECT_EQ(model_.GetLabel(), "AB" + std::string(14, ' '));
  EXPECT_EQ(model_.GetHexLabel(), "4142" + Twenties(14));

  model_.SetHexLabel("24418A" + Twenties(13));
  EXPECT_EQ(model_.GetLabel(), "\xAE" "A\xAE" + std::string(13, ' '));
  EXPECT_EQ(model_.GetUnicodeLabel(), u"\u00A4A\u00D1" + std::u16string(13, u' '));
  // The set changes only how codes are read, not the codes: 0x8A turns from U+00D1 into U+008A
  // without a new SetHexLabel.
  model_.SetCharacterSet(2);
  EXPECT_EQ(model_.GetUnicodeLabel(), u"\u00A4A\u008A" + std::u16string(13, u' '));
  model_.SetCharacterSet(9);  // no conversion
  EXPECT_EQ(model_.GetUnicodeLabel(), u"$A\u008A" + std::u16string(13, u' '));

  // pairs that are no hex digits give spaces, like missing ones
  model_.SetHexLabel("41zz43");
  // The unreadable pair keeps its place as a space, so 43 stays the third character and does not
  // move up.
  EXPECT_EQ(model_.GetHexLabel(), "412043" + Twenties(13));
  // text beyond the label is not read
  model_.SetHexLabel(Twenties(16) + "4142");
  EXPECT_EQ(model_.GetHexLabel(), Twenties(16));
}

TEST_F(MirrelModelTest, ShortLabelMask) {
  model_.SetHexLabel("4142434445464748494A4B4C4D4E4F50");
  // All 16 characters are asked for, but the short-label length of 8 keeps the first eight in
  // character order: bits 15 to 8, or 0xFF00.
  model_.SetSelctedChars(0xFFFF);
  EXPECT_EQ(model_.GetSelctedChars(), 0xFF00);
  EXPECT_EQ(model_.GetShortLabel(), "ABCDEFGH");
  EXPECT_EQ(model_.GetUnicodeShortLabel(), u"ABCDEFGH");

  model_.SetSelctedChars(0x8421);  // characters 0, 5, 10, 15
  EXPECT_EQ(model_.GetShortLabel(), "AFKP");
  // Shortening drops the surplus marks themselves and not just the text. A is bit 15 and F is bit
  // 10, so 0x8400 remains of 0x8421.
  model_.SetShortLabelLength(2);  // keeps the first two in character order
  EXPECT_EQ(model_.GetShortLabel(), "AF");
  EXPECT_EQ(model_.GetSelctedChars(), 0x8400);
  model_.SetShortLabelLength(40);  // never limits beyond the label
  // Sets every bit of the mask; with 16 characters only the low 16 bits have a character, hence
  // 0xFFFF.
  model_.SetSelctedChars(-1);
  EXPECT_EQ(model_.GetSelctedChars(), 0xFFFF);
  model_.SetShortLabelLength(-1);
  EXPECT_EQ(model_.GetSelctedChars(), 0);
}

// A label longer than 32 characters: the first N - 32 characters have no mask bit.
TEST_F(MirrelModelTest, MaskOfALongLabel) {
  model_.SetLabelLength(40);
  // Raised as well, because a limit of 8 would cut the 32 marks expected below.
  model_.SetShortLabelLength(40);
  model_.SetSelctedChars(-1);
  const LabelList& list = *model_.List();
  // Character c has bit 39 - c, so characters 0 to 7 would need bits 39 to 32 and stay unmarked.
  for (size_t c = 0; c < 40; ++c) EXPECT_EQ(list.At(c).selected, c >= 8) << c;
  // The getter returns a signed number, in which all 32 bits set read as -1; the cast compares the
  // bits.
  EXPECT_EQ(static_cast<uint32_t>(model_.GetSelctedChars()), 0xFFFFFFFFu);
  model_.SetSelctedChars(0);
  // Marked through the list because no mask value can reach character 3 of 40.
  model_.List()->ToggleSelection(model_.List()->ItemOf(3), 40);  // marked, but without a bit
  model_.List()->ToggleSelection(model_.List()->ItemOf(39), 40);
  // Only character 39, bit 0, shows in the mask, while the short label below holds both
  // characters. For a long label the mask does not tell the whole selection.
  EXPECT_EQ(model_.GetSelctedChars(), 1);
  EXPECT_EQ(model_.GetShortLabel().size(), 2u);
}

TEST_F(MirrelModelTest, LabelLengthBuildsTheItemsAnew) {
  model_.SetHexLabel("4142");
  model_.SetSelctedChars(0x8000);
  // Clears what the two setters above may have left, so that the next check sees the effect of
  // SetLabelLength alone.
  model_.SetModifiedFlag(false);
  model_.SetLabelLength(8);
  EXPECT_TRUE(model_.IsModified());
  EXPECT_EQ(model_.GetHexLabel(), Twenties(8));
  EXPECT_EQ(model_.GetSelctedChars(), 0);
  // no range check: a large length is that many characters, built without a fixed buffer
  model_.SetLabelLength(32767);
  // Two items for each of 32767 characters, the largest signed 16-bit number; the hex label has
  // the same count, at two digits for each.
  EXPECT_EQ(model_.List()->ItemCount(), 65534u);
  EXPECT_EQ(model_.GetHexLabel().size(), 65534u);
  model_.SetLabelLength(-1);
  EXPECT_EQ(model_.List()->ItemCount(), 0u);
  EXPECT_EQ(model_.GetLabel(), "");
}

TEST_F(MirrelModelTest, ShowHexcodeKeepsTheCodesButNotTheSelection) {
  model_.SetHexLabel("52616469");
  // Marks the first two characters, so that the 0 read after the switch shows a real loss.
  model_.SetSelctedChars(0xC000);
  model_.SetModifiedFlag(false);
  model_.SetShowHexcode(false);
  EXPECT_TRUE(model_.IsModified());
  EXPECT_EQ(model_.List()->ItemCount(), 16u);
  EXPECT_EQ(model_.List()->ColumnWidth(), 10);
  EXPECT_EQ(model_.GetHexLabel(), "52616469" + Twenties(12));
  EXPECT_EQ(model_.GetSelctedChars(), 0);
  // 16 columns of 10 plus 5, and one row of 20 plus 9.
  EXPECT_EQ(model_.InitialExtent(), (Extent{165, 29}));
  // Marked again to show that switching the row back on drops the marks too.
  model_.SetSelctedChars(0x4000);
  model_.SetShowHexcode(true);
  EXPECT_EQ(model_.List()->ItemCount(), 32u);
  EXPECT_EQ(model_.List()->ColumnWidth(), 20);
  EXPECT_EQ(model_.GetLabel(), "Radi" + std::string(12, ' '));
  EXPECT_EQ(model_.GetSelctedChars(), 0);
  // the same value again changes nothing
  model_.SetSelctedChars(0x4000);
  model_.SetShowHexcode(true);
  // The surviving mark shows that the items were not rebuilt.
  EXPECT_EQ(model_.GetSelctedChars(), 0x4000);
}

TEST_F(MirrelModelTest, FontSizeMakesNoNewItems) {
  model_.SetFontSize(12);
  EXPECT_TRUE(model_.IsModified());
  // The new size is stored, but the existing list keeps the width of 2 * 10 that it was built
  // with.
  EXPECT_EQ(model_.List()->ColumnWidth(), 20);  // until the items are made anew
  model_.SetShowHexcode(false);
  EXPECT_EQ(model_.List()->ColumnWidth(), 12);
  // A row is two font sizes high, with or without the hex row.
  EXPECT_EQ(model_.List()->ItemHeight(), 24);
  EXPECT_EQ(model_.InitialExtent(), (Extent{16 * 12 + 5, 24 + 9}));
  model_.SetShowHexcode(true);
  model_.SetLabelLength(8);
  // 8 columns of 24 plus 5 give 197, and two rows of 24 plus 9 give 57.
  EXPECT_EQ(model_.InitialExtent(), (Extent{8 * 12 * 2 + 5, 9 + 48}));
}

TEST_F(MirrelModelTest, PropertyExchangeInItsOrderWithItsDefaults) {
  PropertyBag bag;
  // Set first so that Save can be seen to clear it.
  model_.SetModifiedFlag();
  model_.Save(bag);
  EXPECT_FALSE(model_.IsModified());
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"_Version", "BackColor", "ForeColor", "Enabled", "ShowHexcode",
                                                   "LabelLength", "ShortLabelLength", "CharacterSet", "ShowToolTip",
                                                   "ToolTipText", "FontSize"}));
  // Compared by position, so the values must stand in the order of the names above. Numbers and
  // flags are all held as int64_t, and the version comes first.
  const std::vector<PropertyBag::Value> defaults = {
      int64_t{0x10000}, int64_t{0x80000005}, int64_t{0x80000008}, int64_t{1}, int64_t{1}, int64_t{16}, int64_t{8},
      int64_t{0},       int64_t{1},          std::string(kDefaultToolTipText),           int64_t{10}};
  // Stops the test on a different size, because the loop below would otherwise index past the end
  // of the entries.
  ASSERT_EQ(bag.Entries().size(), defaults.size());
  for (size_t i = 0; i < defaults.size(); ++i) EXPECT_EQ(bag.Entries()[i].second, defaults[i]) << i;

  // a missing property, or one out of its width, takes its default
  MirrelModel other;
  PropertyBag partial;
  // Written in lower case to show that names are found regardless of case.
  partial.Write("labellength", int64_t{12});
  // 70000 does not fit into 16 bits, and the next line puts a number where a text belongs; both
  // properties fall back to their defaults.
  partial.Write("FontSize", int64_t{70000});
  partial.Write("ToolTipText", int64_t{5});
  partial.Write("ShowHexcode", int64_t{0});
  // The bag has no CharacterSet, so the 0 expected below shows that Load overwrites a missing
  // property with its default and does not leave the old value.
  other.SetCharacterSet(2);
  other.Load(partial);
  EXPECT_EQ(other.GetLabelLength(), 12);
  EXPECT_EQ(other.GetFontSize(), 10);
  EXPECT_EQ(other.GetToolTipText(), kDefaultToolTipText);
  EXPECT_FALSE(other.GetShowHexcode());
  EXPECT_EQ(other.GetCharacterSet(), 0);
  EXPECT_FALSE(other.IsModified());
}

TEST_F(MirrelModelTest, RoundTripAndReset) {
  // All ten properties get values other than their defaults, so one that Load skipped would differ
  // when the copy is saved again.
  model_.SetToolTipText("Label");
  model_.SetShowToolTip(false);
  model_.SetFontSize(14);
  model_.SetLabelLength(12);
  model_.SetShortLabelLength(5);
  model_.SetCharacterSet(1);
  model_.SetShowHexcode(false);
  model_.SetBackColor(0x00FF8040);
  model_.SetForeColor(0x80000012);
  model_.SetEnabled(false);
  PropertyBag bag;
  model_.Save(bag);

  MirrelModel copy;
  copy.CreateWindow();
  // Codes present before the load, to show that Load discards them with the old items.
  copy.SetHexLabel("4142");
  copy.Load(bag);
  PropertyBag again;
  copy.Save(again);
  EXPECT_EQ(again.Entries(), bag.Entries());
  // a load with a window makes the items anew, as when the window was made
  EXPECT_EQ(copy.List()->ItemCount(), 12u);
  // One font size of 14, since the loaded properties switch the hex row off.
  EXPECT_EQ(copy.List()->ColumnWidth(), 14);
  EXPECT_EQ(copy.GetHexLabel(), Twenties(12));

  copy.SetHexLabel("4142");
  // Bit 11, the first of the 12 loaded characters.
  copy.SetSelctedChars(0x800);
  copy.ResetState();
  PropertyBag reset;
  copy.Save(reset);
  PropertyBag fresh;
  // A newly made model gives the expected defaults, so this comparison needs no change when a
  // default does.
  MirrelModel().Save(fresh);
  EXPECT_EQ(reset.Entries(), fresh.Entries());
  EXPECT_EQ(copy.List()->ItemCount(), 32u);
  EXPECT_EQ(copy.List()->ColumnWidth(), 20);
  EXPECT_EQ(copy.GetHexLabel(), Twenties(16));
  EXPECT_EQ(copy.GetSelctedChars(), 0);

  // without a window a reset only restores the properties
  MirrelModel bare;
  bare.Load(bag);
  bare.ResetState();
  EXPECT_FALSE(bare.HasWindow());
  EXPECT_EQ(bare.GetLabelLength(), 16);
}

}  // namespace
}  // namespace vyd::labelcontrol
