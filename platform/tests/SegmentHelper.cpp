// Test helper: opens a shared segment and reports what it sees.
//   segment_helper NAME read          prints "created=C value=V" and ends
//   segment_helper NAME hold V        prints the same, writes V, prints "ready" and holds
//                                     the segment until its standard input closes
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/SharedSegment.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string error;
  auto seg = vyd::platform::SharedSegment::Open(
      argv[1], 64, [](void* p) { *static_cast<int*>(p) = 7; }, &error);
  if (!seg) {
    std::fprintf(stdout, "error %s\n", error.c_str());
    return 1;
  }
  int* value = static_cast<int*>(seg->Data());
  std::fprintf(stdout, "created=%d value=%d\n", seg->Created() ? 1 : 0, *value);
  std::fflush(stdout);
  if (std::strcmp(argv[2], "hold") == 0 && argc > 3) {
    *value = std::atoi(argv[3]);
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    char buf[16];
    while (::read(0, buf, sizeof buf) > 0) {
    }
  }
  return 0;
}
