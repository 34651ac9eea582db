// libdunlex.so as the main program uses it: loaded with dlopen, every export bound by
// name, the state cleared at each load and the polling thread stopped at unloading.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "parport/Dunlex.h"
#include "parport/DunlexTesting.h"
#include "parport/tests/DunlexRig.h"
#include "platform/AppProfile.h"
#include "platform/testing/Sandbox.h"

namespace vyd::parport::testing {
namespace {

using Posts = std::vector<Posted>;

// Holds one dlopen handle and the functions bound through it. The pointers are usable only while
// the library is loaded: Unload leaves them as they were, and the next Load binds each of them
// anew.
class LoadedDunlex {
 public:
  LoadedDunlex() { Load(); }
  ~LoadedDunlex() { Unload(); }

  // A function of its own because ASSERT_NE returns from the function it stands in, which a
  // constructor does not allow. After a failed dlopen the pointers keep their former values, null
  // on the first load.
  void Load() {
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // exports out of the global symbol scope, so the tests reach them through dlsym.
    handle_ = ::dlopen(DUNLEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    setParameter = Bind<DunlexSetParameterFn>("SetParameter");
    setParameter2 = Bind<DunlexSetParameter2Fn>("SetParameter2");
    begin = Bind<DunlexBeginFn>("Begin");
    end = Bind<DunlexEndFn>("End");
    outputDataPin = Bind<DunlexOutputDataPinFn>("OutputDataPin");
    ttlRead = Bind<DunlexTtlReadFn>("TtlRead");
    getDllDescription = Bind<DunlexGetDllDescriptionFn>("GetDllDescription");
    getDllErrorCause = Bind<DunlexGetDllErrorCauseFn>("GetDllErrorCause");
    installTestHooks = Bind<DunlexInstallTestHooksFn>("DunlexInstallTestHooks");
  }
  // True when the library has really left the process.
  bool Unload() {
    // Covers a failed load and a second call, so the destructor may follow an explicit Unload.
    if (!handle_) return true;
    ::dlclose(handle_);
    handle_ = nullptr;
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident. That
    // handle counts as a reference of its own and has to be closed too.
    void* still = ::dlopen(DUNLEX_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!still) return true;
    ::dlclose(still);
    return false;
  }

  int32_t ErrorState(std::string* text = nullptr) {
    int32_t state = -1, code = -1;
    char buffer[64];
    // The filler and the -1 values make sure that the results come from the call: text without a
    // terminator would show as trailing x characters, and an untouched state or code would stay
    // -1.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(getDllErrorCause(&state, buffer, sizeof buffer, &code), 1);
    EXPECT_EQ(code, 0);
    if (text) *text = buffer;
    return state;
  }

  DunlexSetParameterFn setParameter = nullptr;
  DunlexSetParameter2Fn setParameter2 = nullptr;
  DunlexBeginFn begin = nullptr;
  DunlexEndFn end = nullptr;
  DunlexOutputDataPinFn outputDataPin = nullptr;
  DunlexTtlReadFn ttlRead = nullptr;
  DunlexGetDllDescriptionFn getDllDescription = nullptr;
  DunlexGetDllErrorCauseFn getDllErrorCause = nullptr;
  DunlexInstallTestHooksFn installTestHooks = nullptr;

 private:
  template <class F>
  F Bind(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    // EXPECT and not ASSERT, because this function returns a value.
    EXPECT_NE(symbol, nullptr) << name << " is not exported";
    return reinterpret_cast<F>(symbol);
  }
  void* handle_ = nullptr;
};

// The window, the fake port and the pacer of one test.
struct Station {
  // The tests declare the Station before the LoadedDunlex. Destruction runs in reverse, so the
  // library is unloaded while the backends, pacer and window it was given still exist.
  Station() {
    EXPECT_TRUE(window.Create());
    window.OnAnyMessage([this](const platform::Message& m) {
      posted.push_back({m.message, m.wParam, m.lParam});
      return platform::LRESULT{0};
    });
  }
  ~Station() { pacer.Release(); }
  Posts TakePosted() {
    // Posted messages reach the handler only when this thread pumps. The swap then empties the
    // record, so each call returns just what came since the last one.
    platform::PumpMessages();
    Posts out;
    out.swap(posted);
    return out;
  }
  uint32_t Window() const { return DunlexWindowValue(window.Handle()); }

  Posts posted;
  FakeBackend backend;
  // Shares the registers of backend but keeps its own record, so a test can tell through which of
  // the two an access went.
  FakeBackend direct{backend.Registers()};
  GatedPacer pacer;
  platform::Window window;
};

TEST(Exports, DescriptionAndErrorCause) {
  LoadedDunlex dunlex;
  ASSERT_NE(dunlex.getDllDescription, nullptr);
  char text[64];
  EXPECT_EQ(dunlex.getDllDescription(text, sizeof text), text);
  EXPECT_STREQ(text, "Fire Conditional FIGs via a TTL-Interface.");
  // Ten bytes take nine characters and the terminator, so the text is cut after "Fire Cond".
  char small[10];
  dunlex.getDllDescription(small, sizeof small);
  EXPECT_STREQ(small, "Fire Cond");
  EXPECT_STREQ(dunlex.getDllDescription(nullptr, 0), "Fire Conditional FIGs via a TTL-Interface.");

  std::string cause;
  EXPECT_EQ(dunlex.ErrorState(&cause), 0);
  EXPECT_EQ(cause, "Unknown error");
  // Ending without a running thread returns 0 and sets error state 1, whose text the following
  // lines read.
  EXPECT_EQ(dunlex.end(), 0);
  EXPECT_EQ(dunlex.ErrorState(&cause), 1);
  EXPECT_EQ(cause, "Thread is not running");
  EXPECT_EQ(dunlex.getDllErrorCause(nullptr, nullptr, 0, nullptr), 1);
  char tiny[4];
  int32_t state = 0;
  dunlex.getDllErrorCause(&state, tiny, sizeof tiny, nullptr);
  EXPECT_STREQ(tiny, "Thr");
}

TEST(Exports, ThePortIsDrivenAndPolledThroughTheExports) {
  Station station;
  LoadedDunlex dunlex;
  ASSERT_EQ(dunlex.installTestHooks(&station.backend, &station.direct, &station.pacer, 0), 1);
  EXPECT_EQ(dunlex.setParameter(station.Window(), 888, kCommandBase, kSinglePinMode, 0x8500, 0x0400, 0, 0), 1);
  EXPECT_EQ(dunlex.setParameter2(kPinMessage), 1);
  // Input 2 high clears 0x80 and input 4 high sets 0x10, so the status register reads 0x10.
  station.backend.Port().SetInputs(PinStatus({2, 4}), 0x00);
  ASSERT_EQ(dunlex.begin(0), 1);
  EXPECT_EQ(dunlex.installTestHooks(nullptr, nullptr, nullptr, 0), 0) << "not while polling";
  // The first pass must be over before the messages are taken, since the polling thread posts
  // them.
  ASSERT_TRUE(station.pacer.WaitForPasses(1));
  // Both high inputs are reported, each in its own form: 0x85 comes back in a pin message with
  // lParam 0x8502, and 0x04 as the command 10000 + 4.
  EXPECT_EQ(station.TakePosted(), (Posts{PinMessage(1, 0x85, 2), Command(0x04)}));
  EXPECT_EQ(station.backend.OpenedBases(), std::vector<uint16_t>{888});

  // Pin 0 addresses all eight data lines at once, pin 3 is bit 2 (0x04), and pin 9 does not exist
  // and must write nothing.
  dunlex.outputDataPin(0, 0);
  dunlex.outputDataPin(3, 1);
  dunlex.outputDataPin(9, 1);
  EXPECT_EQ(station.backend.Port().Writes(Register::Data), (std::vector<uint8_t>{0x00, 0x04}));
  station.backend.Port().SetInputs(0x5F, 0x0C);
  // The three registers in one word: control 0x0C in bits 16 to 23, status 0x5F in bits 8 to 15,
  // and the data latch 0x04 lowest.
  EXPECT_EQ(dunlex.ttlRead(), 0x0C5F04u);

  EXPECT_EQ(dunlex.end(), 1);
  EXPECT_EQ(dunlex.ErrorState(), 0);
  EXPECT_EQ(dunlex.installTestHooks(nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(station.backend.OpenPorts(), 0) << "other hooks close the port opened through the fake";
}

TEST(Exports, UnloadingStopsThePollingThreadAndALoadStartsCleared) {
  Station station;
  LoadedDunlex dunlex;
  ASSERT_EQ(dunlex.installTestHooks(&station.backend, &station.direct, &station.pacer, 0), 1);
  EXPECT_EQ(dunlex.end(), 0);
  dunlex.setParameter(station.Window(), 0x378, kCommandBase, 0, 0x7F, 0, 0, 0);
  station.backend.Port().SetInputs(0x80, 0x27);
  ASSERT_EQ(dunlex.begin(0), 1);
  ASSERT_TRUE(station.pacer.WaitForPasses(1));
  dunlex.outputDataPin(0, 1);
  ASSERT_TRUE(dunlex.Unload()) << "the library stays in the process";
  // The expected value is 0x20 | 0x0B = 0x2B. With a timeout of 0 the record is looked at once, so
  // the write must have been made by the time Unload returned.
  EXPECT_TRUE(station.backend.Port().WaitForWrite(Register::Control, (0x27 & 0xF0) | 0x0B, 0));
  EXPECT_EQ(station.backend.OpenPorts(), 0);

  dunlex.Load();
  EXPECT_EQ(dunlex.ErrorState(), 0);
  EXPECT_EQ(dunlex.ttlRead(), 0u) << "no port is open after a load";
  EXPECT_EQ(dunlex.begin(0), 0) << "no window is set after a load";
  EXPECT_EQ(dunlex.begin(1), 0) << "nor a port";
  EXPECT_EQ(dunlex.ErrorState(), 2);
}

// With direct access refused, begin(0) fails in this mode with state 4, while begin(1) and the
// outputs still work.
TEST(Exports, TheBankModeWithoutDirectAccess) {
  Station station;
  LoadedDunlex dunlex;
  station.direct.Refuse(true, "ioperm of the ports 0x378 to 0x37A: Operation not permitted");
  ASSERT_EQ(dunlex.installTestHooks(&station.backend, &station.direct, &station.pacer, 0), 1);
  dunlex.setParameter(station.Window(), 0x378, kCommandBase, 0, 0x7F, 0, 0, 0);
  EXPECT_EQ(dunlex.begin(0), 0);
  std::string cause;
  EXPECT_EQ(dunlex.ErrorState(&cause), 4);
  EXPECT_EQ(cause, "Unknown error");
  dunlex.outputDataPin(0, 1);
  // The whole record is compared, so the failed start must not have touched a register through the
  // driver either.
  EXPECT_EQ(station.backend.Accesses(), (std::vector<PortAccessRecord>{{true, Register::Data, 0xFF}}))
      << "the outputs work through the driver";
  EXPECT_EQ(dunlex.begin(1), 1);
}

TEST(Exports, WithoutTestHooksThePortIsAParportDevice) {
  platform::AppProfile settings("Dunlex");
  const std::string missing = (vyd::testing::SandboxFolder() / "no-parport").string();
  // The key is the port number in hexadecimal digits: "1234" is the entry for port 0x1234.
  ASSERT_TRUE(settings.WriteProfileString("Ports", "1234", missing));
  // This path can be opened but is no parallel port, so the failure has to come from a later step
  // than with the missing path.
  ASSERT_TRUE(settings.WriteProfileString("Ports", "2345", std::string("/dev/null")));
  LoadedDunlex dunlex;
  struct Case {
    uint32_t port;
    const char* what;
  } cases[] = {{0x1234, "a device that does not exist"}, {0x2345, "a device that is no parallel port"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dunlex.setParameter(0, c.port, kCommandBase, 0, 0x7F, 0, 0, 0), 1);
    EXPECT_EQ(dunlex.begin(1), 0);
    std::string cause;
    EXPECT_EQ(dunlex.ErrorState(&cause), 2);
    EXPECT_EQ(cause, "Unknown error");
    EXPECT_EQ(dunlex.ttlRead(), 0u);
  }
}

}  // namespace
}  // namespace vyd::parport::testing
