// The label lines of the "[LABEL]" section: label FIG items made from the lines of an
// import, and the lines written back from the label FIGs of the export.
#include <cstdio>
#include <map>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/ExtLabel.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "labelcontrol/LabelText.h"

namespace vyd::figencoding {
namespace {

// The fields of a line, split at single blanks from the left.
class Fields {
 public:
  explicit Fields(const std::string& line) : rest_(line) {}
  // Two blanks in a row give an empty field with true, so callers for which a field must hold
  // something test it as well. The last field has no blank behind it and takes all that is left;
  // after that the result is false.
  bool Next(std::string& field) {
    if (rest_.empty()) return false;
    if (SplitAt(field, rest_, ' ') != 0) {
      field = rest_;
      rest_.clear();
    }
    return true;
  }
  // Takes the remainder with its inner blanks, so a FIG file name may contain blanks.
  std::string Rest() const { return std::string(Trim(rest_)); }

 private:
  std::string rest_;
};

bool ReadHex(const std::string& text, long& value) { return !text.empty() && ParseNumberStrict(text, value, 'x'); }

// A four-digit SId is brought to the eight digits of a label line: "D220" becomes "0000D220".
std::string Padded8(const std::string& sid) {
  std::string text = sid;
  PadLeft(text, 8, '0');
  return text;
}

std::string Lower(std::string s) { return ToLowerAscii(s); }

}  // namespace

// The list owns the stored item, and the caller may use the pointer but not delete it. Null covers
// a missing list, a FIG blocked by the profile, one refused by the checker and one the list did
// not accept; only the checker leaves a message here. The ensemble data is not told of the new
// item, so the callers update the label lists themselves.
CFigItem* CNeloDoc::TakeImportedFig(CFigLibrary* library, int key, const std::string& text, long sid, int kind) {
  CFigList* list = library ? library->FindList(key) : nullptr;
  if (!list) return nullptr;
  auto* item = new CFigItem;
  item->SetText(Lower(text).c_str());
  if (!IsFigAllowedBySpp(item)) {
    delete item;
    return nullptr;
  }
  std::string warning;
  if (m_FigVerifier.CheckFig(item->Text(), warning)) {
    if (!warning.empty()) AddMessage(warning);
    delete item;
    return nullptr;
  }
  item->SetSequence(-1);
  item->SetImported(1);
  if (list->AddItem(item) != 0) {
    delete item;
    return nullptr;
  }
  item->SetKeyValue(sid, kind);
  return item;
}

// The line "0000D220", 32 label digits, "FF00 S P name" goes to the service builder with pd 'P';
// with "C P 1 name" at its end it goes to the component builder with SCIdS "1". A fourth field
// other than "S" is read as a component. The builders' results are not passed on, so a number that
// does not read does not stop the import.
int CNeloDoc::ImportLabelLine(const std::string& line) {
  if (line.find(' ') == std::string::npos) return 1;
  Fields fields(line);
  std::string sid, labelField, mask, kind, pd, scids;
  fields.Next(sid);
  if (!fields.Next(labelField)) return 1;
  // Digits beyond the 16 bytes of a label are cut off, as the FIG's length byte has room for no
  // more.
  const std::string labelHex = labelField.substr(0, 32);
  std::string label;
  if (labelcontrol::LabelHexToText(label, labelHex, 0) != 0) return 1;
  if (!fields.Next(mask) || !fields.Next(kind)) return 1;
  const bool service = kind == "S";
  if (!fields.Next(pd) || pd.empty()) return 1;
  if (!service) {
    std::string field;
    if (!fields.Next(field) || field.empty()) return 1;
    scids = field.substr(0, 1);
  }
  const std::string name = fields.Rest();
  bool otherFile = false;
  // A line without a name counts as one of this FIG file. A line of another file is kept word for
  // word, so that WriteLabelSection can write it back unchanged; the builders then make no FIG of
  // it.
  if (!name.empty() && name != m_strFigFile) {
    m_strForeignLabels += line + "\n";
    otherFile = true;
  }
  // The builders read their numbers as hex text, so the character set is handed over in that form.
  const std::string charset = Format("%x", m_nCharSet & 0xF);
  if (service) {
    AddServiceLabelFig(pd[0], sid, labelHex, label, mask, charset, otherFile);
  } else {
    AddComponentLabelFig(pd[0], sid, labelHex, label, mask, charset, scids, otherFile);
  }
  return 0;
}

// The label text goes to the service lists before the character set and mask are read, and also
// for a line of another FIG file. Only the FIG itself depends on otherFile, so the services show
// their names in both cases.
int CNeloDoc::AddServiceLabelFig(char pd, const std::string& sidText, const std::string& labelHex,
                                 const std::string& labelText, const std::string& maskText,
                                 const std::string& charsetText, bool otherFile) {
  long sid = 0, mask = 0, charset = 0;
  if (!ReadHex(sidText, sid)) return 1;
  const int kind = pd == 'D' ? 1 : 0;
  std::string label = labelText;
  PadRight(label, 16);
  // The ensemble data may not hold the service; the configuration's list is set regardless.
  if (CServiceEntry* entry = m_EnsembleData.GetServiceList()->Find(static_cast<uint32_t>(sid), kind)) entry->SetLabel(label);
  m_DataLists.ConfServices().SetLabel(static_cast<uint32_t>(sid), kind, label, 0);
  if (!ReadHex(charsetText, charset) || !ReadHex(maskText, mask)) return 1;
  // The first byte is type 1 with the length in the low five bits: 0x35 is 21 bytes, one for
  // character set and extension, two for the SId, 16 for the label and two for the mask. A data
  // service has a four-byte SId, hence 0x37. With character set 0 and SId D220 the text starts
  // with "3501d220".
  const std::string fig = kind == 0 ? Format("35%02x%04lx", static_cast<int>(charset * 16 + 1) & 0xFF, sid & 0xFFFF) +
                                          labelHex + Format("%04lx", mask & 0xFFFF)
                                    : Format("37%02x%08lx", static_cast<int>(charset * 16 + 5) & 0xFF, sid & 0xFFFFFFFFL) +
                                          labelHex + Format("%04lx", mask & 0xFFFF);
  if (!otherFile) TakeImportedFig(m_pServiceLibrary.get(), kind == 0 ? 101 : 105, fig, sid, kind);
  return 0;
}

// Unlike a service label, a component label reaches the data list only when its FIG was taken, so
// the list does not show a label that the profile or the checker refused.
int CNeloDoc::AddComponentLabelFig(char pd, const std::string& sidText, const std::string& labelHex,
                                   const std::string& labelText, const std::string& maskText,
                                   const std::string& charsetText, const std::string& scidsText, bool otherFile) {
  long sid = 0, mask = 0, charset = 0, scids = 0;
  if (!ReadHex(sidText, sid) || !ReadHex(maskText, mask) || !ReadHex(charsetText, charset) || !ReadHex(scidsText, scids)) {
    return 1;
  }
  const int kind = pd == 'D' ? 1 : 0;
  // One byte with the SCIdS comes before the SId, which makes the lengths 22 (0x36) and 24 (0x38).
  // Its top bit, 0x80, marks the four-byte SId: SCIdS 1 of a data service gives 81.
  const std::string fig =
      kind == 0 ? Format("36%02x%02lx%04lx", static_cast<int>(charset * 16 + 4) & 0xFF, scids & 0xF, sid & 0xFFFF) + labelHex +
                      Format("%04lx", mask & 0xFFFF)
                : Format("38%02x%02lx%08lx", static_cast<int>(charset * 16 + 4) & 0xFF, 0x80 + (scids & 0xF), sid & 0xFFFFFFFFL) +
                      labelHex + Format("%04lx", mask & 0xFFFF);
  // Labels of components that the configuration does not have are dropped without a message, which
  // is why the configuration must have been read before the label lines.
  if (otherFile || !m_DataLists.ConfComponents().Find(static_cast<uint32_t>(sid), kind, static_cast<int>(scids))) return 0;
  if (TakeImportedFig(m_pServiceLibrary.get(), 104, fig, sid, kind)) {
    std::string label = labelText;
    PadRight(label, 16);
    m_DataLists.ConfComponents().SetEntry(static_cast<uint32_t>(sid), kind, static_cast<int>(scids), label, 0);
  }
  return 0;
}

// The EId's text goes into the FIG as it is given and must therefore have four digits for the
// length in 0x35 to be right; its value serves only as the item's key.
int CNeloDoc::AddEnsembleLabelFig(const std::string& eid, const std::string& labelHex, const std::string&,
                                  const std::string& maskText, const std::string& charsetText) {
  long eidValue = 0, mask = 0, charset = 0;
  if (!ReadHex(eid, eidValue) || !ReadHex(maskText, mask) || !ReadHex(charsetText, charset)) return 1;
  const std::string fig = Format("35%02x", static_cast<int>(charset * 16) & 0xFF) + eid + labelHex + Format("%04lx", mask & 0xFFFF);
  TakeImportedFig(m_pEnsembleLibrary.get(), 100, fig, eidValue, 0);
  return 0;
}

int CNeloDoc::ImportExtLabelLine(const std::string& line) {
  Fields fields(line);
  std::string sid, countField;
  if (!fields.Next(sid) || !fields.Next(countField)) return 1;
  long countValue = 0;
  if (!ReadHex(countField, countValue)) return 1;
  // Bit 3 of the count field is the UCS-2 flag and the low three bits are the number of segments:
  // "A" is 10, so UCS-2 with two segments.
  const bool ucs2 = (countValue & 0x8) != 0;
  const int count = static_cast<int>(countValue & 0x7);
  std::vector<std::string> hexes, texts, flags;
  for (int i = 0; i < count; ++i) {
    std::string hex, flag;
    if (!fields.Next(hex) || !fields.Next(flag)) return 1;
    hex = hex.substr(0, 32);
    CExtLabelSegment segment;
    // The encoding is set before the hex text, so that the segment reads its bytes with the right
    // width.
    segment.SetUcs2(ucs2);
    segment.SetHexText(hex);
    // A segment without characters (the editor writes it as the one NUL byte "00") is an
    // empty segment of the label, which keeps its place and its flag field; its FIG
    // carries the one NUL byte. A last odd digit is no byte of the FIG.
    hex.resize(hex.size() & ~size_t{1});
    if (segment.GetHexText().empty() && hex.empty()) hex = kEmptyExtLabelSegmentHex;
    hexes.push_back(hex);
    texts.push_back(segment.GetText());
    flags.push_back(flag);
  }
  std::string kind;
  if (!fields.Next(kind) || kind.empty()) return 1;
  char pd = 0;
  std::string scids;
  bool service = false;
  if (kind == "S") {
    std::string p;
    if (!fields.Next(p) || p.empty()) return 1;
    pd = p[0];
    service = true;
  } else {
    pd = kind[0];
    std::string s;
    if (!fields.Next(s) || s.empty()) return 1;
    scids = s.substr(0, 1);
  }
  const std::string name = fields.Rest();
  bool otherFile = false;
  if (!name.empty() && name != m_strFigFile) {
    m_strForeignExtLabels += line + "\n";  // passes through as it came
    otherFile = true;
  }
  if (service) {
    AddExtServiceLabelFigs(pd, sid, ucs2, count, hexes, texts, flags, otherFile);
  } else {
    AddExtComponentLabelFigs(pd, sid, ucs2, count, hexes, texts, flags, scids, otherFile);
  }
  return 0;
}

// Makes one FIG per segment, all with the same SId and key. The flags must have at least as many
// entries as the segments, because both are read with the same index.
int CNeloDoc::AddExtServiceLabelFigs(char pd, const std::string& sidText, bool ucs2, int count,
                                     const std::vector<std::string>& segmentHex, const std::vector<std::string>&,
                                     const std::vector<std::string>& flags, bool otherFile) {
  long sid = 0;
  if (!ReadHex(sidText, sid)) return 1;
  const int kind = pd == 'D' ? 1 : 0;
  // Bits 4 to 6 hold the number of segments less one and the top bit the UCS-2 flag: two UCS-2
  // segments give 0x10 + 0x80 = 0x90.
  const int e = (((count - 1) * 16) & 0x70) + (ucs2 ? 0x80 : 0);
  // The FIGs are all built before the first is stored, so a flag field that does not read leaves
  // no half label behind.
  std::vector<std::string> figs;
  for (int i = 0; i < count && i < static_cast<int>(segmentHex.size()); ++i) {
    long flag = 0;
    if (!ReadHex(flags[static_cast<size_t>(i)], flag)) return 1;
    const std::string& seg = segmentHex[static_cast<size_t>(i)];
    const int n = static_cast<int>(seg.size() / 2);
    // 0x40 is type 2, and the length is the segment's bytes plus six: extension byte, two of SId,
    // the byte from above and two of flags. A full segment of 16 bytes gives 0x56. The second byte
    // carries the segment index in its upper half, so the second segment has 11. The four-byte SId
    // needs two more. At most 16 bytes per segment keep the length within its five bits.
    figs.push_back(kind == 0 ? Format("%02x%02x%04lx%02x%04lx", 0x40 + n + 6, i * 16 + 1, sid & 0xFFFF, e, flag & 0xFFFF) + seg
                             : Format("%02x%02x%08lx%02x%04lx", 0x40 + n + 8, i * 16 + 5, sid & 0xFFFFFFFFL, e, flag & 0xFFFF) +
                                   seg);
  }
  if (otherFile) return 0;
  for (const std::string& fig : figs) TakeImportedFig(m_pServiceLibrary.get(), kind == 0 ? 201 : 205, fig, sid, kind);
  return 0;
}

// Works as the service builder does, with the additional SCIdS byte before the SId; this makes the
// fixed part seven or nine bytes, and 0x80 again marks the data service.
int CNeloDoc::AddExtComponentLabelFigs(char pd, const std::string& sidText, bool ucs2, int count,
                                       const std::vector<std::string>& segmentHex, const std::vector<std::string>&,
                                       const std::vector<std::string>& flags, const std::string& scidsText,
                                       bool otherFile) {
  long sid = 0, scids = 0;
  if (!ReadHex(sidText, sid) || !ReadHex(scidsText, scids)) return 1;
  const int kind = pd == 'D' ? 1 : 0;
  const int e = (((count - 1) * 16) & 0x70) + (ucs2 ? 0x80 : 0);
  std::vector<std::string> figs;
  for (int i = 0; i < count && i < static_cast<int>(segmentHex.size()); ++i) {
    long flag = 0;
    if (!ReadHex(flags[static_cast<size_t>(i)], flag)) return 1;
    const std::string& seg = segmentHex[static_cast<size_t>(i)];
    const int n = static_cast<int>(seg.size() / 2);
    figs.push_back(kind == 0 ? Format("%02x%02x%02lx%04lx%02x%04lx", 0x40 + n + 7, i * 16 + 4, scids & 0xF, sid & 0xFFFF, e,
                                      flag & 0xFFFF) + seg
                             : Format("%02x%02x%02lx%08lx%02x%04lx", 0x40 + n + 9, i * 16 + 4, 0x80 + (scids & 0xF),
                                      sid & 0xFFFFFFFFL, e, flag & 0xFFFF) + seg);
  }
  // The numbers have been checked by now, so a malformed field gives 1 even for a line that is not
  // used here.
  if (otherFile || !m_DataLists.ConfComponents().Find(static_cast<uint32_t>(sid), kind, static_cast<int>(scids))) return 0;
  for (const std::string& fig : figs) TakeImportedFig(m_pServiceLibrary.get(), 204, fig, sid, kind);
  return 0;
}

// Writes what ImportLabelLine reads, one line per label FIG. The library of deleted items is
// written too, so labels deleted in the editor still appear in the section.
void CNeloDoc::WriteLabelSection(std::string& out) {
  out += "[LABEL]\n";
  // The name brings its own blank, so that without a FIG file name the lines end right after their
  // last field.
  const std::string name = m_strFigFile.empty() ? std::string() : " " + m_strFigFile;
  for (CFigLibrary* library : {m_pServiceLibrary.get(), m_pDeletedServiceLibrary.get()}) {
    if (!library) continue;
    for (int key : {101, 105, 104}) {
      const CFigList* list = library->FindList(key);
      for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) {
        if (key == 101) {
          CServiceLabelValues v;
          CServiceLabelCoder(nullptr).Decode(item, v);
          out += Padded8(v.m_strServiceId) + " " + v.m_strLabelHex + Format(" %04lx", v.m_nCharFlags) + " S P" + name + "\n";
        } else if (key == 105) {
          CDataServiceLabelValues v;
          CDataServiceLabelCoder(nullptr).Decode(item, v);
          out += Padded8(v.m_strServiceId) + " " + v.m_strLabelHex + Format(" %04lx", v.m_nCharFlags) + " S D" + name + "\n";
        } else {
          CComponentLabelValues v;
          CComponentLabelCoder(nullptr).Decode(item, v);
          long scids = 0;
          ReadHex(v.m_strSCIdS, scids);
          // The SCIdS is written as a single hex digit, since the import takes just one character
          // of that field.
          out += Padded8(v.m_strServiceId) + " " + v.m_strLabelHex + Format(" %04lx", v.m_nCharFlags) + " C" +
                 (v.m_bDataService ? " D " : " P ") + Format("%01lx", scids) + name + "\n";
        }
      }
    }
  }
  out += m_strForeignLabels;
  // The extended part must follow without an empty line: an empty line ends the section on import,
  // and the "\EXTLABEL" title is recognised only inside it. The empty line after it closes both.
  WriteExtLabelSection(out);
  out += "\n";
}

// An extended label lies in one FIG per segment but is written as one line, so the segments are
// first gathered by label and then formatted. Segments of the same label in both libraries come
// together in one line.
void CNeloDoc::WriteExtLabelSection(std::string& out) {
  struct Gathered {
    std::string sid;
    std::string tail;
    CExtLabel label{kExtLabelCapacity};
  };
  std::vector<Gathered> labels;
  // The map holds positions in the vector, not pointers, because the vector may move its elements
  // as it grows. The vector keeps the order in which the labels were first met, which is the order
  // of the lines.
  std::map<std::string, size_t> byKey;
  for (CFigLibrary* library : {m_pServiceLibrary.get(), m_pDeletedServiceLibrary.get()}) {
    if (!library) continue;
    for (int key : {201, 205, 204}) {
      const CFigList* list = library->FindList(key);
      for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) {
        CExtComponentLabelValues v;
        std::string index, tail;
        if (key == 204) {
          CExtComponentLabelCoder(nullptr).Decode(item, v);
          index = Padded8(v.m_strServiceId) + " " + (v.m_bDataService ? "D" : "P") + " " + v.m_strSCIdS;
          tail = std::string("C ") + (v.m_bDataService ? "D" : "P") + " " + v.m_strSCIdS + " " + m_strFigFile;
        } else if (key == 201) {
          CExtServiceLabelCoder(nullptr).Decode(item, v);
          index = Padded8(v.m_strServiceId);
          tail = "S P " + m_strFigFile;
        } else {
          CExtDataServiceLabelValues d;
          CExtDataServiceLabelCoder(nullptr).Decode(item, d);
          static_cast<CExtServiceLabelValues&>(v) = d;
          index = Padded8(v.m_strServiceId);
          tail = "S D " + m_strFigFile;
        }
        // The key number keeps service, data service and component labels apart. Two FIGs of key
        // 201 with SId D220 share "201/0000D220" and so become two segments of one line.
        const std::string mapKey = std::to_string(key) + "/" + index;
        auto found = byKey.find(mapKey);
        if (found == byKey.end()) {
          found = byKey.emplace(mapKey, labels.size()).first;
          labels.push_back({Padded8(v.m_strServiceId), tail, CExtLabel(kExtLabelCapacity)});
        }
        // The reference is taken after the push_back, which could have made an earlier one
        // invalid.
        CExtLabel& label = labels[found->second].label;
        label.SetEncoding(v.m_bUcs2);
        label.SetSegmentCount(static_cast<size_t>(v.m_nSegmentCount));
        // The segment goes to the place of its own index, so the FIGs need not lie in the list in
        // segment order.
        label.SetSegmentHex(static_cast<size_t>(v.m_nSegmentIndex), v.m_strSegmentHex);
        label.SetSegmentFlags(static_cast<size_t>(v.m_nSegmentIndex), static_cast<uint32_t>(v.m_nCharFlags));
      }
    }
  }
  // The title is written only when a line follows it, either gathered here or kept from another
  // FIG file.
  if (!labels.empty() || !m_strForeignExtLabels.empty()) out += "\\EXTLABEL\n";
  for (const Gathered& g : labels) out += g.label.FormatLine(g.sid, g.tail) + "\n";
  out += m_strForeignExtLabels;
}

}  // namespace vyd::figencoding
