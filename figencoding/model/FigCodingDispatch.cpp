// The FIG coding dispatcher of the ensemble data: it keeps the region list, and the keys
// of the items, in step with the FIG library by decoding each item that enters or leaves
// the library with its type's coder, into a plain value record.
#include <cstdio>
#include <string>

#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/model/coders/FrequencyTiiCoders.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/model/coders/ProgrammeCoders.h"
#include "figencoding/model/coders/RegionUserAppCoders.h"
#include "figencoding/model/coders/TriggerDateCoders.h"

namespace vyd::figencoding {
namespace {

constexpr int kRegister = 0;
constexpr int kWithdraw = 1;

bool ReadPart(const std::string& text, unsigned long& value) {
  return !text.empty() && std::sscanf(text.c_str(), "%lx", &value) == 1;
}

// A full region id (upper and lower part), kind 1.
void RegisterFull(CRegionList* regions, const std::string& upperText, const std::string& lowerText) {
  unsigned long upper = 0, lower = 0;
  if (!regions || !ReadPart(upperText, upper) || !ReadPart(lowerText, lower)) return;
  const int region = static_cast<int>((upper & 0x7FF) * 64 + (lower & 0x3F));
  regions->Update(region, 1, "", kRegionAddOrUpdate);
}

// A region lower part, kind 0; false when the text holds none.
bool RegisterLower(CRegionList* regions, const std::string& lowerText, const std::string& label = std::string()) {
  unsigned long lower = 0;
  if (!regions || !ReadPart(lowerText, lower)) return false;
  regions->Update(static_cast<int>(lower & 0x3F), 0, label, kRegionAddOrUpdate);
  return true;
}

}  // namespace

int CEnsembleData::FigCodingDispatch(CFigItem* item, int mode) {
  if (!item) return 1;
  const CFigList* list = item->GetList();
  if (!list) return 1;
  const int key = list->GetType() < 0 || list->GetExtension() < 0 ? -1 : list->GetType() * 100 + list->GetExtension();
  CRegionList* regions = GetRegionList();
  const bool reg = mode == kRegister;
  switch (key) {
    case 6:
    case 10:
    case 12:
    case 100:
    case 102:
    case 101:  // the label coders need no decoding here
    case 105:
      return 0;
    case 11: {
      // withdrawing a region-carrying FIG removes nothing: the regions of the items left in
      // the library must stay, and region 0 is no region of this item
      if (!reg) return 0;
      CRegionDefinitionValues values;
      if (CRegionDefinitionCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterFull(regions, values.m_strRegionUpper, values.m_strRegionLower);
      return 0;
    }
    case 16: {
      if (!reg) return 0;
      CProgrammeNumberValues values;
      CProgrammeNumberCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 17: {
      if (!reg) return 0;
      CProgrammeTypeValues values;
      CProgrammeTypeCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 18: {
      if (!reg) return 0;
      CAnnouncementSupportValues values;
      CAnnouncementSupportCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 19: {
      if (!reg) return 0;
      CAnnouncementSwitchingValues values;
      if (CAnnouncementSwitchingCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterLower(regions, values.m_strRegionId);
      return 0;
    }
    case 20: {
      if (!reg) return 0;
      CComponentTriggerValues values;
      CComponentTriggerCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 21: {
      if (!reg) return 0;
      CFrequencyInfoValues values;
      if (CFrequencyInfoCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterFull(regions, values.m_strRegionUpper, values.m_strRegionLower);
      return 0;
    }
    case 23: {
      if (!reg) return 0;
      CLocalServiceAreaValues values;
      if (CLocalServiceAreaCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterFull(regions, values.m_strRegionUpper, values.m_strRegionLower);
      return 0;
    }
    case 24: {
      if (!reg) return 0;
      COeServicesValues values;
      COeServicesCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 25: {
      if (!reg) return 0;
      COeAnnouncementSupportValues values;
      COeAnnouncementSupportCoder(nullptr).Decode(item, values);
      return 0;
    }
    case 26: {
      if (!reg) return 0;
      COeAnnouncementSwitchingValues values;
      if (COeAnnouncementSwitchingCoder(nullptr).Decode(item, values) != 0) return 0;
      if (RegisterLower(regions, values.m_strRegionId)) RegisterLower(regions, values.m_strOeRegionId);
      return 0;
    }
    case 28: {
      if (!reg) return 0;
      CFmAnnouncementSwitchingValues values;
      if (CFmAnnouncementSwitchingCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterLower(regions, values.m_strRegionLower);
      return 0;
    }
    case 103: {
      if (mode != kRegister && mode != kWithdraw) return 0;
      CRegionLabelValues values;
      if (CRegionLabelCoder(nullptr).Decode(item, values) != 0) return 0;
      RegisterLower(regions, values.m_strRegionId, reg ? values.m_szLabel : std::string());
      return 0;
    }
    default:
      return 1;
  }
}

int CEnsembleData::RecodeFigItem(CFigItem* item) {
  FigCodingDispatch(item, kWithdraw);
  return 0;
}

}  // namespace vyd::figencoding
