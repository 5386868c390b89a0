// Starting the built programs from a test: spawn with arguments in the run folder,
// read what they print, signal them and wait with a bounded time.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

struct TTestProcess {
  pid_t Pid = -1;
  int Out = -1;  // read end of the program's stdout and stderr
  std::string Output;
};

inline TTestProcess StartProgram(const std::vector<std::string>& args,
                                 const std::string& dir = CORVANE_RUN_DIR) {
  TTestProcess p;
  int fds[2];
  if (pipe(fds) != 0) return p;
  p.Pid = fork();
  if (p.Pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A test runner may ignore SIGINT for its children; the programs must see it.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  p.Out = fds[0];
  fcntl(p.Out, F_SETFL, O_NONBLOCK);
  return p;
}

// Collects whatever the program printed so far.
inline const std::string& PollOutput(TTestProcess& p) {
  char buf[4096];
  for (int i = 0; i < 1000; i++) {
    ssize_t n = read(p.Out, buf, sizeof buf);
    if (n <= 0) break;
    p.Output.append(buf, size_t(n));
  }
  return p.Output;
}

// Waits until the output contains text, at most timeoutMs.
inline bool WaitForOutput(TTestProcess& p, const std::string& text, int timeoutMs = 5000) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    if (PollOutput(p).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Exit status, or -1 while it runs; -2 - signal when it was killed by a signal.
inline int WaitExit(TTestProcess& p, int timeoutMs = 5000) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    int status = 0;
    if (waitpid(p.Pid, &status, WNOHANG) == p.Pid) {
      PollOutput(p);
      close(p.Out);
      p.Pid = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -2 - WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

inline bool IsRunning(const TTestProcess& p) {
  return p.Pid > 0 && waitpid(p.Pid, nullptr, WNOHANG) == 0;
}

inline void StopProgram(TTestProcess& p) {
  if (p.Pid <= 0) return;
  kill(p.Pid, SIGTERM);
  if (WaitExit(p, 3000) == -1) {
    kill(p.Pid, SIGKILL);
    WaitExit(p, 3000);
  }
}

// Resident memory in kB from /proc.
inline long ResidentKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// CPU time (user + system) in clock ticks from /proc.
inline long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string cur;
  for (size_t i = close + 2; i < s.size(); i++) {
    if (s[i] == ' ') {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += s[i];
    }
  }
  if (fields.size() < 13) return -1;
  return std::stol(fields[11]) + std::stol(fields[12]);
}

// A UDP socket bound to host on a port the system picks; port is set to that
// port, or 0 when the socket could not be bound.
inline int OpenUdpSocket(uint16_t& port, const char* host = "127.0.0.1") {
  port = 0;
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, host, &a.sin_addr);
  socklen_t len = sizeof a;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  return fd;
}

// A UDP port that nobody is bound to right now (best effort).
inline uint16_t FreeUdpPort() {
  uint16_t port = 0;
  int fd = OpenUdpSocket(port);
  if (fd >= 0) close(fd);
  return port;
}
