// Test helper for starting and ending programs.
//   proc_helper report FILE ARGS...  writes its working folder, its arguments (one a line)
//                                    and VYD_SHOW_CMD to FILE, then ends with code 3
//   proc_helper wait                 waits until it is ended
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "report") == 0) {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 1;
    std::fprintf(f, "cwd=%s\n", std::filesystem::current_path().c_str());
    const char* show = std::getenv("VYD_SHOW_CMD");
    std::fprintf(f, "show=%s\n", show ? show : "");
    for (int i = 3; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
    std::fclose(f);
    return 3;
  }
  if (argc >= 2 && std::strcmp(argv[1], "wait") == 0) {
    for (;;) ::pause();
  }
  return 2;
}
