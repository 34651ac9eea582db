// The message builders: every STI-C message the station sends, written from typed fields.
#include <cstring>

#include "sti/quenlor/Quenlor.h"

namespace vyd::sti {

using platform::E_FAIL;
using platform::E_POINTER;
using platform::S_OK;

namespace {

// One message being written: words joined by single blanks, then ";".
class MessageText {
 public:
  // The head is written without a trailing blank. Each field method puts its own blank in front of
  // its value, so fields can be chained in any number and the text never needs trimming before the
  // ";".
  MessageText(const char* type, const char* action) {
    text_.reserve(64);
    text_ += type;
    text_ += ' ';
    text_ += action;
  }
  // A text field ("%S"): as a C text, it ends at its first zero character.
  MessageText& Text(std::string_view s) {
    // The blank is written even for an empty text, so an empty name gives "CONFDEF INF ;" and the
    // field still has its place.
    text_ += ' ';
    text_.append(CText(s));
    return *this;
  }
  // A text cut to `width` characters and padded with blanks to it ("%-7.7S").
  MessageText& Padded(std::string_view s, size_t width) {
    text_ += ' ';
    // The cut comes first, so c.size() is at most width and the subtraction below cannot wrap.
    // With width 7, "AB" gets five blanks and "ABCDEFGHI" becomes "ABCDEFG".
    const std::string_view c = CText(s).substr(0, width);
    text_.append(c);
    text_.append(width - c.size(), ' ');
    return *this;
  }
  // "%d", with at least minDigits digits ("%0.2d").
  MessageText& Dec(int64_t v, size_t minDigits = 1) {
    text_ += ' ';
    // The magnitude is formed in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart and negating it would overflow. For -5 the cast gives 2^64 - 5, and subtracting
    // that from 0 leaves 5.
    uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // The sign is not counted in minDigits: -5 with two digits is "-05".
    if (v < 0) text_ += '-';
    AppendDigits(mag, 10, minDigits);
    return *this;
  }
  // "%X" (upper case), with at least minDigits digits ("%.4X"); with 0 digits a value of
  // 0 writes nothing ("%0.0X").
  MessageText& Hex(uint64_t v, size_t minDigits = 1) {
    // This blank stays even when no digit follows, as with value 0 and minDigits 0.
    text_ += ' ';
    AppendDigits(v, 16, minDigits);
    return *this;
  }
  // "%c" of a byte.
  MessageText& Char(uint8_t c) {
    text_ += ' ';
    // A zero byte is stored like any other here; it takes effect in Finish, where it ends the
    // text.
    text_ += static_cast<char>(c);
    return *this;
  }
  // A bare word ("L", "SUB", "N").
  MessageText& Word(const char* w) {
    text_ += ' ';
    text_ += w;
    return *this;
  }
  // The finished message. The text ends at a zero character that a "%c" field wrote,
  // as it would in the C text the message is written into.
  std::string Finish() {
    // Fields after the zero are lost but the ";" is still added. A zero type byte in a PMC stream
    // message with length 24 leaves "... 24 ;", the level being dropped with it.
    const size_t nul = text_.find('\0');
    if (nul != std::string::npos) text_.resize(nul);
    text_ += ';';
    // The member is moved out to avoid a copy, so a MessageText is finished once and not used
    // afterwards.
    return std::move(text_);
  }

 private:
  static std::string_view CText(std::string_view s) {
    // The result is a view into the caller's characters, not a copy, so it is only used while the
    // argument is alive.
    const size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
  }
  void AppendDigits(uint64_t v, unsigned base, size_t minDigits) {
    // 24 places are enough for any 64-bit value: at most 20 digits in base 10 and 16 in base 16.
    char digits[24];
    size_t n = 0;
    // Zero yields no digit in this loop. The padding below supplies its "0" when minDigits is 1 or
    // more, which is how minDigits 0 comes to write nothing.
    while (v != 0) {
      digits[n++] = "0123456789ABCDEF"[v % base];
      v /= base;
    }
    // The digits were collected lowest first, so the leading zeros go out before them and the
    // buffer is then read backwards. For 5 with two digits, n is 1: one "0" is written, then "5".
    // A value with more digits than minDigits is never cut.
    for (size_t i = n; i < minDigits; ++i) text_ += '0';
    while (n > 0) text_ += digits[--n];
  }
  std::string text_;
};

HRESULT Out(std::string* PMessage, MessageText& text) {
  // The pointer is tested before Finish, so on a null target the text is left unconsumed.
  if (!PMessage) return E_POINTER;
  *PMessage = text.Finish();
  return S_OK;
}

// This overload takes a message without fields, which is a temporary. A chain of field calls ends
// in a MessageText& and picks the overload above; its temporary lives until the full expression
// ends. Inside this body text has a name and so is an lvalue, which makes the call go to the other
// overload and not recurse.
HRESULT Out(std::string* PMessage, MessageText&& text) { return Out(PMessage, text); }

// "%d" of a 32-bit argument prints it as signed.
int64_t Signed32(uint32_t v) { return static_cast<int32_t>(v); }

// The SCCA and the extended data-service component type: "N" when absent.
void AppendScca(MessageText& t, uint32_t scca) {
  // Only the all-ones value means absent. Zero is a real value and is written as "0".
  if (scca == 0xFFFFFFFFu) {
    t.Word("N");
  } else {
    t.Hex(scca);
  }
}
void AppendExtType(MessageText& t, uint16_t ext) {
  if (ext == 0xFFFFu) {
    t.Word("N");
  } else {
    t.Hex(ext);
  }
}

// The service builders' message: the id, the three numbers and the component pairs.
HRESULT ServiceMessage(uint32_t sid, size_t idDigits, uint8_t local, uint8_t caid, uint8_t ncomp,
                       const ArrayVariant& scids, const ArrayVariant& cmpids,
                       std::string* PMessage) {
  // get_if gives null when the variant holds another type, so the ids must be a vector of uint8_t
  // and the components a vector of int16_t. No conversion is tried.
  const auto* scidList = std::get_if<std::vector<uint8_t>>(&scids);
  const auto* cmpList = std::get_if<std::vector<int16_t>>(&cmpids);
  // The lists may be longer than ncomp; the surplus is ignored. With ncomp 0 two empty lists pass
  // and the message ends after the count. This check runs before the one on PMessage, so bad lists
  // give E_FAIL even with a null target.
  if (!scidList || !cmpList || scidList->size() < ncomp || cmpList->size() < ncomp) {
    platform::SetErrorInfo("Falscher Parameter !", kQuenlorProgId);
    return E_FAIL;
  }
  if (!PMessage) return E_POINTER;
  MessageText t("SERVICE", "DEF");
  t.Hex(sid, idDigits).Dec(local).Dec(caid).Dec(ncomp);
  // The pairs are read from both lists at the same index. Service D210 with zeros for local and
  // caid, ids {1, 255} and components {10, 11} gives "SERVICE DEF D210 0 0 2 1 10 N 11;".
  for (size_t i = 0; i < ncomp; ++i) {
    const uint8_t scid = (*scidList)[i];
    if (scid == 255) {
      t.Word("N");
    } else {
      t.Hex(scid);
    }
    t.Dec((*cmpList)[i]);
  }
  *PMessage = t.Finish();
  return S_OK;
}

}  // namespace

// --- IQuenlorAction -------------------------------------------------------------------

HRESULT CQuenlor::Create_RCONFIG_REQ(std::string_view PName, uint32_t PUTC, uint32_t DFCT,
                                     std::string* PMessage) {
  const int32_t utc = static_cast<int32_t>(PUTC);
  const int32_t cif = static_cast<int32_t>(DFCT);
  // "%0.2d:%0.2d:%0.2d" and "%0.2d:%0.3d"; each printed value is cut to 8 bits.
  const auto part = [](int32_t v, size_t minDigits) {
    // The cast keeps the low 8 bits, so an hour value of 256 would print as "00". The remainders
    // of a non-negative count, at most 59 and 249, fit without loss.
    std::string s = std::to_string(static_cast<uint8_t>(v));
    if (s.size() < minDigits) s.insert(0, minDigits - s.size(), '0');
    return s;
  };
  // The three parts are joined with colons into one field, so they count as a single word of the
  // message: 45296 becomes "12:34:56".
  const std::string time =
      part(utc / 3600, 2) + ":" + part((utc % 3600) / 60, 2) + ":" + part(utc % 60, 2);
  // The count is split into groups of 250, with the remainder in three digits: 1234 becomes
  // "04:234", as 4 * 250 + 234.
  const std::string count = part(cif / 250, 2) + ":" + part(cif % 250, 3);
  return Out(PMessage, MessageText("RCONFIG", "REQ").Text(PName).Text(time).Text(count));
}

HRESULT CQuenlor::Create_RCONFIG_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("RCONFIG", "INF"));
}

HRESULT CQuenlor::Create_RCONFIG_CAN(std::string* PMessage) {
  return Out(PMessage, MessageText("RCONFIG", "CAN"));
}

// --- IQuenlorConfig -------------------------------------------------------------------

HRESULT CQuenlor::Create_CONFDEF_INF(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("CONFDEF", "INF").Text(PName));
}

HRESULT CQuenlor::Create_CONFDEF_DEL(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("CONFDEF", "DEL").Text(PName));
}

HRESULT CQuenlor::Create_CONFDEF_ERR(std::string_view PName, std::string_view PCause,
                                     std::string* PMessage) {
  return Out(PMessage, MessageText("CONFDEF", "ERR").Text(PName).Text(PCause));
}

HRESULT CQuenlor::Create_CONFDEF_DEF(std::string_view PName, uint8_t PNChan, uint16_t PNStrm,
                                     uint16_t PNComp, uint16_t PNServ, uint16_t PNFigf,
                                     std::string* PMessage) {
  // The five counts go out in parameter order and are not checked against the definitions that
  // other builders write; agreement is the caller's matter.
  return Out(PMessage, MessageText("CONFDEF", "DEF")
                           .Text(PName)
                           .Dec(PNChan)
                           .Dec(PNStrm)
                           .Dec(PNComp)
                           .Dec(PNServ)
                           .Dec(PNFigf));
}

HRESULT CQuenlor::Create_Channel_DEF(uint8_t PSubChId, uint8_t POption, uint8_t PProtection,
                                     uint16_t PSize, std::string* PMessage) {
  // The word after the sub-channel id tells the two SUBCHAN forms apart: "L" is followed by
  // option, protection and size, "S" by a table and an index. Id 3 with 0, 2 and 84 gives "SUBCHAN
  // DEF 3 L 0 2 84;".
  return Out(PMessage, MessageText("SUBCHAN", "DEF")
                           .Dec(PSubChId)
                           .Word("L")
                           .Dec(POption)
                           .Dec(PProtection)
                           .Dec(PSize));
}

HRESULT CQuenlor::Create_TableChannel_DEF(uint8_t PSubChId, uint8_t PTable, uint8_t PIndex,
                                          std::string* PMessage) {
  return Out(PMessage,
             MessageText("SUBCHAN", "DEF").Dec(PSubChId).Word("S").Dec(PTable).Dec(PIndex));
}

HRESULT CQuenlor::Create_SUBStream_DEF(uint16_t PSTID, uint8_t PSubChId, std::string* PMessage) {
  // The stream id is in hex and the sub-channel id in decimal, both without padding: 0x1A and 5
  // give "USESTRM DEF 1A SUB 5;".
  return Out(PMessage, MessageText("USESTRM", "DEF").Hex(PSTID).Word("SUB").Dec(PSubChId));
}

HRESULT CQuenlor::Create_FIGStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       std::string* PMessage) {
  // The maximum comes before the average in the USESTRM messages. The STLIMIT builders take and
  // write the two the other way round, and since both are uint32_t the compiler does not notice a
  // swap.
  return Out(PMessage, MessageText("USESTRM", "DEF")
                           .Hex(PSTID)
                           .Word("FIG")
                           .Dec(Signed32(PBPSmax))
                           .Dec(Signed32(PBPSave)));
}

HRESULT CQuenlor::Create_FIBStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       std::string* PMessage) {
  return Out(PMessage, MessageText("USESTRM", "DEF")
                           .Hex(PSTID)
                           .Word("FIB")
                           .Dec(Signed32(PBPSmax))
                           .Dec(Signed32(PBPSave)));
}

HRESULT CQuenlor::Create_PMCStream_DEF(uint16_t PSTID, uint32_t PBPSmax, uint32_t PBPSave,
                                       uint8_t PPLen, uint8_t PPType, uint8_t PPLevel,
                                       std::string* PMessage) {
  // PPType is the only field here sent as a character: 0x42 goes out as "B", not as 66.
  return Out(PMessage, MessageText("USESTRM", "DEF")
                           .Hex(PSTID)
                           .Word("PMC")
                           .Dec(Signed32(PBPSmax))
                           .Dec(Signed32(PBPSave))
                           .Dec(PPLen)
                           .Char(PPType)
                           .Dec(PPLevel));
}

HRESULT CQuenlor::Create_AComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PASCTy, uint32_t PSCCA, std::string* PMessage) {
  // The message is a named variable because AppendScca adds to it by reference and may write
  // either "N" or a number. Component 7 on stream 0x1A, sub-channel 5, type 0 and no SCCA gives
  // "CMPNENT DEF 7 A 1A 5 0 N;".
  MessageText t("CMPNENT", "DEF");
  t.Dec(PCmpId).Word("A").Hex(PSTID).Dec(PSubChId).Dec(PASCTy);
  AppendScca(t, PSCCA);
  return Out(PMessage, t);
}

HRESULT CQuenlor::Create_SComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        std::string* PMessage) {
  MessageText t("CMPNENT", "DEF");
  t.Dec(PCmpId).Word("S").Hex(PSTID).Dec(PSubChId).Dec(PDSCTy);
  // The extended type has to precede the SCCA. Both can be "N", so only their position tells them
  // apart.
  AppendExtType(t, PExtDSCTy);
  AppendScca(t, PSCCA);
  return Out(PMessage, t);
}

HRESULT CQuenlor::Create_PComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PSubChId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        uint16_t PSCId, uint16_t PPA, uint16_t PDG,
                                        std::string* PMessage) {
  MessageText t("CMPNENT", "DEF");
  // PDG is not written as a field of its own; any non-zero value adds 128 to the type, so type 5
  // goes out as 133. The sum is made in 64 bits and so does not wrap at 256.
  const int64_t type = PDG != 0 ? int64_t{PDSCTy} + 128 : int64_t{PDSCTy};
  t.Dec(PCmpId).Word("P").Hex(PSTID).Dec(PSubChId).Dec(type);
  AppendExtType(t, PExtDSCTy);
  AppendScca(t, PSCCA);
  // These two fields follow the SCCA only in the "P" form, both in hex without padding.
  t.Hex(PSCId).Hex(PPA);
  return Out(PMessage, t);
}

HRESULT CQuenlor::Create_FComponent_DEF(uint16_t PCmpId, uint16_t PSTID, uint8_t PFIDCId,
                                        uint8_t PDSCTy, uint16_t PExtDSCTy, uint32_t PSCCA,
                                        std::string* PMessage) {
  MessageText t("CMPNENT", "DEF");
  // The place that holds the sub-channel id in the "A", "S" and "P" forms holds PFIDCId here, also
  // in decimal.
  t.Dec(PCmpId).Word("F").Hex(PSTID).Dec(PFIDCId).Dec(PDSCTy);
  AppendExtType(t, PExtDSCTy);
  AppendScca(t, PSCCA);
  return Out(PMessage, t);
}

HRESULT CQuenlor::Create_EComponent_DEF(uint16_t PCmpId, uint16_t PSPID, uint16_t PExtCmpId,
                                        std::string* PMessage) {
  // PSPID is in hex, while the two component ids around it are decimal.
  return Out(PMessage,
             MessageText("CMPNENT", "DEF").Dec(PCmpId).Word("E").Hex(PSPID).Dec(PExtCmpId));
}

HRESULT CQuenlor::Create_PService_DEF(uint16_t PSId, uint8_t PLocal, uint8_t PCAId,
                                      uint8_t PNComp, const ArrayVariant& PSCIdS,
                                      const ArrayVariant& PCmpId, std::string* PMessage) {
  // The digit count is what separates the two service forms: four here, eight in the next builder.
  // Id 0x1234 goes out as "1234" here and as "00001234" there. The checks on the lists are the
  // same for both.
  return ServiceMessage(PSId, 4, PLocal, PCAId, PNComp, PSCIdS, PCmpId, PMessage);
}

HRESULT CQuenlor::Create_DService_DEF(uint32_t PSId, uint8_t PLocal, uint8_t PCAId,
                                      uint8_t PNComp, const ArrayVariant& PSCIdS,
                                      const ArrayVariant& PCmpId, std::string* PMessage) {
  return ServiceMessage(PSId, 8, PLocal, PCAId, PNComp, PSCIdS, PCmpId, PMessage);
}

HRESULT CQuenlor::Create_USEFIGFile_DEF(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("USEFIGF", "DEF").Text(PName));
}

HRESULT CQuenlor::Create_CONFDEF_END(std::string* PMessage) {
  return Out(PMessage, MessageText("CONFDEF", "END"));
}

// --- IQuenlorFigFile ------------------------------------------------------------------

HRESULT CQuenlor::Create_FIGFILE_INF(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "INF").Text(PName));
}

HRESULT CQuenlor::Create_FIGFILE_DEL(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "DEL").Text(PName));
}

HRESULT CQuenlor::Create_FIGFILE_SEL(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "SEL").Text(PName));
}

HRESULT CQuenlor::Create_FIGFILE_DES(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "DES").Text(PName));
}

HRESULT CQuenlor::Create_FIGFILE_ERR(std::string_view PName, std::string_view PCause,
                                     std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "ERR").Text(PName).Text(PCause));
}

HRESULT CQuenlor::Create_FIGFILE_DEF(std::string_view PName, uint8_t NRecs,
                                     std::string* PMessage) {
  // NRecs is taken as given; nothing here counts the FIGFILE REC messages that the caller builds.
  return Out(PMessage, MessageText("FIGFILE", "DEF").Text(PName).Dec(NRecs));
}

HRESULT CQuenlor::Create_FIGFILE_REC(std::string_view PData, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "REC").Text(PData));
}

HRESULT CQuenlor::Create_FIGFILE_END(std::string* PMessage) {
  return Out(PMessage, MessageText("FIGFILE", "END"));
}

// --- IQuenlorFibGrid ------------------------------------------------------------------

HRESULT CQuenlor::Create_FIBGRID_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("FIBGRID", "INF"));
}

HRESULT CQuenlor::Create_FIBGRID_ERR(std::string_view PCause, std::string* PMessage) {
  return Out(PMessage, MessageText("FIBGRID", "ERR").Text(PCause));
}

// --- IQuenlorRessource ----------------------------------------------------------------

HRESULT CQuenlor::Create_RESOURC_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("RESOURC", "INF"));
}

HRESULT CQuenlor::Create_RESOURC_ERR(std::string_view PCause, std::string* PMessage) {
  return Out(PMessage, MessageText("RESOURC", "ERR").Text(PCause));
}

HRESULT CQuenlor::Create_RESOURC_DEF(uint32_t PNMsg, std::string* PMessage) {
  // A count above 2147483647 would be written as a negative number.
  return Out(PMessage, MessageText("RESOURC", "DEF").Dec(Signed32(PNMsg)));
}

HRESULT CQuenlor::Create_RESOURC_END(std::string* PMessage) {
  return Out(PMessage, MessageText("RESOURC", "END"));
}

HRESULT CQuenlor::Create_CHANCAP_DEF_MSC(uint16_t PCapUnits, std::string* PMessage) {
  return Out(PMessage, MessageText("CHANCAP", "DEF").Word("MSC").Dec(PCapUnits));
}

HRESULT CQuenlor::Create_CHANCAP_DEF_FIC(uint16_t PBPSmax, std::string* PMessage) {
  return Out(PMessage, MessageText("CHANCAP", "DEF").Word("FIC").Dec(PBPSmax));
}

HRESULT CQuenlor::Create_STLIMIT_SUB(uint8_t PNSUBSt, uint32_t BPSmax, std::string* PMessage) {
  // The action word is DEF in the STLIMIT messages, with the stream kind as the first field. The
  // SUB form carries a maximum only, the three others an average and then a maximum.
  return Out(PMessage,
             MessageText("STLIMIT", "DEF").Word("SUB").Dec(PNSUBSt).Dec(Signed32(BPSmax)));
}

HRESULT CQuenlor::Create_STLIMIT_FIB(uint8_t PNFIBSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) {
  return Out(PMessage, MessageText("STLIMIT", "DEF")
                           .Word("FIB")
                           .Dec(PNFIBSt)
                           .Dec(Signed32(BPSave))
                           .Dec(Signed32(BPSmax)));
}

HRESULT CQuenlor::Create_STLIMIT_FIG(uint8_t PNFIGSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) {
  return Out(PMessage, MessageText("STLIMIT", "DEF")
                           .Word("FIG")
                           .Dec(PNFIGSt)
                           .Dec(Signed32(BPSave))
                           .Dec(Signed32(BPSmax)));
}

HRESULT CQuenlor::Create_STLIMIT_PMC(uint8_t PNPMCSt, uint32_t BPSave, uint32_t BPSmax,
                                     std::string* PMessage) {
  return Out(PMessage, MessageText("STLIMIT", "DEF")
                           .Word("PMC")
                           .Dec(PNPMCSt)
                           .Dec(Signed32(BPSave))
                           .Dec(Signed32(BPSmax)));
}

namespace {
// Bounds of 8, 16 and 32 bits are widened to uint32_t, and as Hex does not pad, the width of the
// source type leaves no trace in the text: 0 and 63 give "IDALLOC DEF SUB 0 3F;". The order of the
// bounds is not checked.
HRESULT IdAlloc(const char* kind, uint32_t lo, uint32_t hi, std::string* PMessage) {
  return Out(PMessage, MessageText("IDALLOC", "DEF").Word(kind).Hex(lo).Hex(hi));
}
}  // namespace

HRESULT CQuenlor::Create_IDALLOC_SUB(uint8_t PSubIdLo, uint8_t PSubIdHi, std::string* PMessage) {
  return IdAlloc("SUB", PSubIdLo, PSubIdHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_DS(uint32_t PDSIdLo, uint32_t PDSIdHi, std::string* PMessage) {
  return IdAlloc("DS", PDSIdLo, PDSIdHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_PS(uint16_t PPSIdLo, uint16_t PPSIdHi, std::string* PMessage) {
  return IdAlloc("PS", PPSIdLo, PPSIdHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_SC(uint16_t PSCIdLo, uint16_t PSCIdHi, std::string* PMessage) {
  return IdAlloc("SC", PSCIdLo, PSCIdHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_FIDC(uint8_t PFIDCIdLo, uint8_t PFIDCIdHi,
                                      std::string* PMessage) {
  return IdAlloc("FIDC", PFIDCIdLo, PFIDCIdHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_LIH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) {
  // The four builders from here on differ only in the kind word, so it alone tells the receiver
  // which range is meant.
  return IdAlloc("LIH", PLSNLo, PLSNHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_LIS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) {
  return IdAlloc("LIS", PLSNLo, PLSNHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_LNH(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) {
  return IdAlloc("LNH", PLSNLo, PLSNHi, PMessage);
}
HRESULT CQuenlor::Create_IDALLOC_LNS(uint16_t PLSNLo, uint16_t PLSNHi, std::string* PMessage) {
  return IdAlloc("LNS", PLSNLo, PLSNHi, PMessage);
}

namespace {
// Limits are counts and go out in decimal, unlike the hex bounds of IDALLOC: 64 is written as
// "64", not "40". The uint8_t callers are widened without loss.
HRESULT IdLimit(const char* kind, uint16_t n, std::string* PMessage) {
  return Out(PMessage, MessageText("IDLIMIT", "DEF").Word(kind).Dec(n));
}
}  // namespace

HRESULT CQuenlor::Create_IDLIMIT_SUB(uint8_t PNSub, std::string* PMessage) {
  return IdLimit("SUB", PNSub, PMessage);
}
HRESULT CQuenlor::Create_IDLIMIT_DS(uint16_t PNDS, std::string* PMessage) {
  return IdLimit("DS", PNDS, PMessage);
}
HRESULT CQuenlor::Create_IDLIMIT_PS(uint16_t PNPS, std::string* PMessage) {
  return IdLimit("PS", PNPS, PMessage);
}
HRESULT CQuenlor::Create_IDLIMIT_SC(uint16_t PNSC, std::string* PMessage) {
  return IdLimit("SC", PNSC, PMessage);
}
HRESULT CQuenlor::Create_IDLIMIT_SCS(uint8_t PNSCS, std::string* PMessage) {
  return IdLimit("SCS", PNSCS, PMessage);
}
HRESULT CQuenlor::Create_IDLIMIT_FIDC(uint8_t PNFIDC, std::string* PMessage) {
  return IdLimit("FIDC", PNFIDC, PMessage);
}

HRESULT CQuenlor::Create_PACKCON_DEF(uint8_t PLen, uint8_t PType, uint8_t PLevel,
                                     uint16_t PSubChId, uint16_t PPA, std::string* PMessage) {
  // The bases are mixed: PSubChId is decimal and PPA, right after it, is hex. PType is a
  // character, so a zero there would end the message after the length.
  return Out(PMessage, MessageText("PACKCON", "DEF")
                           .Dec(PLen)
                           .Char(PType)
                           .Dec(PLevel)
                           .Dec(PSubChId)
                           .Hex(PPA));
}

HRESULT CQuenlor::Create_FIGBLCK_DEF(uint8_t PFIGType, uint32_t PFIGExtHigh, uint32_t PFIGExtLow,
                                     std::string* PMessage) {
  MessageText t("FIGBLCK", "DEF");
  t.Dec(PFIGType);
  // The type decides how many digits the extension gets. These are minimum widths: a larger value
  // is written in full, so 0x1F0 under type 1 gives "1F0". PFIGExtHigh counts for type 6 alone and
  // is ignored otherwise.
  switch (PFIGType) {
    case 0:
      t.Hex(PFIGExtLow, 8);
      break;
    case 1:
    case 5:
      t.Hex(PFIGExtLow, 2);
      break;
    case 6:
      // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
      // High 1 and low 2 give "0000000100000002".
      t.Hex((uint64_t{PFIGExtHigh} << 32) | PFIGExtLow, 16);
      break;
    default:
      // With no minimum, an extension of 0 writes only the blank: type 2 gives "FIGBLCK DEF 2 ;".
      t.Hex(PFIGExtLow, 0);
      break;
  }
  return Out(PMessage, t);
}

HRESULT CQuenlor::Create_ANNSEND_DEF(uint8_t PClusterId, uint16_t PAnnType,
                                     std::string* PMessage) {
  // Both values are written in hex without padding, so cluster 1 with type 0x10 gives "ANNSEND DEF
  // 1 10;".
  return Out(PMessage, MessageText("ANNSEND", "DEF").Hex(PClusterId).Hex(PAnnType));
}

// --- IQuenlorInfo ---------------------------------------------------------------------

HRESULT CQuenlor::Create_CONINFO_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("CONINFO", "INF"));
}
HRESULT CQuenlor::Create_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) {
  return Out(PMessage, MessageText("CONINFO", "DEF").Dec(PMaxNum).Dec(PUsedNum));
}
HRESULT CQuenlor::Create_CONNAME_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("CONNAME", "INF"));
}
HRESULT CQuenlor::Create_CONNAME_DEF(uint8_t PNRec, std::string* PMessage) {
  // As with FIGFILE DEF, the record count stands alone here; the names follow in CONNAME REC
  // messages, one name to each, which the caller builds separately.
  return Out(PMessage, MessageText("CONNAME", "DEF").Dec(PNRec));
}
HRESULT CQuenlor::Create_CONNAME_REC(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("CONNAME", "REC").Text(PName));
}
HRESULT CQuenlor::Create_CONNAME_END(std::string* PMessage) {
  return Out(PMessage, MessageText("CONNAME", "END"));
}
HRESULT CQuenlor::Create_CONNAME_ERR(std::string_view PCause, std::string* PMessage) {
  return Out(PMessage, MessageText("CONNAME", "ERR").Text(PCause));
}
HRESULT CQuenlor::Create_FIGINFO_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("FIGINFO", "INF"));
}
HRESULT CQuenlor::Create_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGINFO", "DEF").Dec(PMaxNum).Dec(PUsedNum));
}
HRESULT CQuenlor::Create_FIGNAME_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("FIGNAME", "INF"));
}
HRESULT CQuenlor::Create_FIGNAME_DEF(uint8_t PNRec, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGNAME", "DEF").Dec(PNRec));
}
HRESULT CQuenlor::Create_FIGNAME_REC(std::string_view PName, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGNAME", "REC").Text(PName));
}
HRESULT CQuenlor::Create_FIGNAME_END(std::string* PMessage) {
  return Out(PMessage, MessageText("FIGNAME", "END"));
}
HRESULT CQuenlor::Create_FIGNAME_ERR(std::string_view PCause, std::string* PMessage) {
  return Out(PMessage, MessageText("FIGNAME", "ERR").Text(PCause));
}
HRESULT CQuenlor::Create_COUNTER_REQ(std::string* PMessage) {
  return Out(PMessage, MessageText("COUNTER", "INF"));
}

// --- IQuenlorSupervision --------------------------------------------------------------

namespace {
HRESULT ProtocolError(const char* action, std::string_view cmd, std::string_view ext,
                      std::string* PMessage) {
  // Both fields have a fixed width, so each message made here is 24 characters long with its ";",
  // provided neither text is cut short by Finish. Command "ABC" gets four blanks and extension
  // "DE" gets one; longer texts lose their tail.
  return Out(PMessage, MessageText("PRERROR", action).Padded(cmd, 7).Padded(ext, 3));
}
}  // namespace

HRESULT CQuenlor::Create_PRERROR_GBG(std::string* PMessage) {
  // GBG names no command, so it skips ProtocolError, which would add two blank-filled fields even
  // for empty texts.
  return Out(PMessage, MessageText("PRERROR", "GBG"));
}
HRESULT CQuenlor::Create_PRERROR_UKN(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) {
  return ProtocolError("UKN", PCmd, Ext, PMessage);
}
HRESULT CQuenlor::Create_PRERROR_SYN(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) {
  return ProtocolError("SYN", PCmd, Ext, PMessage);
}
HRESULT CQuenlor::Create_PRERROR_SEM(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) {
  return ProtocolError("SEM", PCmd, Ext, PMessage);
}
HRESULT CQuenlor::Create_PRERROR_PRT(std::string_view PCmd, std::string_view Ext,
                                     std::string* PMessage) {
  return ProtocolError("PRT", PCmd, Ext, PMessage);
}
HRESULT CQuenlor::Create_ALARMST_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("ALARMST", "INF"));
}
HRESULT CQuenlor::Create_STERROR_INF(std::string* PMessage) {
  return Out(PMessage, MessageText("STERROR", "INF"));
}

}  // namespace vyd::sti
