#pragma once
// A document of the coders' own for tests: the two exported libraries built from the
// category tables, the data lists, the ensemble data and the window side recorded; message
// boxes answered by a scripted service; and the FIG codec to read coded FIGs back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Hex.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figfields/BrannicAdapter.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::figencoding::test {

class FakeCodingContext : public INeloCodingContext {
 public:
  FakeCodingContext()
      : ensemble(BuildFigLibrary(kEnsembleLibraryKind)), service(BuildFigLibrary(kServiceLibraryKind)) {}

  CFigLibrary* GetEnsembleLibrary() override { return ensemble.get(); }
  CFigLibrary* GetServiceLibrary() override { return service.get(); }
  CDataLists* GetDataLists() override { return &lists; }
  CEnsembleData* GetEnsembleData() override { return &data; }
  int GetCharacterSet() const override { return characterSet; }
  int GetDabMode() const override { return dabMode; }
  int GetInternationalTableId() const override { return 1; }
  bool IsFigBrowserOpen() const override { return browserOpen; }
  void RefreshBrowserServices(std::string_view sid, int kind) override {
    refreshed.push_back(std::string(sid) + "/" + std::to_string(kind));
  }
  void ResetBrowserServiceSelection() override { ++browserResets; }
  void DeleteFigItem(CFigItem* item) override {
    data.RecodeFigItem(item);
    if (item && item->GetList()) item->GetList()->RemoveItem(item);
  }
  void CancelDialog() override { ++cancels; }

  std::unique_ptr<CFigLibrary> ensemble;
  std::unique_ptr<CFigLibrary> service;
  CDataLists lists;
  CEnsembleData data;
  int characterSet = 0;
  int dabMode = 1;
  bool browserOpen = false;
  std::vector<std::string> refreshed;
  int browserResets = 0;
  int cancels = 0;
};

// The hex texts of a list's items, in order.
inline std::vector<std::string> Texts(const CFigList* list) {
  std::vector<std::string> texts;
  for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) texts.push_back(item->Text());
  return texts;
}

// A FIG hex text decoded by the codec library; the decoded FIG stays in the adapter.
class Codec {
 public:
  Codec() : adapter_(brannic::CBrannicAdapter::kLibraryRefused) {}
  // 0 when the FIG decodes without an error bit and the walk ends at the FIG's end.
  int Decode(const std::string& hex) {
    const auto bytes = FromHex(hex);
    if (!bytes) return -1;
    bytes_ = *bytes;
    const uint8_t* end = nullptr;
    const int32_t result = adapter_.Decode(bytes_.data(), bytes_.size(), &end, &record_, &count_);
    if (result != 0) return result;
    if (end != bytes_.data() + bytes_.size()) return -2;
    return 0;
  }
  brannic::CodecState& Fig() { return adapter_.Fig(); }
  const BrDecodedFig& Record() const { return record_; }
  uint16_t Count() const { return count_; }
  // Element i of a repeated field whose store is word `store` of arrays of `words` words.
  // (Not "slots": Qt defines that word away, and windows' tests include this header too.)
  static uint32_t Element(const uint32_t* entry, unsigned store, unsigned words, unsigned i) {
    return entry[store - (words - 1) + i];
  }

 private:
  brannic::CBrannicAdapter adapter_;
  std::vector<uint8_t> bytes_;
  BrDecodedFig record_{};
  uint16_t count_ = 0;
};

}  // namespace vyd::figencoding::test
