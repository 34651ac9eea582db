// configeditor_fake_core: a stand-in for the control-file core on a bus, for the editor's
// tests: the object com.vandrel.VYDCore with IVYDCore and _IVYDCoreEvents. Debug("DEFINE
// name" | "MODIFY" | "SHOW" | "CLOSE") makes it raise that event (with the configuration
// below and a profile object of its own); every reply the editor sends is recorded, and
// ReadProfileNames gives the recorded replies, one a line.
#include <QCoreApplication>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CoreInterfaces.h"
#include "platform/component/Interface.h"
#include "platform/component/Server.h"
#include "profiles/profile/ProviderProfile.h"

namespace {

using vyd::platform::E_NOTIMPL;
using vyd::platform::HRESULT;
using vyd::platform::S_OK;

// The three texts belong together: service D101 here is the 0000D101 of kLabels, and the 100 in
// the CMPNENT line is the number after Radio1 in kStreams. Change them together.
constexpr const char* kBlock =
    "CONFDEF DEF Work 1 0 1 1 0;\n"
    "SUBCHAN DEF 1 S 0 35;\n"
    "CMPNENT DEF 5 A 100 1 0 N;\n"
    "SERVICE DEF D101 0 0 1 0 5;\n"
    "CONFDEF END;";
constexpr const char* kStreams = "Radio1 100 0 0 0 180 0 0 0 10 0\n";
constexpr const char* kLabels = "0000D101 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n";

// Control runs both ways through this one object: Debug fires events at the sinks attached to the
// connection point, and their answers come back as Send_ calls, which end up in replies_.
class FakeCore : public vyd::core::IVYDCore, public vyd::component::ConnectionPoint<vyd::core::_IVYDCoreEvents> {
 public:
  // The profile is filled once and the same object goes out with each event, so a change made by
  // one receiver is seen by the next. Its ranges cover the ids of kBlock: sub-channel 1 lies in 1
  // to 3F, service D101 in D100 to D1FF.
  FakeCore() {
    vyd::profiles::CreateProviderProfile(&profile_);
    profile_->Set("RESOURC DEF 3;\nCHANCAP DEF MSC 864;\nIDALLOC DEF SUB 1 3F;\nIDALLOC DEF PS D100 D1FF;\nRESOURC END;");
  }
  // A text that matches no branch raises nothing and still returns S_OK, so the result does not
  // tell whether an event was fired.
  HRESULT Debug(const std::string& m) override {
    std::shared_ptr<vyd::component::IUnknown> spp = profile_;
    using E = vyd::core::_IVYDCoreEvents;
    // rfind with position 0 tests for a prefix only. The seven characters of "DEFINE " are cut
    // off, so "DEFINE Work" passes on "Work"; DEFINE without the blank matches no branch.
    if (m.rfind("DEFINE ", 0) == 0)
      vyd::component::Fire<E>(*this, [&](E& e) { e.DefineConfig(m.substr(7), kStreams, spp); });
    else if (m == "MODIFY")
      vyd::component::Fire<E>(*this, [&](E& e) { e.ModifyConfig(kBlock, kStreams, kLabels, spp); });
    else if (m == "SHOW")
      vyd::component::Fire<E>(*this, [&](E& e) { e.ShowConfig(kBlock, kStreams, kLabels, spp); });
    else if (m == "CLOSE")
      vyd::component::Fire<E>(*this, [&](E& e) { e.CloseGUI(); });
    return S_OK;
  }
  // Borrows an existing string-returning call of the interface to hand out the log. The log is not
  // emptied by reading, so a later call gives the earlier replies again, followed by the new ones.
  // Without replies the result is an empty string.
  HRESULT ReadProfileNames(std::string* names) override {
    std::lock_guard<std::mutex> lock(mutex_);
    names->clear();
    for (const std::string& r : replies_) *names += r + "\n";
    return S_OK;
  }
  // Notes what came with the name instead of the texts themselves: " block" when the configuration
  // text defines that same name, " labels" when the label text is not empty. For Work with both,
  // the line is "Send_Defined Work block labels".
  HRESULT Send_Defined(const std::string& n, const std::string& m, const std::string& l) override {
    return Record("Send_Defined " + n + (m.find("CONFDEF DEF " + n) != std::string::npos ? " block" : "") +
                  (l.empty() ? "" : " labels"));
  }
  // Only the name is kept; the two other texts leave no trace in the log.
  HRESULT Send_Modified(const std::string& n, const std::string&, const std::string&) override {
    return Record("Send_Modified " + n);
  }
  HRESULT Send_FinishShow(const std::string& n) override { return Record("Send_FinishShow " + n); }
  HRESULT Send_Error_CU(const std::string& n) override { return Record("Send_Error_CU " + n); }
  HRESULT Send_Defined_Canceld(const std::string& n) override { return Record("Send_Defined_Canceld " + n); }
  HRESULT Send_Modified_Canceld(const std::string& n) override { return Record("Send_Modified_Canceld " + n); }
  // Answers with a fixed value and is not recorded, so asking for it does not disturb the order of
  // replies a test compares.
  HRESULT get_SP_ID(uint16_t* v) override {
    *v = 0x200;
    return S_OK;
  }
  // The methods from here to ReadMaxStreamRate exist because the interface demands them. They
  // return E_NOTIMPL, record nothing and leave their output arguments untouched, so a caller must
  // look at the result before using those.
  HRESULT AutoModifyConfig(const std::string&, const std::string&, const std::string&, std::string*,
                           const std::string&, std::string*, std::string*) override { return E_NOTIMPL; }
  HRESULT StoreMCI(const std::string&, const std::string&, const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT StoreFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ActivateConfig(const std::string&, uint32_t, uint16_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT ActivateFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT DeactivateFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT UnstoreConfig(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT UnstoreFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT CancelReconfig() override { return E_NOTIMPL; }
  HRESULT RequestCounter() override { return E_NOTIMPL; }
  HRESULT ReadProfile() override { return E_NOTIMPL; }
  HRESULT ReadConfig(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ReadFIGFile(const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ReadStoredConfigNames() override { return E_NOTIMPL; }
  HRESULT ReadStoredFIGFileNames() override { return E_NOTIMPL; }
  HRESULT CheckMCI(const std::string&, const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT RequestAlarmstate() override { return E_NOTIMPL; }
  HRESULT RequestStreamerror() override { return E_NOTIMPL; }
  HRESULT Connect(uint16_t, uint16_t, uint16_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT Disconnect(int32_t*) override { return E_NOTIMPL; }
  HRESULT get_TimeOutCountMax(int32_t*) override { return E_NOTIMPL; }
  HRESULT put_TimeOutCountMax(int32_t) override { return E_NOTIMPL; }
  HRESULT get_EP_ID(int16_t*) override { return E_NOTIMPL; }
  HRESULT put_EP_ID(int16_t) override { return E_NOTIMPL; }
  HRESULT put_SP_ID(uint16_t) override { return E_NOTIMPL; }
  HRESULT ReadMaxStreamRate(const std::string&, const std::string&, const std::string&, std::string*) override {
    return E_NOTIMPL;
  }

 private:
  // Appends in order of arrival and returns S_OK, so that each Send_ method can return its result
  // directly.
  HRESULT Record(const std::string& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.push_back(r);
    return S_OK;
  }
  std::shared_ptr<vyd::profiles::IProviderProfile> profile_;
  // Guards replies_, which Record extends and ReadProfileNames walks through; an append during
  // that walk could move the strings. Debug does not take it, so a reply sent while an event is
  // still being fired cannot block on it.
  std::mutex mutex_;
  std::vector<std::string> replies_;
};

}  // namespace

int main(int argc, char** argv) {
  vyd::component::ServerInfo info;
  info.busName = "com.vandrel.VYDCore";
  info.apartment = vyd::component::Apartment::Multi;
  info.idleDelayMs = 60000;
  info.exitPauseMs = 0;
  // The count is taken by reference because QCoreApplication keeps that reference for its whole
  // life; a by-value parameter would be gone once this function returns.
  info.makeApplication = [](int& c, char** v) { return std::make_unique<QCoreApplication>(c, v); };
  // The log lives in the object, so a client that reads the replies must reach the same FakeCore
  // as the one that sent them. Separate objects would each show only their own log.
  info.classes.push_back({"", vyd::component::Instancing::Shared, [](std::shared_ptr<vyd::component::IUnknown>* o) {
                            *o = std::make_shared<FakeCore>();
                            return S_OK;
                          }});
  return vyd::component::ServerMain(argc, argv, info);
}
