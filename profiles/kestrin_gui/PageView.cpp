/*
 * Turns the limits and ranges of a profile object into columns and formatted rows, written through
 * IPageView so that no widget is touched here. Each page's Fill calls one Fill function, which
 * queries the profile for the provider interfaces it needs and adds rows as the answers come in. A
 * failed query or getter ends the function at once: rows already inserted stay, later ones are
 * missing.
 */
#include "profiles/kestrin_gui/PageView.h"

#include <algorithm>
#include <limits>

#include "common/Format.h"

namespace vyd::profiles {

using platform::FAILED;

const IdPageSpec kSubPage{"SUB",     &IProviderIDLimits::get_SUB_ID_Possible, "%2d", "%0.2d", "From (dec)",
                          "To (dec)"};
// The first format is for the ends of the ranges, the second for the limit: a value of 10 appears
// as "00A" in the list and as "0010" in the limit field.
const IdPageSpec kScPage{"SC",      &IProviderIDLimits::get_SC_ID_Possible, "%0.3X", "%0.4d", "From (hex)",
                         "To (hex)"};
const IdPageSpec kFidcPage{
    "FIDC", &IProviderIDLimits::get_FIDC_ID_Possible, "%0.2X", "%0.2d", "From (hex)", "To (hex)"};
const IdPageSpec kPsPage{"PS",      &IProviderIDLimits::get_PS_ID_Possible, "%0.4X", "%0.4d", "From (hex)",
                         "To (hex)"};
const IdPageSpec kDsPage{"DS",      &IProviderIDLimits::get_DS_ID_Possible, "%0.8X", "%0.4d", "From (hex)",
                         "To (hex)"};

namespace {

// The rows of a range array, at most number of them (an array of another form has none).
size_t RowCount(const component::VariantArray& rows, uint32_t number) {
  // Callers read At(r, 0) and At(r, 1), so anything but a table of two columns must yield no rows.
  if (rows.Dimensions() != 2 || rows.Columns() != 2) return 0;
  // The smaller count wins: 5 rows with a reported number of 3 give 3.
  return std::min<size_t>(rows.Count(), number);
}

// The ranges of a type as rows: "%d" from 0, low and high in the format. False when the
// query failed.
bool InsertRanges(IProviderProfile& profile, const char* type, const char* format, IPageView& view) {
  component::VariantArray rows;
  // Starts at the maximum, so that the array's own row count decides if the query leaves the
  // number alone.
  uint32_t number = std::numeric_limits<uint32_t>::max();
  if (FAILED(profile.Get_Valid_IDs(type, &rows, &number))) return false;
  const size_t count = RowCount(rows, number);
  // With "%0.3X", a first row holding 16 and 255 becomes "0", "010", "0FF".
  for (size_t r = 0; r < count; ++r)
    view.InsertRow({Format("%d", static_cast<int>(r)), Format(format, static_cast<unsigned>(rows.At(r, 0))),
                    Format(format, static_cast<unsigned>(rows.At(r, 1)))});
  return true;
}

void RangeColumns(const char* from, const char* to, IPageView& view) {
  view.InsertColumn({"Range", 70, false});
  view.InsertColumn({from, 90, true});
  view.InsertColumn({to, 90, true});
}

// One row of the stream limits: the type, the number, BPSmax and BPSave (empty for none).
void StreamRow(IPageView& view, const char* type, uint8_t number, uint32_t bpsMax, const uint32_t* bpsAve) {
  view.InsertRow({type, Format("%2d", number), Format("%6d", static_cast<int>(bpsMax)),
                  bpsAve ? Format("%6d", static_cast<int>(*bpsAve)) : std::string()});
}

}  // namespace

void FillIdPage(const IdPageSpec& spec, const Profile& profile, std::optional<uint32_t> usage,
                IPageView& view) {
  std::shared_ptr<IProviderIDLimits> limits;
  std::shared_ptr<IProviderProfile> ranges;
  if (FAILED(component::Query(profile, &limits))) return;
  int32_t possible = 0;
  if (!usage) {
    view.HideUsage();
  } else {
    if (FAILED(((*limits).*spec.possible)(&possible))) return;
    // The view takes a signed position, so a count above 2147483647 is cut to that value instead
    // of turning negative in the cast.
    const uint32_t position = std::min<uint32_t>(*usage, std::numeric_limits<int32_t>::max());
    view.ShowUsage(possible, static_cast<int32_t>(position));
  }
  RangeColumns(spec.fromHeader, spec.toHeader, view);
  if (FAILED(component::Query(profile, &ranges))) return;
  if (!InsertRanges(*ranges, spec.type, spec.rangeFormat, view)) return;
  // Needed here as well, because without a usage count the limit has not been read yet.
  if (FAILED(((*limits).*spec.possible)(&possible))) return;
  view.SetLimitText(Format(spec.limitFormat, possible));
}

void FillLinkagePage(const char* type, const Profile& profile, IPageView& view) {
  // The columns come before the query, so a profile without the interface still shows an empty
  // table with its headings.
  RangeColumns("From (hex)", "To (hex)", view);
  std::shared_ptr<IProviderProfile> ranges;
  if (FAILED(component::Query(profile, &ranges))) return;
  InsertRanges(*ranges, type, "%0.3X", view);
}

void FillAnnsendPage(const Profile& profile, IPageView& view) {
  view.InsertColumn({"Number", 70, false});
  view.InsertColumn({"Cluster (hex)", 90, true});
  view.InsertColumn({"Valid Types (hex)", 110, true});
  std::shared_ptr<IProviderProfile> p;
  if (FAILED(component::Query(profile, &p))) return;
  component::VariantArray rows;
  uint32_t number = std::numeric_limits<uint32_t>::max();
  if (FAILED(p->Get_Valid_IDs("CLUSTER", &rows, &number))) return;
  const size_t count = RowCount(rows, number);
  for (size_t r = 0; r < count; ++r)
    view.InsertRow({Format("%d", static_cast<int>(r)), Format("%0.2X", static_cast<unsigned>(rows.At(r, 0))),
                    Format("%0.4X", static_cast<unsigned>(rows.At(r, 1)))});
}

void FillStreamLimitsPage(const Profile& profile, IPageView& view) {
  std::shared_ptr<IProviderStreamLimits> limits;
  if (FAILED(component::Query(profile, &limits))) return;
  view.InsertColumn({"Type", 50, false});
  view.InsertColumn({"Max Number", 70, true});
  view.InsertColumn({"BPSmax", 70, true});
  view.InsertColumn({"BPSave", 70, true});
  uint8_t n = 0;
  uint32_t bpsMax = 0, bpsAve = 0;
  if (FAILED(limits->Get_SubChannelLimit(&n, &bpsMax))) return;
  StreamRow(view, "SUB", n, bpsMax, nullptr);
  if (FAILED(limits->Get_FIBLimits(&n, &bpsMax, &bpsAve))) return;
  // All three values at zero mean that the profile gives no FIB limits, and the row is left out;
  // PMC below follows the same rule, while SUB and FIG always get their row.
  if (n != 0 || bpsMax != 0 || bpsAve != 0) StreamRow(view, "FIB", n, bpsMax, &bpsAve);
  if (FAILED(limits->Get_FIGLimits(&n, &bpsMax, &bpsAve))) return;
  StreamRow(view, "FIG", n, bpsMax, &bpsAve);
  if (FAILED(limits->Get_PMCLimits(&n, &bpsMax, &bpsAve))) return;
  if (n != 0 || bpsMax != 0 || bpsAve != 0) StreamRow(view, "PMC", n, bpsMax, &bpsAve);
}

void FillFigBlockPage(const Profile& profile, IPageView& view) {
  view.InsertColumn({"Type", 42, false});
  view.InsertColumn({"Extensions", 240, false});
  std::shared_ptr<IProviderProfile> p;
  if (FAILED(component::Query(profile, &p))) return;
  for (const FigTypeExtensions& t : kFigBlockTypes) {
    uint32_t high = 0, low = 0;
    if (FAILED(p->Get_FIGBLCK(t.type, &high, &low))) return;
    // Joins both halves so that bit e stands for extension e: bit 0 of high is extension 32. The
    // table's extension counts must not exceed 64, the width of the mask.
    const uint64_t mask = (static_cast<uint64_t>(high) << 32) | low;
    std::string text;
    int inRow = 0;
    bool first = true;
    // Writes the collected extensions as one row and starts the next; the type number appears only
    // in the first row of a type.
    const auto endRow = [&] {
      view.InsertRow({first ? Format("%d", t.type) : std::string(), text});
      first = false;
      text.clear();
      inRow = 0;
    };
    for (int e = 0; e < t.extensions; ++e) {
      // A set bit means blocked. With bits 0 and 2 set and four extensions, the text becomes "01
      // 03 ".
      if ((mask >> e) & 1) continue;
      text += Format("%02d ", e);
      if (++inRow == kExtensionsPerRow) endRow();
    }
    // Writes the last, partly filled row. 32 free extensions at 15 to a row give rows of 15, 15
    // and 2; a type with everything blocked gets no row.
    if (inRow > 0) endRow();
  }
}

void FillOtherLimitsPage(const Profile& profile, IPageView& view) {
  view.InsertColumn({"Description", 180, false});
  view.InsertColumn({"Max Value", 100, true});
  std::shared_ptr<IProviderCapacity> capacity;
  std::shared_ptr<IProviderIDLimits> ids;
  std::shared_ptr<IMemoryLimits> memory;
  int32_t v = 0;
  // The || keeps the getter from running on a null pointer when the query has failed; the same
  // pattern guards ids and memory below.
  if (FAILED(component::Query(profile, &capacity)) || FAILED(capacity->get_MSC(&v))) return;
  view.InsertRow({"Capacity Units", Format("%3d", v)});
  if (FAILED(capacity->get_FIC(&v))) return;
  view.InsertRow({"FIC Rate (byte/s)", Format("%4d", v)});
  if (FAILED(component::Query(profile, &ids)) || FAILED(ids->get_SCS_ID_Possible(&v))) return;
  view.InsertRow({"max. Service Components", Format("%4d", v)});
  // An empty row sets the storage limits apart from the values above.
  view.InsertRow({"", ""});
  uint16_t m = 0;
  if (FAILED(component::Query(profile, &memory)) || FAILED(memory->get_MaxMCIs(&m))) return;
  view.InsertRow({"Max Number of MCIs storeable", Format("%4d", m)});
  if (FAILED(memory->get_MaxFIGFiles(&m))) return;
  view.InsertRow({"Max Number of FIGFiles storeable", Format("%4d", m)});
}

}  // namespace vyd::profiles
