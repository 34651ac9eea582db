/*
 * Decodes one FIG into a CodecState and copies a caller's record out of it, or writes a FIG from
 * such a state. The C exports work out buffer sizes and pass them to the bounded functions, which
 * lock the library's state and run the walk on it. That state persists between calls, so
 * EncodeState and ListDecodedFig work from what earlier calls left there. DecodeInto and
 * EncodeFrom take no lock, so their caller must keep two threads from using one state at once.
 */
#include "figfields/FigCodec.h"

#include <cstring>
#include <mutex>

#include "figfields/FigKeys.h"
#include "figfields/FigTables.h"
#include "figfields/FigWalk.h"

namespace vyd::brannic {

namespace {

// The library's one decoding state, never cleared between calls, and its lock.
CodecState g_state;
// Recursive because Encode calls EncodeState, and GetKey calls Decode, while already holding it; a
// plain mutex would be locked twice by one thread there.
std::recursive_mutex g_lock;

// Keeps the low 16 bits as a signed value, so a set bit 15 makes the result negative: 0x0010 gives
// 16 and 0x8001 gives -32767.
int32_t ErrorResult(uint32_t errors) {
  return errors ? static_cast<int32_t>(static_cast<int16_t>(errors & 0xFFFF)) : 0;
}

// Builds a ListedFig from the callbacks of ListFig. OnPart picks the list that the following
// OnField and OnRaw calls append to, so a part must be announced before its first field; until
// then target_ is null.
class Collector : public FigListener {
 public:
  explicit Collector(ListedFig& fig) : fig_(fig) {}

  void OnPart(ListPart part, int index, uint32_t offset, uint32_t length) override {
    switch (part) {
      case ListPart::kFigHeader: target_ = &fig_.figHeader; break;
      case ListPart::kTypeHeader: target_ = &fig_.typeHeader; break;
      case ListPart::kEntry:
      case ListPart::kRecord: {
        ListedEntry e;
        e.index = index;
        e.positioned = part == ListPart::kEntry;
        e.offset = offset;
        e.length = length;
        fig_.entries.push_back(std::move(e));
        // A later push_back may move the entries, but the same case then points target_ at the new
        // last one before its fields are added.
        target_ = &fig_.entries.back().fields;
        break;
      }
    }
  }
  void OnField(const FieldDescriptor& d, int outer, int inner, uint32_t value) override {
    ListedField f;
    f.name = std::string(d.name, strnlen(d.name, sizeof d.name));
    f.outer = outer;
    f.inner = inner;
    f.value = value;
    f.bits = d.bits > 0 ? static_cast<unsigned>(d.bits) : 0;
    target_->push_back(std::move(f));
  }
  void OnRaw(const char* name, const uint8_t* bytes, size_t size) override {
    ListedField f;
    f.name = name;
    f.raw = true;
    f.bytes.assign(bytes, bytes + size);
    target_->push_back(std::move(f));
  }

 private:
  ListedFig& fig_;
  std::vector<ListedField>* target_ = nullptr;
};

}  // namespace

namespace {

// BR_Decode over any state: the walk, then the caller's record from the state.
int32_t DecodeWith(CodecState& s, const CodecProfile& profile, BrDecodedFig* record, const uint8_t* fig,
                   size_t size, const uint8_t** end, uint16_t* count) {
  if (!fig) return BR_RESULT_NO_FIG;
  DecodeOutcome walk = DecodeFig(s, profile, fig, size);
  // Set before the early returns below, so the caller learns where the walk stopped even when the
  // result is an error.
  if (end) *end = walk.end;
  if (walk.end == fig) return BR_RESULT_NOT_MOVED;

  BrDecodedFig scratch;
  BrDecodedFig& r = record ? *record : scratch;
  r.stage = s.stage;
  r.errorBits = s.errors;
  r.figType = s.figType;
  r.length = s.length;
  r.type = static_cast<uint16_t>(s.figType);
  r.headerFlags = 0;
  if (s.length == 0) return BR_RESULT_PADDING;
  if (!walk.headerComplete) {
    // the input ended inside the type header: nothing of it is the FIG's
    if (count) *count = 0;
    return ErrorResult(s.errors);
  }

  const TypeHeaderRow& header = TypeHeader(s.figType);
  if (header.present) std::memcpy(r.typeHeader, StateBytes(s, static_cast<uint32_t>(header.storage)), header.size);

  unsigned ext = 0;
  switch (s.figType) {
    case 0:
      ext = s.fig0Header[3];
      if (ext > 31) return 2;
      if (s.fig0Header[1]) r.headerFlags |= kFlagOE;
      if (s.fig0Header[2]) r.headerFlags |= kFlagPD;
      if (s.fig0Header[0]) r.headerFlags |= kFlagCN;
      break;
    case 1:
      ext = s.fig1Header[2];
      // The extension field is three bits wide, so 6 and 7 can arrive; they are refused before Row
      // is asked for them.
      if (ext > 5) return 2;
      if (s.fig1Header[1]) r.headerFlags |= kFlagOE;
      break;
    case 5:
      ext = s.fig5Header[3];
      if (ext > 2) return 2;
      break;
    case 6:
      ext = s.fig6Header[1];
      break;
    case 7:
      ext = 0;
      break;
    default:
      return 1;
  }
  r.extension = static_cast<uint16_t>(ext);
  if (s.figType == 7) {
    r.attributes = Row(6, 1).attributes;
  } else if (s.figType == 6 && ext >= 32) {
    r.attributes = 0;
  } else {
    r.attributes = Row(s.figType, ext).attributes;
  }

  // Type 6 uses row (6, 0) whatever its extension and type 7 uses row (6, 1), so ext must not
  // index the table for them.
  const FigRow& row = s.figType == 6 ? Row(6, 0) : s.figType == 7 ? Row(6, 1) : Row(s.figType, ext);
  uint32_t n = 1;
  // A row without a counter holds one record, hence n = 1; a counter of 0 ends the call with
  // *count untouched.
  if (row.counter != kNoReference) {
    n = StateWord(s, static_cast<uint32_t>(row.counter));
    if (n == 0) return BR_RESULT_NO_ENTRY;
  }
  if (row.storage != kNoReference && row.recordBytes <= sizeof r.entry) {
    std::memcpy(r.entry.bytes, StateBytes(s, static_cast<uint32_t>(row.storage)), row.recordBytes);
  }
  r.count = static_cast<uint16_t>(n);
  if (count) *count = static_cast<uint16_t>(n);
  return ErrorResult(s.errors);
}

}  // namespace

int32_t Decode(BrDecodedFig* record, const uint8_t* fig, size_t size, const uint8_t** end, uint16_t* count) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return DecodeWith(g_state, kCodecProfile, record, fig, size, end, count);
}

int32_t DecodeInto(CodecState& state, uint32_t refusedFig0, BrDecodedFig* record, const uint8_t* fig, size_t size,
                   const uint8_t** end, uint16_t* count) {
  return DecodeWith(state, CodecProfile{refusedFig0}, record, fig, size, end, count);
}

int32_t EncodeFrom(CodecState& state, uint32_t refusedFig0, uint8_t* out, size_t capacity, uint8_t** end) {
  EncodeOutcome written = EncodeFig(state, CodecProfile{refusedFig0}, out, capacity);
  if (end) *end = written.end;
  return written.end ? 0 : 1;
}

int32_t EncodeState(uint8_t* out, size_t capacity, uint8_t** end) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  EncodeOutcome written = EncodeFig(g_state, kCodecProfile, out, capacity);
  if (end) *end = written.end;
  return written.end ? 0 : 1;
}

int32_t Encode(const void* entry, size_t entrySize, uint8_t* out, size_t capacity, uint8_t** end) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (end) *end = nullptr;
  if (!entry || entrySize < 4) return 1;
  uint32_t first = 0;
  std::memcpy(&first, entry, 4);
  // The low half is the type and the high half the extension: 0x00050001 means type 1, extension
  // 5.
  unsigned type = first & 0xFFFF;
  unsigned ext = first >> 16;
  if (type <= 6) {
    const FigRow& row = Row(type, ext);
    if (row.present && row.storage != kNoReference) {
      if (entrySize < row.recordBytes) return 1;
      std::memcpy(StateBytes(g_state, static_cast<uint32_t>(row.storage)), entry, row.recordBytes);
    }
  }
  return EncodeState(out, capacity, end);
}

int32_t GetKey(const uint8_t* fig, size_t size, const uint8_t** end, uint8_t* keys, size_t keyCapacity,
               BrDecodedFig* record, uint16_t* count, uint16_t* lengths, size_t lengthCapacity) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!fig) {
    if (count) *count = 0;
    return 0;
  }
  uint16_t n = 0;
  int32_t status = Decode(record, fig, size, end, &n);
  // The cast turns a negative result into a positive one: -32767 comes back as 32769.
  if (status != 0) return static_cast<uint16_t>(status);
  if (count) *count = n;
  size_t used = 0;
  for (uint16_t i = 0; i < n; ++i) {
    // Keys are packed without gaps: after keys of 4 and 6 bytes, the third starts at offset 10.
    KeyResult key = WriteKey(g_state, i, keys ? keys + used : nullptr, keys ? keyCapacity - used : 0);
    if (key.status == KeyStatus::kUnknownType) return BR_RESULT_NO_FIG;
    // A null lengths stops the loop at the first key. The key that failed is not counted, since i
    // is the number finished before it.
    if (key.status == KeyStatus::kNoRoom || !lengths || i >= lengthCapacity) {
      if (count) *count = i;
      return BR_ERR_LENGTH;
    }
    lengths[i] = static_cast<uint16_t>(key.length);
    used += key.length;
  }
  return 0;
}

ListedFig ListDecodedFig() {
  static CodecState copy;
  ListedFig fig;
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // ListFig walks a copy, so changes it makes to its state do not reach g_state. The copy is
  // static and shared by all callers, so it may be touched only under the lock.
  copy = g_state;
  Collector collector(fig);
  ListFig(copy, kCodecProfile, collector);
  return fig;
}

}  // namespace vyd::brannic

extern "C" {

BRANNIC_API int32_t BR_Decode(BrDecodedFig* record, const uint8_t* fig, const uint8_t** end, uint16_t* count) {
  // the buffer holds the header byte and the Length bytes after it
  size_t size = fig ? 1 + (fig[0] & 0x1F) : 0;
  return vyd::brannic::Decode(record, fig, size, end, count);
}

BRANNIC_API int32_t BR_Encode(const void* entry, uint8_t* out, uint8_t** end) {
  using namespace vyd::brannic;
  // the entry is one entry record of the row its first word names
  size_t entrySize = 4;
  if (entry) {
    uint32_t first = 0;
    std::memcpy(&first, entry, 4);
    const FigRow& row = Row(first & 0xFFFF, first >> 16);
    if (row.present && row.recordBytes > entrySize) entrySize = row.recordBytes;
  }
  return Encode(entry, entrySize, out, out ? kEncodeRoom : 0, end);
}

BRANNIC_API int32_t BR_GetKey(const uint8_t* fig, const uint8_t** end, uint8_t* keys, BrDecodedFig* record,
                              uint16_t* count, uint16_t* lengths) {
  using namespace vyd::brannic;
  // The low five bits of the header byte are the Length: 0x25 gives 1 + 5 = 6 bytes.
  size_t size = fig ? 1 + (fig[0] & 0x1F) : 0;
  return GetKey(fig, size, end, keys, keys ? kKeyRoom : 0, record, count, lengths, lengths ? kLengthRoom : 0);
}

}  // extern "C"
