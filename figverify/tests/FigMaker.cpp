/*
 * Builds single FIGs as bytes by filling a zeroed codec state word by word and letting the codec
 * encode it. A layout picked by extension holds the descriptor arrays in which field names are
 * looked up, and the descriptor's store says which state word takes the value. A FIG 0 with an
 * entry counter gets its entries in the entry array and their number in the counter; the other
 * FIGs hold one record directly in the state. Type, header and fields must be in place before the
 * encoder runs. Unknown names or extensions and a failed encoding throw, so a mistyped test stops
 * instead of yielding a different FIG.
 */
#include "figverify/tests/FigMaker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "figfields/BrannicAdapter.h"
#include "figfields/FigFields.h"
#include "figfields/FigTables.h"

namespace vyd::figverify::testing {

namespace {

using namespace brannic;
using namespace brannic::fields;

// The descriptor arrays of an extension's entry and its repeated parts.
struct Layout {
  std::vector<FieldArray> plain;
  std::vector<ElementGroup> groups;
};

Layout Fig0Layout(unsigned extension) {
  switch (extension) {
    case 1: return {{Fields(kFig0_1)}, {}};
    case 2: return {{Fields(kFig0_2)}, {kFig0_2Components}};
    case 3: return {{Fields(kFig0_3)}, {}};
    case 4: return {{Fields(kFig0_4)}, {}};
    case 5: return {{Fields(kFig0_5)}, {}};
    case 6: return {{Fields(kFig0_6), Fields(kFig0_6IdList)}, {kFig0_6Ids16, kFig0_6Ids32}};
    case 7: return {{Fields(kFig0_7)}, {kFig0_7Components}};
    case 8: return {{Fields(kFig0_8)}, {}};
    case 16: return {{Fields(kFig0_16)}, {}};
    case 17: return {{Fields(kFig0_17)}, {}};
    case 18: return {{Fields(kFig0_18)}, {kFig0_18Clusters}};
    case 19: return {{Fields(kFig0_19)}, {}};
    case 20: return {{Fields(kFig0_20)}, {}};
    case 23: return {{Fields(kFig0_23)}, {}};
    case 27: return {{Fields(kFig0_27)}, {kFig0_27Pis}};
    case 0: return {{Fields(kFig0_0)}, {}};
    case 10: return {{Fields(kFig0_10)}, {}};
    default: throw std::invalid_argument("no layout for FIG 0/" + std::to_string(extension));
  }
}

// The name is read with strnlen because a name that fills its array need not end in a zero byte.
// The result points into the descriptor table, not to a copy.
const FieldDescriptor* Find(const FieldArray& a, const std::string& name) {
  for (uint16_t i = 0; i < a.count; ++i) {
    const FieldDescriptor& d = a.fields[i];
    if (name == std::string(d.name, strnlen(d.name, sizeof d.name))) return &d;
  }
  return nullptr;
}

// Writes the entry's fields into a record whose fields are stored at `base` + (store -
// `layoutBase`): a counted entry lives in the entry array, laid out as the current block.
void Put(CodecState& s, uint32_t base, uint32_t layoutBase, const Layout& layout, const Entry& e) {
  for (const auto& [name, value] : e.fields) {
    const FieldDescriptor* d = nullptr;
    // The arrays are searched in layout order and the first hit stays, which matters for layouts
    // of two arrays such as 0/6 or FIG 1.
    for (const FieldArray& a : layout.plain)
      if (!d) d = Find(a, name);
    if (!d) throw std::invalid_argument("no field " + name);
    StateWord(s, base + (d->store - layoutBase)) = value;
  }
  for (const Entry::Element_& el : e.elements) {
    const FieldDescriptor* d = nullptr;
    uint16_t slots = 0;
    for (const ElementGroup& g : layout.groups) {
      // The assignment inside the condition keeps the slot count together with the group in which
      // the name was found; once d is set, later groups are skipped.
      if (!d && (d = Find(g.fields, el.field))) slots = g.slots;
    }
    if (!d || el.index < 0 || el.index >= slots) throw std::invalid_argument("no element " + el.field);
    // The descriptor's store is that of the last slot, and the slots before it lie 4 bytes apart.
    // With 4 slots, index 3 is the store itself and index 0 lies 12 bytes below it.
    const uint32_t store = d->store - 4u * static_cast<uint32_t>(slots - 1 - el.index);
    StateWord(s, base + (store - layoutBase)) = el.value;
  }
}

Bytes Write(CBrannicAdapter& codec) {
  uint8_t out[30] = {};
  uint8_t* end = nullptr;
  if (codec.Encode(out, sizeof out, &end, true) != 0 || !end) throw std::runtime_error("the codec wrote no FIG");
  // The encoder sets end just past its last byte, so the result has the FIG's own length and not
  // the buffer's.
  return Bytes(out, end);
}

}  // namespace

Bytes MakeFig0(unsigned extension, const std::vector<Entry>& entries, Fig0Header header) {
  CBrannicAdapter codec;
  CodecState& s = codec.Fig();
  s = CodecState{};
  s.figType = 0;
  s.fig0Header[0] = header.cn;
  s.fig0Header[1] = header.oe;
  s.fig0Header[2] = header.pd;
  s.fig0Header[3] = extension;
  const Layout layout = Fig0Layout(extension);
  const FigRow& row = Row(0, extension);
  if (row.counter == kNoReference) {
    // one record: the fields' stores are the record itself
    if (entries.size() != 1) throw std::invalid_argument("one record");
    Put(s, 0, 0, layout, entries[0]);
  } else {
    const auto storage = static_cast<uint32_t>(row.storage);
    // The descriptors' stores point into the current block, which lies one record before the entry
    // array. Subtracting its start leaves the offset inside a record, and entry i then goes to
    // storage + i * recordBytes + that offset.
    const uint32_t current = storage - row.recordBytes;
    for (size_t i = 0; i < entries.size(); ++i)
      Put(s, storage + static_cast<uint32_t>(i) * row.recordBytes, current, layout, entries[i]);
    // The counter tells the encoder how many records of the array to write; an empty list of
    // entries sets it to 0.
    StateWord(s, static_cast<uint32_t>(row.counter)) = static_cast<uint32_t>(entries.size());
  }
  return Write(codec);
}

Bytes MakeFig1(unsigned extension, const Entry& record, const std::string& label, bool oe) {
  CBrannicAdapter codec;
  CodecState& s = codec.Fig();
  s = CodecState{};
  s.figType = 1;
  s.fig1Header[1] = oe;
  s.fig1Header[2] = extension;
  Layout layout;
  uint32_t labelWord = 0;
  switch (extension) {
    case 0: layout.plain = {Fields(kFig1_0Id), Fields(kFig1_0Flags)}; labelWord = BR_W(fig1_0, 2); break;
    case 1: layout.plain = {Fields(kFig1_1Id), Fields(kFig1_1Flags)}; labelWord = BR_W(fig1_1, 2); break;
    case 4: layout.plain = {Fields(kFig1_4Id), Fields(kFig1_4Flags)}; labelWord = BR_W(fig1_4, 5); break;
    case 5: layout.plain = {Fields(kFig1_5Id), Fields(kFig1_5Flags)}; labelWord = BR_W(fig1_5, 4); break;
    default: throw std::invalid_argument("no layout for FIG 1/" + std::to_string(extension));
  }
  Put(s, 0, 0, layout, record);
  // The label field is filled with spaces first, so a label of 5 characters ends in 11 spaces; one
  // longer than 16 is cut.
  std::memset(StateBytes(s, labelWord), ' ', 16);
  std::memcpy(StateBytes(s, labelWord), label.data(), std::min<size_t>(label.size(), 16));
  return Write(codec);
}

Bytes MakeFig5Paging(const Entry& record, unsigned tcid) {
  CBrannicAdapter codec;
  CodecState& s = codec.Fig();
  s = CodecState{};
  s.figType = 5;
  s.fig5Header[0] = 1;
  s.fig5Header[2] = tcid;
  s.fig5Header[3] = 0;
  Layout layout{{Fields(kFig5_0Long)}, {}};
  Put(s, 0, 0, layout, record);
  return Write(codec);
}

std::string Frame(const std::vector<Bytes>& figs) {
  std::string frame;
  for (const Bytes& f : figs) frame.append(f.begin(), f.end());
  return frame;
}

std::string Hex(const std::string& frame) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  // The unsigned type matters: a byte such as C0 in a signed char would shift to a negative index.
  for (unsigned char c : frame) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

}  // namespace vyd::figverify::testing
