#pragma once
// Well-formed FIGs of every type and extension the codec knows, with the variants their
// flags select, built field by field from the EN 300 401 layouts.
#include <cstdint>
#include <string>
#include <vector>

namespace vyd::brannic::testing {

struct CorpusFig {
  std::string name;
  std::vector<uint8_t> bytes;
  unsigned type;
  unsigned extension;
  unsigned entries;  // entries the FIG holds (1 for a single record)
};

const std::vector<CorpusFig>& Corpus();

}  // namespace vyd::brannic::testing
