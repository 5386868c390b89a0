// Test helpers for talking to a server over UDP on 127.0.0.1: a tiny client socket,
// the real corvane-server binary started in a scratch folder, and the bytes of the
// program's own packet composers.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/net/packet.h"
#include "file_text.h"
#include "test_process.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

// 127.0.0.1 as SDL_net keeps it (first octet in the lowest byte).
constexpr uint32_t LoopbackHost = 0x0100007F;

// Port, memory and CPU probes shared with the other program-starting tests.
using ::CpuTicks;
using ::FreeUdpPort;
using ::ResidentKb;

// The bytes composed so far in the program's packet buffer.
inline Bytes ComposedBytes() {
  int32_t n = PacketCursor > PacketSize ? PacketSize : PacketCursor;
  return Bytes(PacketBuffer->data, PacketBuffer->data + n);
}

// Puts received bytes into the program's packet buffer and reads the id byte,
// ready for a decoder such as ApplyUpdate.
inline uint8_t LoadReceived(const Bytes& b) {
  SetReceivedData(b.data(), int32_t(b.size()));
  return ReadByte();
}

struct TUdpClient {
  int fd = -1;
  sockaddr_in server{};
  uint16_t localPort = 0;
};

inline TUdpClient OpenClient(uint16_t serverPort) {
  TUdpClient c;
  c.fd = OpenUdpSocket(c.localPort);
  int big = 1 << 20;
  setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  c.server.sin_family = AF_INET;
  c.server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  c.server.sin_port = htons(serverPort);
  return c;
}

inline void CloseClient(TUdpClient& c) {
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

inline void Send(const TUdpClient& c, const Bytes& b) {
  sendto(c.fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&c.server),
         sizeof c.server);
}

// Sends what the program's packet composer has just built.
inline void SendComposed(const TUdpClient& c) {
  Send(c, ComposedBytes());
}

// One datagram, waiting at most timeoutMs; false when none came.
inline bool Receive(const TUdpClient& c, Bytes& out, int timeoutMs) {
  pollfd p{c.fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  uint8_t buf[8192];
  ssize_t n = recv(c.fd, buf, sizeof buf, 0);
  if (n < 0) return false;
  out.assign(buf, buf + n);
  return true;
}

// The first datagram with this id within timeoutMs (others are passed over).
inline bool ReceiveId(const TUdpClient& c, uint8_t id, Bytes& out, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       end - std::chrono::steady_clock::now())
                       .count());
    if (!Receive(c, out, left < 1 ? 1 : left)) return false;
    if (!out.empty() && out[0] == id) return true;
  }
  return false;
}

// Throws away everything waiting.
inline void Drain(const TUdpClient& c) {
  Bytes b;
  for (int i = 0; i < 100000 && Receive(c, b, 0); i++) {
  }
}

// The real server program running in its own scratch folder.
struct TServerProcess {
  pid_t pid = -1;
  uint16_t port = 0;
  std::string dir;
};

inline std::string ServerBinary() {
  return std::string(CORVANE_RUN_DIR) + "/corvane-server";
}

// Starts corvane-server in a fresh folder holding rooms.cfg and the given maps
// (file name -> lines), on a free port and without LAN advertisement.
inline TServerProcess StartServer(const std::string& roomsCfg,
                                  const std::map<std::string, std::string>& maps = {},
                                  const std::vector<std::string>& extraArgs = {}) {
  TServerProcess s;
  char pattern[] = "/tmp/corvane_srv_XXXXXX";
  s.dir = mkdtemp(pattern);
  std::filesystem::create_directories(s.dir + "/maps");
  std::filesystem::create_directories(s.dir + "/demos");
  std::ofstream(s.dir + "/rooms.cfg") << roomsCfg;
  for (const auto& [name, text] : maps) std::ofstream(s.dir + "/maps/" + name) << text;
  s.port = FreeUdpPort();
  std::vector<std::string> args{ServerBinary(),    "-port", std::to_string(s.port),
                                "-localadvertise", "0",     "-roomscfg",
                                "rooms.cfg"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  s.pid = fork();
  if (s.pid == 0) {
    if (chdir(s.dir.c_str()) != 0) _exit(127);
    int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return s;
}

// Waits (bounded) until the server answers an info query.
inline bool WaitReady(const TServerProcess& s, int timeoutMs = 10000) {
  TUdpClient c = OpenClient(s.port);
  const Bytes query{110, 10, 1, 0, 0, 0};
  bool ready = false;
  for (int waited = 0; waited < timeoutMs && !ready; waited += 100) {
    Send(c, query);
    Bytes b;
    ready = ReceiveId(c, 110, b, 100);
  }
  CloseClient(c);
  return ready;
}

inline bool Alive(const TServerProcess& s) {
  return s.pid > 0 && waitpid(s.pid, nullptr, WNOHANG) == 0;
}

// Asks the server to quit (SDL turns SIGTERM into a quit event) and waits for it;
// a server that does not end within two seconds is killed. The folder is removed.
inline void StopServer(TServerProcess& s, bool keepFolder = false) {
  if (s.pid > 0) {
    kill(s.pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; i++) {
      ended = waitpid(s.pid, &status, WNOHANG) == s.pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &status, 0);
    }
  }
  s.pid = -1;
  if (!keepFolder && !s.dir.empty()) std::filesystem::remove_all(s.dir);
}

using ::ReadFile;

inline std::string ConsoleText(const TServerProcess& s) {
  return ReadFile(s.dir + "/console.txt");
}

}  // namespace nettest
