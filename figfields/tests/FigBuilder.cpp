/*
 * Packs values bit by bit into bytes and puts FIG headers in front of them. The type header and
 * the data are packed separately and joined as whole bytes, so data always starts on a byte
 * boundary. The Length is taken from the joined size, which means test data never states it.
 */
#include "figfields/tests/FigBuilder.h"

#include <cstdio>
#include <stdexcept>

namespace vyd::brannic::testing {

Bits& Bits::operator()(uint32_t value, unsigned width) {
  // Bits above the width are dropped, and the width may be at most 32. Writing 5 in 3 bits after 6
  // bits sets mask 0x02, skips 0x01 and sets 0x80 of a new byte.
  for (unsigned i = width; i-- > 0;) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (value >> i & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 0x80 >> (bits_ % 8));
    ++bits_;
  }
  return *this;
}

Bits& Bits::Raw(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) (*this)(b, 8);
  return *this;
}

Bits& Bits::Text(const std::string& text) {
  for (char c : text) (*this)(static_cast<uint8_t>(c), 8);
  return *this;
}

Bits& Bits::Align() {
  while (bits_ % 8) (*this)(0, 1);
  return *this;
}

std::vector<uint8_t> Bits::Bytes() const { return bytes_; }

namespace {

std::vector<uint8_t> WithHeaders(unsigned type, const Bits& typeHeader, const Bits& data) {
  std::vector<uint8_t> body = typeHeader.Bytes();
  std::vector<uint8_t> d = data.Bytes();
  body.insert(body.end(), d.begin(), d.end());
  // Length has five bits; a larger size would spill into the type.
  if (body.size() > 31) throw std::length_error("FIG data field too long");
  std::vector<uint8_t> fig{static_cast<uint8_t>(type << 5 | body.size())};
  fig.insert(fig.end(), body.begin(), body.end());
  return fig;
}

}  // namespace

std::vector<uint8_t> Fig0(unsigned extension, const Bits& data, bool cn, bool oe, bool pd) {
  return WithHeaders(0, Bits()(cn, 1)(oe, 1)(pd, 1)(extension, 5), data);
}

std::vector<uint8_t> Fig1(unsigned extension, const Bits& data, unsigned charset, bool oe) {
  return WithHeaders(1, Bits()(charset, 4)(oe, 1)(extension, 3), data);
}

std::vector<uint8_t> Fig5(unsigned extension, const Bits& data, bool d1, bool d2, unsigned tcid) {
  return WithHeaders(5, Bits()(d1, 1)(d2, 1)(tcid, 3)(extension, 3), data);
}

std::vector<uint8_t> Fig6(unsigned extension, const Bits& data, unsigned firstLast) {
  return WithHeaders(6, Bits()(firstLast, 2)(extension, 6), data);
}

std::vector<uint8_t> Fig7(const std::vector<uint8_t>& data) {
  // Three data bytes give 0xE3. Keep to 30 at most, since 31 would give 0xFF, the end marker.
  std::vector<uint8_t> fig{static_cast<uint8_t>(7 << 5 | data.size())};
  fig.insert(fig.end(), data.begin(), data.end());
  return fig;
}

std::vector<uint8_t> RawFig(uint8_t header, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> fig{header};
  fig.insert(fig.end(), data.begin(), data.end());
  return fig;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Two digits and the terminating NUL.
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

std::string Label(const std::string& text) {
  std::string label = text.substr(0, 16);
  label.resize(16, ' ');
  return label;
}

}  // namespace vyd::brannic::testing
