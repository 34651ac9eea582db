#pragma once
// FIGs for the checker's tests, built with the FIG codec: the fields of a FIG are set by the
// names of the codec's descriptor tables in a fresh decoding state, and the codec writes the
// FIG (its Length computed from its entries). The tests hold every FIG so built against its
// field layout in EN 300 401 (FigBuilder's bit packer, which shares nothing with the codec).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "figfields/tests/FigBuilder.h"

namespace vyd::figverify::testing {

using Bytes = std::vector<uint8_t>;

// One entry (or the one record of a FIG 1 or FIG 5) by field names; elements of a repeated
// part by name and index.
struct Entry {
  Entry& operator()(const char* field, uint32_t value) {
    fields.emplace_back(field, value);
    return *this;
  }
  Entry& Element(const char* field, int index, uint32_t value) {
    elements.push_back({field, index, value});
    return *this;
  }
  struct Element_ {
    std::string field;
    int index;
    uint32_t value;
  };
  std::vector<std::pair<std::string, uint32_t>> fields;
  std::vector<Element_> elements;
};

struct Fig0Header {
  bool cn = false, oe = false, pd = false;
};

// A FIG 0 of the extension with these entries.
Bytes MakeFig0(unsigned extension, const std::vector<Entry>& entries, Fig0Header header = {});
// A FIG 1 of the extension: its record's fields and the 16 label bytes.
Bytes MakeFig1(unsigned extension, const Entry& record, const std::string& label, bool oe = false);
// A FIG 5/0 with D1 (the long form of the paging record).
Bytes MakeFig5Paging(const Entry& record, unsigned tcid = 0);

// The bytes of FIGs one after another, as one frame (one byte per character).
std::string Frame(const std::vector<Bytes>& figs);
std::string Hex(const std::string& frame);

}  // namespace vyd::figverify::testing
