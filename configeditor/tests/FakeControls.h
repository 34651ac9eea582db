/*
 * Stands in for real controls behind IComboList and IPictureStatic, so that a test can read what
 * the code under test wrote from plain public members, with no window. The list holds each entry
 * as one pair of text and data, so both share an index and appending keeps earlier indices valid
 * until the next reset. The picture holds just the latest values it was given.
 */
#pragma once
// Controls in memory for the editor model's tests: a combo list and a picture static that
// record what they were given.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/StringUtil.h"
#include "configeditor/ComboListPort.h"
#include "configeditor/PictureStaticPort.h"

namespace vyd::configeditor::testing {

class FakeComboList : public IComboList {
 public:
  void ResetContent() override {
    entries.clear();
    ++resets;
  }
  int AddString(std::string_view text) override {
    entries.push_back({std::string(text), 0});
    return static_cast<int>(entries.size()) - 1;
  }
  void SetItemData(int index, intptr_t data) override { entries.at(index).second = data; }
  // Searches circularly from the entry after startAfter, ignoring case, and looks at startAfter
  // itself last. With three entries, -1 visits 0, 1, 2 and 1 visits 2, 0, 1. An empty list skips
  // the loop, so the modulo by n is not reached.
  int FindString(int startAfter, std::string_view prefix) const override {
    const int n = GetCount();
    for (int step = 1; step <= n; ++step) {
      const int i = (startAfter + step + n) % n;
      const std::string& text = entries[i].first;
      if (text.size() >= prefix.size() && EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix))
        return i;
    }
    return kListNone;
  }
  int GetCount() const override { return static_cast<int>(entries.size()); }
  std::string GetLBText(int index) const override { return entries.at(index).first; }
  intptr_t GetItemData(int index) const override { return entries.at(index).second; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& e : entries) t.push_back(e.first);
    return t;
  }
  std::vector<intptr_t> Data() const {
    std::vector<intptr_t> d;
    for (const auto& e : entries) d.push_back(e.second);
    return d;
  }

  std::vector<std::pair<std::string, intptr_t>> entries;
  int resets = 0;
};

class FakePicture : public IPictureStatic {
 public:
  void Show(bool show) override { shown = show; }
  void SetBitmap(int resourceId, int w, int h) override {
    bitmap = resourceId;
    width = w;
    height = h;
  }
  bool shown = true;
  int bitmap = 0;
  int width = 0;
  int height = 0;
};

}  // namespace vyd::configeditor::testing
