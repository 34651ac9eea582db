#pragma once
// Builds FIG bytes field by field for the tests, from the field layouts of EN 300 401 as the
// codec lays them out: a bit packer and the FIG header and type headers around it. It shares
// nothing with the codec, so that a corpus built with it checks the codec's tables.
#include <cstdint>
#include <string>
#include <vector>

namespace vyd::brannic::testing {

// Fields packed most significant bit first; Align() pads the last byte with 0 bits.
class Bits {
 public:
  Bits& operator()(uint32_t value, unsigned width);
  Bits& Raw(const std::vector<uint8_t>& bytes);
  Bits& Text(const std::string& text);  // bytes of the text, verbatim
  Bits& Align();
  size_t bitCount() const { return bits_; }
  std::vector<uint8_t> Bytes() const;  // whole bytes, a partial last byte padded with 0

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// A FIG of type 0, 1, 5 or 6: FIG header (Type, Length = data bytes + 1), type header, data.
std::vector<uint8_t> Fig0(unsigned extension, const Bits& data, bool cn = false, bool oe = false, bool pd = false);
std::vector<uint8_t> Fig1(unsigned extension, const Bits& data, unsigned charset = 0, bool oe = false);
std::vector<uint8_t> Fig5(unsigned extension, const Bits& data, bool d1 = false, bool d2 = false, unsigned tcid = 0);
std::vector<uint8_t> Fig6(unsigned extension, const Bits& data, unsigned firstLast = 0);
// FIG type 7: Length = data bytes.
std::vector<uint8_t> Fig7(const std::vector<uint8_t>& data);
// A FIG with any header byte and data bytes as given.
std::vector<uint8_t> RawFig(uint8_t header, const std::vector<uint8_t>& data);

std::string Hex(const std::vector<uint8_t>& bytes);

// A 16-byte label.
std::string Label(const std::string& text);

}  // namespace vyd::brannic::testing
