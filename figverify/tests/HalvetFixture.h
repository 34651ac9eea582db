#pragma once
// The component in the test's process: a Qt application with the platform's windows served
// from its loop, profile blocks of the tests' ranges, a profile database that hands out
// profile objects by name, and the helpers that drive the modal sheets and save pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figverify/Halvet.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/PropertySheet.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::figverify::testing {

using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::S_OK;

// A profile block of the records (without their ";").
inline std::string Block(const std::vector<std::string>& records) {
  std::string b = Format("RESOURC DEF %d;\n", static_cast<int>(records.size()));
  for (const auto& r : records) b += r + ";\n";
  return b + "RESOURC END;";
}

// The tests' ranges (FakeProfile.h), a DS range above 0x7FFF, FIG 0/18 and FIG 1/5 blocked.
inline std::vector<std::string> TestRecords() {
  return {"IDALLOC DEF SUB 0 9",        "IDALLOC DEF SC 100 1FF",     "IDALLOC DEF FIDC 0 4",
          "IDALLOC DEF PS C000 C0FF",   "IDALLOC DEF DS E1000000 E10000FF", "IDALLOC DEF DS E1234000 E1234FFF",
          "IDALLOC DEF LIH 0 F",        "IDALLOC DEF LIS 0 F",        "IDALLOC DEF LNH 0 F",
          "IDALLOC DEF LNS 0 F",        "FIGBLCK DEF 0 40000",        "FIGBLCK DEF 1 20"};
}

class FakeKestrin final : public profiles::IKestrin {
 public:
  HRESULT Get_Profile(const std::string& PName, const std::string&,
                      std::shared_ptr<component::IUnknown>* PProfile) override {
    PProfile->reset();
    requests.push_back(PName);
    const auto it = profiles.find(PName);
    if (it == profiles.end()) return E_FAIL;
    *PProfile = it->second;
    return S_OK;
  }
  // A profile object of the block under the name.
  std::shared_ptr<profiles::IProviderProfile> Add(const std::string& name, const std::string& block) {
    std::shared_ptr<profiles::IProviderProfile> p;
    profiles::CreateProviderProfile(&p);
    p->Set(block);
    profiles[name] = p;
    return p;
  }
  HRESULT Select_Current_Profile(const std::string&) override { return E_NOTIMPL; }
  HRESULT ReadLocalProfiles(std::string*) override { return E_NOTIMPL; }
  HRESULT Get_ProfileNames(std::string*) override { return E_NOTIMPL; }
  HRESULT Select_Profile(std::string*) override { return E_NOTIMPL; }
  HRESULT ShowProfile(const std::shared_ptr<component::IUnknown>&) override { return E_NOTIMPL; }
  HRESULT ShowProfile_Usage(const std::shared_ptr<component::IUnknown>&, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t) override {
    return E_NOTIMPL;
  }
  HRESULT get_CurrentName(std::string*) override { return E_NOTIMPL; }
  HRESULT InsertProfile(const std::string&, const std::string&) override { return E_NOTIMPL; }
  HRESULT Get_EGD(std::string*) override { return E_NOTIMPL; }
  HRESULT ShutDown() override { return E_NOTIMPL; }
  HRESULT Set_EGD(const std::string&) override { return E_NOTIMPL; }
  HRESULT Change_ProfileName(const std::string&, const std::string&) override { return E_NOTIMPL; }
  HRESULT AddProfile(const std::string&, std::string*) override { return E_NOTIMPL; }

  std::map<std::string, std::shared_ptr<profiles::IProviderProfile>> profiles;
  std::vector<std::string> requests;
};

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "figverify_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    new QApplication(argc, argv);  // lives until the process ends
    platform::QtMessagePump::Install();
  }
}

// The running sheet of the title, or nullptr.
inline platform::PropertySheet* SheetTitled(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* sheet = dynamic_cast<platform::PropertySheet*>(w);
    if (sheet && sheet->IsRunning() && sheet->windowTitle() == title) return sheet;
  }
  return nullptr;
}

// Runs drive on the sheet of the title once the loop runs it.
inline void WhenOpen(const char* title, std::function<void(platform::PropertySheet&)> drive) {
  QTimer::singleShot(0, [title, drive] {
    platform::PropertySheet* sheet = SheetTitled(title);
    ASSERT_NE(sheet, nullptr) << "no sheet " << title;
    drive(*sheet);
  });
}

inline void SavePicture(QWidget* w, const std::string& name) {
  QCoreApplication::processEvents();
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QPixmap picture = w->grab();
  ASSERT_FALSE(picture.isNull());
  const std::filesystem::path file = std::filesystem::path(build) / name;
  EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << name;
}

}  // namespace vyd::figverify::testing
