#pragma once
// A configuration object with helpers that add elements in one call, run an operation
// and give its outcome as text ("S_OK" or the refusal's message), and dump the whole
// configuration through the public interfaces, so that a test sees every change.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "mci/Tavrin.h"
#include "settings/VYDInitiation.h"

// Built a second time with VYD_MCI_OVER_BUS, every test of the fixture runs against
// objects of the server tavrin, started by a private bus of the test's own and reached
// through CTavrinClient: the same answers must come back over the bus.
#ifdef VYD_MCI_OVER_BUS
#include "mci/client/TavrinClient.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#define TavrinTest TavrinOverBusTest
#define RefusalTest RefusalOverBusTest
#define RoundTripTest RoundTripOverBusTest
#endif

namespace vyd::mci::testing {

using platform::E_FAIL;
using platform::S_OK;

inline std::string TooBigText(const char* field, const char* range) {
  return std::string("The ") + field + " is too big,\nuse a value in range " + range + " !";
}
inline std::string TooSmallText(const char* field, const char* range) {
  return std::string("The ") + field + " is too small,\nuse a value in range " + range + " !";
}

// The outcome of an operation: "S_OK", or the message of its refusal (a failure other
// than E_FAIL, or one without a message, shows as such).
template <typename F>
std::string Outcome(F&& op) {
  platform::ClearErrorInfo();
  const HRESULT hr = op();
  if (hr == S_OK) return "S_OK";
  const auto info = platform::GetErrorInfo();
  char code[32];
  std::snprintf(code, sizeof code, "hr=0x%08X", static_cast<unsigned>(hr));
  if (hr != E_FAIL) return code;
  if (!info) return "E_FAIL without a message";
  EXPECT_EQ(info->source, kTavrinProgId);
  return info->description;
}

inline std::vector<int32_t> Ints(const IdVariant& v) {
  if (const auto* s = std::get_if<std::vector<int32_t>>(&v)) return *s;
  if (const auto* u = std::get_if<std::vector<uint32_t>>(&v)) {
    return std::vector<int32_t>(u->begin(), u->end());
  }
  return {};
}

class TavrinTest : public ::testing::Test {
 public:
  void SetUp() override {
    object = NewObject();
    ASSERT_TRUE(object);
    SetSCIdSSetting(0);
  }
  // The shared setting VYD_DefineSCIdSForEveryComponent, which the server of the test's
  // own bus sees as well (the test's runtime folder holds the shared settings).
  void SetSCIdSSetting(int32_t value) { VYD_DefineSCIdSForEveryComponent = value; }
#ifndef VYD_MCI_OVER_BUS
  // A new configuration object.
  std::shared_ptr<IMCIConfiguration> NewObject() {
    std::shared_ptr<CTavrin> made;
    EXPECT_EQ(CTavrin::CreateInstance(&made), S_OK);
    return made;
  }
#else
  // A new object of the server.
  std::shared_ptr<IMCIConfiguration> NewObject() {
    if (!bus) {
      bus = std::make_unique<vyd::testing::PrivateBus>();
      EXPECT_TRUE(bus->Running()) << bus->Failure();
      component::Runtime::Options options;
      options.apartment = component::Apartment::Multi;
      EXPECT_EQ(component::Runtime::Create(options, &runtime), S_OK);
    }
    std::shared_ptr<CTavrinClient> made;
    if (!runtime) return made;
    EXPECT_EQ(CTavrinClient::Create(&made, runtime.get()), S_OK);
    return made;
  }
  void TearDown() override {
    object.reset();
    if (runtime) runtime->Shutdown();
  }
  std::unique_ptr<vyd::testing::PrivateBus> bus;
  std::shared_ptr<component::Runtime> runtime;
#endif
  IMCIConfiguration& T() { return *object; }

  // --- building ---
  HRESULT AddLong(uint8_t id, uint8_t option, uint8_t protection, uint16_t size) {
    _TU_CHANNEL c{};
    c.L = {option, protection, size};
    return T().AddSubChannel(id, _TE_CHANNEL::LONG_FORM, c);
  }
  HRESULT AddShort(uint8_t id, uint8_t table, uint8_t index) {
    _TU_CHANNEL c{};
    c.S = {table, index, 0};
    return T().AddSubChannel(id, _TE_CHANNEL::SHORT_FORM, c);
  }
  HRESULT AddSub(uint16_t stid, uint8_t subChId) {
    _TU_STREAM s{};
    s.SUB.SubChId = subChId;
    return T().AddStream(stid, _TE_STREAM::SUB, s);
  }
  HRESULT AddFig(uint16_t stid, uint32_t max = 8000, uint32_t ave = 4000) {
    _TU_STREAM s{};
    s.FIG = {max, ave};
    return T().AddStream(stid, _TE_STREAM::FIG, s);
  }
  HRESULT AddFib(uint16_t stid, uint32_t max = 16000, uint32_t ave = 8000) {
    _TU_STREAM s{};
    s.FIB = {max, ave};
    return T().AddStream(stid, _TE_STREAM::FIB, s);
  }
  HRESULT AddPmc(uint16_t stid, uint32_t max = 32000, uint32_t ave = 16000, uint8_t len = 96,
                 uint8_t type = 'U', uint8_t level = 3) {
    _TU_STREAM s{};
    s.PMC = {max, ave, len, type, level};
    return T().AddStream(stid, _TE_STREAM::PMC, s);
  }
  HRESULT AddAudio(uint16_t cmp, uint16_t stid, uint8_t scty = 0, uint32_t scca = kNoSCCA) {
    _TU_COMPONENT c{};
    c.A = {stid, 0, scty, scca};
    return T().AddComponent(cmp, _TE_COMPONENT::A, c);
  }
  HRESULT AddStreamMode(uint16_t cmp, uint16_t stid, uint8_t dscty = 5,
                        uint16_t ext = kNoExtDSCTy, uint32_t scca = kNoSCCA) {
    _TU_COMPONENT c{};
    c.S = {stid, 0, dscty, ext, scca};
    return T().AddComponent(cmp, _TE_COMPONENT::S, c);
  }
  HRESULT AddPacket(uint16_t cmp, uint16_t stid, uint8_t dscty = 60, uint16_t ext = 0x10,
                    uint32_t scca = kNoSCCA, uint16_t scid = 0x20, uint16_t pa = 0x30,
                    uint16_t dg = 1) {
    _TU_COMPONENT c{};
    c.P = {stid, 0, dscty, ext, scca, scid, pa, dg};
    return T().AddComponent(cmp, _TE_COMPONENT::P, c);
  }
  HRESULT AddFidc(uint16_t cmp, uint16_t stid, uint8_t fidc = 7, uint8_t dscty = 2,
                  uint16_t ext = kNoExtDSCTy, uint32_t scca = kNoSCCA) {
    _TU_COMPONENT c{};
    c.F = {stid, fidc, dscty, ext, scca};
    return T().AddComponent(cmp, _TE_COMPONENT::F, c);
  }
  HRESULT AddExternal(uint16_t cmp, uint16_t spid = 0x42, uint16_t ext = 17) {
    _TU_COMPONENT c{};
    c.E = {spid, ext};
    return T().AddComponent(cmp, _TE_COMPONENT::E, c);
  }
  HRESULT AddProg(uint32_t sid, uint8_t local = 0, uint8_t caid = 0) {
    _TU_SERVICE s{};
    s.P.Local = local;
    s.P.CAId = caid;
    return T().AddService(sid, _TE_SERVICE::PROG, s);
  }
  HRESULT AddData(uint32_t sid, uint8_t local = 0, uint8_t caid = 0) {
    _TU_SERVICE s{};
    s.D.Local = local;
    s.D.CAId = caid;
    return T().AddService(sid, _TE_SERVICE::DATA, s);
  }
  HRESULT Put(uint32_t sid, uint8_t scids, uint16_t cmp) {
    return T().AddComponentToService(sid, scids, cmp);
  }

  // A configuration with an element of every kind:
  //   sub-channels 1 (long 0-2, 96 CUs) and 2 (short, table 0 index 5: 24 CUs);
  //   streams 0x100 SUB on 1, 0x101 SUB on 2, 0x200 FIG, 0x300 FIB, 0x400 PMC;
  //   components 1 audio and 2 stream mode on 0x100, 3 packet mode on 0x101, 4 FIDC on
  //   0x200, 5 external, 6 audio on 0x101 (in no service);
  //   services 0xC001 (programme, 1 and 2) and 0xE0000001 (data, 3, 4 and 5);
  //   FIG files "FIGA" and "FIGB".
  void BuildEveryKind() {
    ASSERT_EQ(T().put_Name("Every"), S_OK);
    ASSERT_EQ(AddLong(1, 0, 2, 96), S_OK);
    ASSERT_EQ(AddShort(2, 0, 5), S_OK);
    ASSERT_EQ(AddSub(0x100, 1), S_OK);
    ASSERT_EQ(AddSub(0x101, 2), S_OK);
    ASSERT_EQ(AddFig(0x200), S_OK);
    ASSERT_EQ(AddFib(0x300), S_OK);
    ASSERT_EQ(AddPmc(0x400), S_OK);
    ASSERT_EQ(AddAudio(1, 0x100, 1, 0x12), S_OK);
    ASSERT_EQ(AddStreamMode(2, 0x100, 5, 0x3FF), S_OK);
    ASSERT_EQ(AddPacket(3, 0x101), S_OK);
    ASSERT_EQ(AddFidc(4, 0x200), S_OK);
    ASSERT_EQ(AddExternal(5), S_OK);
    ASSERT_EQ(AddAudio(6, 0x101), S_OK);
    ASSERT_EQ(AddProg(0xC001, 1, 0), S_OK);
    ASSERT_EQ(AddData(0xE0000001, 0, 3), S_OK);
    ASSERT_EQ(Put(0xC001, 0, 1), S_OK);
    ASSERT_EQ(Put(0xC001, 255, 2), S_OK);
    ASSERT_EQ(Put(0xE0000001, 2, 3), S_OK);
    ASSERT_EQ(Put(0xE0000001, 3, 4), S_OK);
    ASSERT_EQ(Put(0xE0000001, 4, 5), S_OK);
    ASSERT_EQ(T().AddFIGFile("FIGB"), S_OK);
    ASSERT_EQ(T().AddFIGFile("FIGA"), S_OK);
  }

  // --- reading ---
  std::string Block() {
    std::string b;
    EXPECT_EQ(T().Get(&b), S_OK);
    return b;
  }
  uint16_t UsedCUs() {
    uint16_t n = 0;
    EXPECT_EQ(T().get_UsedCUs(&n), S_OK);
    return n;
  }
  std::vector<int32_t> List(HRESULT (IMCIConfiguration::*method)(IdVariant*, uint16_t*),
                            uint16_t places = 256) {
    IdVariant ids;
    uint16_t n = places;
    EXPECT_EQ((T().*method)(&ids, &n), S_OK);
    auto v = Ints(ids);
    v.resize(std::min<size_t>(n, v.size()));
    return v;
  }

  // Every element with every value the interfaces give, one line each.
  std::string Dump() {
    std::ostringstream os;
    std::string name;
    T().get_Name(&name);
    os << "name " << name << " used " << UsedCUs() << "\n";
    for (int32_t id : List(&IMCIConfiguration::GetSubChIds)) {
      _TE_CHANNEL t{};
      _TU_CHANNEL c{};
      EXPECT_EQ(T().GetSubChannel(static_cast<uint8_t>(id), &t, &c), S_OK);
      if (t == _TE_CHANNEL::LONG_FORM) {
        os << "subch " << id << " L " << +c.L.Option << " " << +c.L.Protection << " " << c.L.Size;
      } else {
        os << "subch " << id << " S " << +c.S.Table << " " << +c.S.Index << " " << c.S.Size;
      }
      os << "\n";
    }
    for (int32_t id : List(&IMCIConfiguration::GetSTIDs)) {
      _TE_STREAM t{};
      _TU_STREAM s{};
      EXPECT_EQ(T().GetStream(static_cast<uint16_t>(id), &t, &s), S_OK);
      os << "stream " << id << " ";
      switch (t) {
        case _TE_STREAM::SUB: os << "SUB " << +s.SUB.SubChId; break;
        case _TE_STREAM::FIG: os << "FIG " << s.FIG.BPSmax << " " << s.FIG.BPSave; break;
        case _TE_STREAM::FIB: os << "FIB " << s.FIB.BPSmax << " " << s.FIB.BPSave; break;
        case _TE_STREAM::PMC:
          os << "PMC " << s.PMC.BPSmax << " " << s.PMC.BPSave << " " << +s.PMC.PLen << " "
             << s.PMC.PType << " " << +s.PMC.PLevel;
          break;
      }
      os << "\n";
    }
    for (int32_t id : List(&IMCIConfiguration::GetCmpIds)) {
      _TE_COMPONENT t{};
      _TU_COMPONENT c{};
      EXPECT_EQ(T().GetComponent(static_cast<uint16_t>(id), &t, &c), S_OK);
      os << "cmp " << id << " ";
      switch (t) {
        case _TE_COMPONENT::A:
          os << "A " << c.A.STID << " " << +c.A.SubChId << " " << +c.A.SCTy << " " << c.A.SCCA;
          break;
        case _TE_COMPONENT::S:
          os << "S " << c.S.STID << " " << +c.S.SubChId << " " << +c.S.SCTy << " "
             << c.S.ExtDSCTy << " " << c.S.SCCA;
          break;
        case _TE_COMPONENT::P:
          os << "P " << c.P.STID << " " << +c.P.SubChId << " " << +c.P.SCTy << " "
             << c.P.ExtDSCTy << " " << c.P.SCCA << " " << c.P.SCId << " " << c.P.PA << " "
             << c.P.DG;
          break;
        case _TE_COMPONENT::F:
          os << "F " << c.F.STID << " " << +c.F.FIDCId << " " << +c.F.SCTy << " "
             << c.F.ExtDSCTy << " " << c.F.SCCA;
          break;
        case _TE_COMPONENT::E: os << "E " << c.E.SPID << " " << c.E.ExtCmpId; break;
      }
      os << "\n";
    }
    std::vector<int32_t> sids = List(&IMCIConfiguration::GetPSIds);
    for (int32_t id : List(&IMCIConfiguration::GetDSIds)) sids.push_back(id);
    for (int32_t id : sids) {
      _TE_SERVICE t{};
      _TU_SERVICE s{};
      EXPECT_EQ(T().GetService(static_cast<uint32_t>(id), &t, &s), S_OK);
      const _TS_PROG_SERVICE& r = s.P;
      os << "service " << std::hex << static_cast<uint32_t>(id) << std::dec
         << (t == _TE_SERVICE::DATA ? " DATA " : " PROG ") << +r.Local << " " << +r.CAId << " "
         << +r.NComp;
      for (int i = 0; i < r.NComp; ++i) os << " " << +r.SCIdS[i] << ":" << r.CmpId[i];
      os << "\n";
    }
    std::string figs;
    T().GetFIGFiles(&figs);
    os << "figfiles " << figs << "\n";
    return os.str();
  }

  std::shared_ptr<IMCIConfiguration> object;
};

}  // namespace vyd::mci::testing
