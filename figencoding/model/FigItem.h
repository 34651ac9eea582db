#pragma once
// One FIG of the FIG-encoding program's library, held as hex text: two digits per byte,
// no separators, the FIG header byte first (type in bits 7 to 5, length of the data field
// in bits 4 to 0). Items live in a CFigList (figencoding/model/FigList.h), ordered by their
// sequence number; the FIGs of one record spanning several FIGs share one number and
// carry the continuation flag 1 (first FIG) or 2 (further FIGs).
//
// A FIG key names a type and extension as type x 100 + extension (FIG 0/18 is 18, FIG 1/1
// is 101, FIG 2/4 is 204); -1 stands for no key.
#include <cstddef>
#include <string_view>

#include "figencoding/model/SimpleString.h"

namespace vyd::figencoding {

class CFigList;

// The type and extension of a FIG text: the first four hex digits (as far as there are)
// read as one 16-bit word W; type W >> 13; extension W & 0x1F (type 0), & 0x07 (types 1,
// 2 and 5), & 0x3F (type 6), & 0xFF (type 7), none for types 3 and 4. -1 for an empty text
// or one whose first digits do not read as hex.
int GetFigType(std::string_view text);
int GetFigExtension(std::string_view text);
// The key of a text (at least four digits): type x 100 + extension, -1 where either is -1.
int GetFigKeyOfText(std::string_view text);

class CFigItem {
 public:
  CFigItem() = default;
  CFigItem(const CFigItem&) = delete;
  CFigItem& operator=(const CFigItem&) = delete;

  void SetText(const char* text) { m_strText = text ? text : ""; }
  CSimpleString GetText() const { return m_strText; }
  const char* Text() const { return m_strText.GetText(); }
  void SetKeyText(const char* text) { m_strKeyText = text ? text : ""; }
  CSimpleString GetKeyText() const { return m_strKeyText; }
  const char* KeyText() const { return m_strKeyText.GetText(); }
  // Copies the FIG text with its terminator into the buffer (cut to fit); its length.
  size_t CopyText(char* buffer, size_t size) const;

  // The text read with "%lx" becomes the key value and the kind the key kind; a text that
  // does not read leaves both unchanged.
  void SetKey(const char* hexText, int kind);
  long GetKeyValue() const { return m_nKey; }
  int GetKeyKind() const { return m_nKeyKind; }
  void SetKeyValue(long key, int kind) {
    m_nKey = key;
    m_nKeyKind = kind;
  }

  void SetRepetition(int milliseconds) { m_nRepetition = milliseconds; }
  int GetRepetition() const { return m_nRepetition; }
  // The list's default repetition period (nothing for a null list).
  void SetRepetitionFromList(const CFigList* list);

  // 1 or 2 are kept, any other value stores 0.
  void SetContinuation(int flag) { m_nContinuation = (flag == 1 || flag == 2) ? flag : 0; }
  int GetContinuation() const { return m_nContinuation; }

  void SetSequence(int sequence) { m_nSequence = sequence; }
  int GetSequence() const { return m_nSequence; }
  void SetImported(int imported) { m_nImported = imported; }
  int GetImported() const { return m_nImported; }
  void SetCondition(int condition) { m_nCondition = condition; }
  int GetCondition() const { return m_nCondition; }

  // The first four hex digits.
  CSimpleString GetHeaderText() const;
  int GetFigType() const { return figencoding::GetFigType(Text()); }
  int GetFigExtension() const { return figencoding::GetFigExtension(Text()); }
  // The OE flag: bit 6 of the first data byte for type 0, bit 3 for types 1 and 2; false
  // for other types.
  bool IsOtherEnsemble() const;
  // Text, key value and kind, repetition period, imported flag, condition, continuation
  // and key text of the other item; links and sequence number stay.
  void CopyValues(const CFigItem& other);

  CFigItem* GetNext() const { return m_pNext; }
  CFigItem* GetPrevious() const { return m_pPrev; }
  CFigList* GetList() const { return m_pList; }

 private:
  friend class CFigList;
  CSimpleString m_strText;
  CFigItem* m_pNext = nullptr;
  CFigItem* m_pPrev = nullptr;
  CFigList* m_pList = nullptr;
  long m_nKey = 0;
  int m_nKeyKind = -1;
  int m_nSequence = -1;
  int m_nRepetition = -1;
  int m_nImported = 0;
  int m_nCondition = -1;
  int m_nContinuation = 0;
  CSimpleString m_strKeyText;
};

// A FIG 1/4 longer than 41 digits whose 16-byte label holds 16 blanks (from digit 10 for a
// 16-bit service id, fifth digit 0 to 7, else from digit 14).
bool IsBlankComponentLabel(const CFigItem* item);

// Stores the hex text in lower case in the item: 0. 1, the item unchanged, for a text of
// odd length, more than 60 digits, or a character that is no hex digit.
int SetFigItemHex(CFigItem* item, std::string_view text);

}  // namespace vyd::figencoding
