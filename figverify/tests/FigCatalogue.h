#pragma once
// The FIGs of the checker's tests, each built twice: with the FIG codec (FigMaker.h), which
// is what the tests feed the checker, and from its field layout (FigBuilder's bit packer),
// in EN 300 401 where the standard has the FIG, else in the layout the codec gives the FIG
// (FIG 0/7, 0/20, 0/23 and the paging FIG 5/0 are not the standard's FIGs of those numbers).
// The ids follow the ranges of FakeProfile.h: each FIG's name says which of its ids lie
// outside.
#include <map>
#include <string>
#include <vector>

#include "figverify/tests/FigMaker.h"

namespace vyd::figverify::testing {

struct CatalogueFig {
  Bytes codec;     // written by the codec
  Bytes standard;  // packed from the layout
  bool inStandard = true;
};

const std::map<std::string, CatalogueFig>& Catalogue();
// The codec's bytes of a FIG of the catalogue.
const Bytes& Fig(const std::string& name);

}  // namespace vyd::figverify::testing
