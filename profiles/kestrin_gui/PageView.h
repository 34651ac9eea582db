#pragma once
// What the 13 pages of the profile sheet show, apart from their widgets. Each page holds
// a report list (control 203): columns, then rows; the id pages also hold the limit
// field (204) and the used/free bar (205) with its label (206). A page fills itself
// once, from the profile object it was given, through the profile's query interfaces:
//
//   CPP_OtherLimits   capacities and memory limits
//   CPP_StreamLimits  the stream limits SUB, FIB, FIG, PMC
//   CPP_SUB .. CPP_DS the usable id ranges of SUB, SC, FIDC, PS, DS, the id limit, usage
//   CPP_LIH .. CPP_LNS the usable linkage set ranges
//   CPP_ANNSEND       the announcement clusters
//   CPP_FIGBlock      the FIG extensions that are not blocked
//
// The fill functions here speak to the page through IPageView, so that what a page shows
// can be checked without a window. A query that fails ends the filling: what was
// inserted before it stays.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component/Interface.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::profiles {

using platform::HRESULT;

struct PageColumn {
  std::string text;
  int width = 0;  // pixels
  bool right = false;
};

// The controls of a page as the fill functions see them.
class IPageView {
 public:
  virtual ~IPageView() = default;
  virtual void InsertColumn(const PageColumn& column) = 0;
  // A row after the others; a page whose list is sorted puts it in its place.
  virtual void InsertRow(const std::vector<std::string>& cells) = 0;
  // The id limit in the field 204.
  virtual void SetLimitText(const std::string& text) = 0;
  // The used/free bar 205 over 0 .. maximum at the position, with its label 206 shown.
  virtual void ShowUsage(int32_t maximum, int32_t position) = 0;
  // No usage count: the bar and its label are hidden.
  virtual void HideUsage() = 0;
};

// What sets an id page apart (the id page family: SUB, SC, FIDC, PS, DS).
struct IdPageSpec {
  const char* type;  // the type word of Get_Valid_IDs
  HRESULT (IProviderIDLimits::*possible)(int32_t*);
  const char* rangeFormat;
  const char* limitFormat;
  const char* fromHeader;
  const char* toHeader;
};

extern const IdPageSpec kSubPage;
extern const IdPageSpec kScPage;
extern const IdPageSpec kFidcPage;
extern const IdPageSpec kPsPage;
extern const IdPageSpec kDsPage;

// The FIG types of the valid-FIG page, with their numbers of extensions, in their order.
struct FigTypeExtensions {
  uint16_t type;
  int extensions;
};
inline constexpr FigTypeExtensions kFigBlockTypes[] = {{0, 32}, {1, 8}, {2, 8}, {5, 8}, {6, 64}};
// The most extensions one row of the valid-FIG page lists.
inline constexpr int kExtensionsPerRow = 15;

using Profile = std::shared_ptr<component::IUnknown>;

// An id page: the bar (with a usage count) or none, the columns, a row per usable range
// ("%d" from 0, low, high in the range format) and the possible number in the limit
// format.
void FillIdPage(const IdPageSpec& spec, const Profile& profile, std::optional<uint32_t> usage,
                IPageView& view);
// A linkage page (type "LIH", "LIS", "LNH" or "LNS"): the columns and rows of the id
// pages with the range format "%0.3X".
void FillLinkagePage(const char* type, const Profile& profile, IPageView& view);
void FillAnnsendPage(const Profile& profile, IPageView& view);
void FillStreamLimitsPage(const Profile& profile, IPageView& view);
void FillFigBlockPage(const Profile& profile, IPageView& view);
void FillOtherLimitsPage(const Profile& profile, IPageView& view);

}  // namespace vyd::profiles
