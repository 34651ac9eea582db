// A stand-in for the outside program Ferrow: opens the main program's mailbox (not as its
// creator), prints every text that arrives as "got <text>" and sends each line of its
// input that reads "send <text>" once the mailbox is free.
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "mainprogram/links/FerrowChannel.h"

int main(int argc, char** argv) {
  using namespace vyd::mainprogram;
  CFerrowMailbox box(argc > 1 ? argv[1] : "");
  try {
    box.Open(false);
  } catch (const FerrowOpenError& e) {
    std::printf("open failed %d\n", e.code);
    std::fflush(stdout);
    return 1;
  }
  std::printf("open\n");
  std::fflush(stdout);
  std::mutex lock;
  std::deque<std::string> lines;
  bool done = false;
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::lock_guard<std::mutex> g(lock);
      lines.push_back(line);
    }
    std::lock_guard<std::mutex> g(lock);
    done = true;
  });
  for (;;) {
    if (auto text = box.Receive()) {
      std::printf("got %s\n", text->c_str());
      std::fflush(stdout);
    }
    std::string line;
    {
      std::lock_guard<std::mutex> g(lock);
      if (lines.empty()) {
        if (done) break;
        continue;
      }
      line = lines.front();
      if (line.rfind("send ", 0) == 0 && box.IsFree() != kFerrowFree) continue;  // the block is in use
      lines.pop_front();
    }
    if (line.rfind("send ", 0) == 0) {
      const int r = box.Send(line.substr(5).c_str());
      if (r != 0) std::printf("send failed %d\n", r);
      std::fflush(stdout);
    }
  }
  reader.join();
  return 0;
}
