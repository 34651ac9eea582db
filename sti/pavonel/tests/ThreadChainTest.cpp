// The hand-over chain of the controller's frame-out and receive threads, on its own.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Event.h"
#include "sti/pavonel/ThreadChain.h"

namespace vyd::sti {
namespace {

// What a thread's body holds goes before a join sees the thread end: the owner that a
// body keeps alive is never left to be destroyed by a thread the owner no longer waits
// for (at the process's exit, its statics already gone).
TEST(ThreadChainTest, AThreadEndsOnlyOnceWhatItsBodyHeldIsGone) {
  struct Held {
    Held(platform::Event* destroying, platform::Event* release) : destroying(destroying), release(release) {}
    ~Held() {
      destroying->Set();
      release->Wait(10000);
    }
    platform::Event* destroying;
    platform::Event* release;
  };
  platform::Event go{platform::Event::Kind::Manual};
  platform::Event destroying{platform::Event::Kind::Manual};
  platform::Event release{platform::Event::Kind::Manual};
  ThreadChain chain("ChainTest");
  {
    auto held = std::make_shared<Held>(&destroying, &release);
    // the body waits until only the thread holds it
    ASSERT_TRUE(chain.Start([held, &go](ThreadChain::Link&) { go.Wait(10000); }));
  }
  go.Set();
  ASSERT_TRUE(destroying.Wait(10000));
  EXPECT_FALSE(chain.Join(0));
  release.Set();
  EXPECT_TRUE(chain.Join(5000));
}

}  // namespace
}  // namespace vyd::sti
