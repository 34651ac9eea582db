#pragma once
// The frame every FIG coder follows. A coder C<Name>Coder stands beside the FIG dialog
// C<Name>Dlg: the dialog fills a value record C<Name>Values (its members and the control
// readings the coding takes), Encode(values) codes the FIG or record as hex text into the
// document's FIG library and gives the CFigList that received it, or null after a refusal
// (its message shown, nothing stored); Decode(item, values) reads a stored FIG back into
// the record, shows nothing, checks no range, and needs no document, so the coding
// dispatcher runs it on a coder without a context.
//
// The record's m_pItem is the dialog's current item (null for a new FIG; the first FIG of
// a record of several). Headers: byte 0 type x 32 + length; byte 1 of type 0 C/N (7), OE
// (6), P/D (5), extension; of type 1 character set (7-4), OE (3), extension (2-0).
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/coders/NeloCodingContext.h"

namespace vyd::figencoding {

// String 61446 (two blanks before "exist").
inline constexpr const char* kItemVanishedText = "Previously selected item for modifying doesn't  exist.";
inline constexpr const char* kLabelNotDefinedText = "Character field is not defined !";

// The key text of a list FIG's record ("Service= %04x", "Service= %08lx, SCIdS= %02d",
// "Region= %02x/%02x, R&M= %01x, Id= %04x" ...); 0. An empty key text for other keys
// (0); -1 for a text that does not read.
int BuildListKeyText(std::string& keyText, std::string_view figText);
// True for the FIG 0 extensions whose records may fill several FIGs: 13, 18, 21, 24, 27.
bool IsListFigExtension(int extension);

// The hex digits of a byte range of a FIG text ("" beyond its end), and a number read
// from them as hex (-1 when they do not read).
std::string HexDigits(std::string_view text, size_t first, size_t count);
long HexValueAt(std::string_view text, size_t first, size_t count);

class CFigCoder {
 public:
  explicit CFigCoder(INeloCodingContext* context) : m_pContext(context) {}
  virtual ~CFigCoder() = default;

 protected:
  // The edit check: for a current item whose sequence number is negative shows string
  // 61446, cancels the dialog and gives true.
  bool ItemVanished(const CFigItem* current) const;
  // CheckNumberField; on failure ReportValueError with the field's name and false.
  static bool Check(std::string& text, int width, long maximum, long minimum, char format, const char* name);
  // A plain message box.
  static void Show(std::string_view text);
  // The list of a key in a library (FindGroup, then the group's FindList); null when none.
  static CFigList* ListOf(CFigLibrary* library, int key);
  // A new item with the list's repetition period, the text, the sequence number of the
  // current item (or -1) and the condition; added with AddItem. With dispatch, the current
  // item is withdrawn (mode 1) first and the new item registered (mode 0) after. Null
  // when the list is null (nothing stored).
  CFigItem* StoreSingle(CFigList* list, const std::string& text, const CFigItem* current, int condition,
                        bool dispatch) const;
  // The dispatcher of the document's ensemble data (nothing without a context).
  void Dispatch(CFigItem* item, int mode) const;
  // A record of several FIGs into the list, all of it or nothing: the first FIG with
  // continuation 1 and the sequence number of the current item (-1 for a new record), the
  // others with continuation 2 and the first FIG's number; each FIG with its key text
  // (keyTexts has one per FIG) and the list's repetition period; appended with AppendItem,
  // which replaces an edited record whole. The stored items in order; none when nothing
  // was stored, the list then as it was. Coders build and check every FIG before this.
  static std::vector<CFigItem*> StoreRecord(CFigList* list, const std::vector<std::string>& texts,
                                            const std::vector<std::string>& keyTexts, const CFigItem* current);
  // The key text of each FIG of a record (BuildListKeyText).
  static std::vector<std::string> RecordKeyTexts(const std::vector<std::string>& texts);
  // The list of the key a record goes into, after the checks every record coder runs: null
  // when the edited item has vanished (ItemVanished), when the library has no such list,
  // or, for a new record (current null), when the list holds a record of the key text
  // (duplicateText shown).
  CFigList* RecordList(CFigLibrary* library, int key, const CFigItem* current, const std::string& keyText,
                       const char* duplicateText) const;

  INeloCodingContext* m_pContext;
};

}  // namespace vyd::figencoding
