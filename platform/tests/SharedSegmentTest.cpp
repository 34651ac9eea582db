/*
 * Checks that processes and openings which name the same segment see the same memory, and that its
 * contents last only as long as someone holds it. The other process is segment_helper, whose
 * printed lines both report what it found and pace the test. Values travel both ways: the helper
 * writes one, the test reads and changes it, and a second helper sees the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SharedSegment.h"
#include "platform/testing/HelperProcess.h"

namespace vyd::platform {
namespace {

using vyd::testing::HelperProcess;

// segment_helper NAME MODE [VALUE]
HelperProcess Helper(const std::string& name, const std::string& mode, const std::string& value = "") {
  std::vector<std::string> args{name, mode};
  if (!value.empty()) args.push_back(value);
  return HelperProcess("segment_helper", args);
}

// Writes the same 7 as the helper's own initialiser, so a fresh segment shows 7 whichever process
// creates it.
const auto kInit = [](void* p) { *static_cast<int*>(p) = 7; };

TEST(SharedSegment, SeenByASecondProcessAndResetAfterAllHaveEnded) {
  auto first = Helper("settings", "hold", "42");
  EXPECT_EQ(first.Line(), "created=1 value=7");
  // The helper prints this after storing 42, so the value is in place before the test opens the
  // segment.
  EXPECT_EQ(first.Line(), "ready");
  {
    auto seg = SharedSegment::Open("settings", 64, kInit);
    ASSERT_TRUE(seg);
    EXPECT_FALSE(seg->Created());
    int* v = static_cast<int*>(seg->Data());
    EXPECT_EQ(*v, 42);
    *v = 43;  // seen at once by the others
    auto reader = Helper("settings", "read");
    EXPECT_EQ(reader.Line(), "created=0 value=43");
    first.CloseInput();
    first.Wait();
    EXPECT_EQ(*v, 43);  // still ours while we hold it
  }
  // Both holders are gone here, the helper by Wait and seg by its scope, so 43 is lost and this
  // helper creates the segment anew.
  auto after = Helper("settings", "read");
  EXPECT_EQ(after.Line(), "created=1 value=7");
}

TEST(SharedSegment, ACrashedUserDoesNotKeepItsContents) {
  auto holder = Helper("crashy", "hold", "99");
  EXPECT_EQ(holder.Line(), "created=1 value=7");
  EXPECT_EQ(holder.Line(), "ready");
  // A killed process runs no cleanup of its own, so the reset seen below cannot depend on the
  // holder closing the segment.
  holder.Kill();
  holder.Wait();
  auto after = Helper("crashy", "read");
  EXPECT_EQ(after.Line(), "created=1 value=7");
}

TEST(SharedSegment, TwoOpeningsInOneProcessShare) {
  auto a = SharedSegment::Open("inproc", 64, kInit);
  auto b = SharedSegment::Open("inproc", 64, kInit);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->Created());
  EXPECT_FALSE(b->Created());
  *static_cast<int*>(a->Data()) = 5;
  EXPECT_EQ(*static_cast<int*>(b->Data()), 5);
  // another size while in use is refused, not remapped
  std::string error;
  EXPECT_FALSE(SharedSegment::Open("inproc", 128, kInit, &error));
  EXPECT_FALSE(error.empty());
}

TEST(SharedSegment, BadNamesAreRefused) {
  EXPECT_FALSE(SharedSegment::Open("../x", 64, kInit));
  EXPECT_FALSE(SharedSegment::Open("", 64, kInit));
  EXPECT_FALSE(SharedSegment::Open("ok", 0, kInit));
}

}  // namespace
}  // namespace vyd::platform
