// A private X display for tests that drive the real client window: starts
// Xvfb on a display number nobody uses, runs X tools (xdotool, import)
// against it with bounded waits, and stops it again.
#pragma once
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_process.h"

inline bool HaveProgram(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

struct TXvfb {
  TTestProcess Proc;
  int Number = -1;
  std::string Display() const { return ":" + std::to_string(Number); }
};

inline bool DisplayInUse(int n) {
  const std::string s = std::to_string(n);
  return access(("/tmp/.X11-unix/X" + s).c_str(), F_OK) == 0 ||
         access(("/tmp/.X" + s + "-lock").c_str(), F_OK) == 0;
}

// Runs an X tool on the display; its exit status (-1: still running after
// timeoutMs, then killed). Its output goes to out when given.
inline int RunOnDisplay(const TXvfb& x, const std::vector<std::string>& args,
                        std::string* out = nullptr, int timeoutMs = 5000) {
  std::vector<std::string> all = {"/usr/bin/env", "DISPLAY=" + x.Display()};
  all.insert(all.end(), args.begin(), args.end());
  TTestProcess p = StartProgram(all, "/tmp");
  if (p.Pid <= 0) return -1;
  std::string collected;
  int status = -1;
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    collected += PollOutput(p);
    p.Output.clear();
    status = WaitExit(p, 0);
    if (status != -1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (status == -1) StopProgram(p);
  collected += p.Output;
  if (out) *out = collected;
  return status;
}

// Tries display numbers from a start that depends on the process id, so two
// test runs at once rarely race for the same number; false when none came up.
inline bool StartXvfb(TXvfb& x) {
  const int first = 60 + int(getpid() % 200);
  for (int i = 0; i < 40; i++) {
    const int n = first + i;
    if (DisplayInUse(n)) continue;
    x.Proc = StartProgram({"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24",
                           "-nolisten", "tcp"},
                          "/tmp");
    x.Number = n;
    // Up once a client can talk to it; a server that lost the race for the number exits.
    for (int waited = 0; waited < 5000; waited += 20) {
      if (WaitExit(x.Proc, 0) != -1) break;  // reaps it, so no stale pid is signalled
      if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 &&
          RunOnDisplay(x, {"xdotool", "getdisplaygeometry"}, nullptr, 2000) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    StopProgram(x.Proc);
    x.Number = -1;
  }
  return false;
}

inline void StopXvfb(TXvfb& x) {
  StopProgram(x.Proc);
  x.Number = -1;
}
