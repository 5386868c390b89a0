// The LAN advertisement of the real server, in a private network namespace so that
// no broadcast ever leaves the machine.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>

#include "common/net/messages.h"
#include "server/udp_client.h"

namespace {
using nettest::Bytes;

enum TAdvertOutcome {
  aoPassed = 0,
  aoSilentServerAdvertised = 1,
  aoNoAdvert = 2,
  aoWrongAdvert = 3,
  aoServerNotReady = 4,
  aoNoNamespace = 77,
};

// A socket on the discovery port, as a client searching for a LAN server has.
int DiscoveryListener() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(DiscoveryPort);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

// One datagram within timeoutMs with its sender's port; false when none came.
bool Heard(int fd, Bytes& out, uint16_t& fromPort, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  uint8_t buf[64];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return false;
  out.assign(buf, buf + n);
  fromPort = ntohs(from.sin_port);
  return true;
}

// Runs in a child process inside its own network namespace.
int CheckAdvertisements() {
  if (unshare(CLONE_NEWNET) != 0) return aoNoNamespace;
  if (system("ip link set lo up") != 0) return aoNoNamespace;
  if (system("ip route add broadcast 255.255.255.255 dev lo table local 2>/dev/null") != 0)
    return aoNoNamespace;
  int fd = DiscoveryListener();
  if (fd < 0) return aoNoNamespace;
  Bytes b;
  uint16_t from = 0;

  nettest::TServerProcess quiet = nettest::StartServer("servername Quiet\n");
  bool ready = nettest::WaitReady(quiet);
  bool heard = ready && Heard(fd, b, from, 2500);  // more than two advertising periods
  nettest::StopServer(quiet);
  if (!ready) return aoServerNotReady;
  if (heard) return aoSilentServerAdvertised;

  nettest::TServerProcess loud =
      nettest::StartServer("servername Loud\n", {}, {"-localadvertise", "1"});
  heard = Heard(fd, b, from, 3000);
  uint16_t gamePort = loud.port;
  nettest::StopServer(loud);
  if (!heard) return aoNoAdvert;
  if (b != Bytes{MsgAdvert} || from != gamePort) return aoWrongAdvert;
  return aoPassed;
}

TEST(LanAdvert, OnlyWhenSwitchedOnAndFromTheGamePort) {
  pid_t child = fork();
  if (child == 0) _exit(CheckAdvertisements());
  ASSERT_GT(child, 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 3000 && !ended; i++) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the namespace check did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == aoNoNamespace) GTEST_SKIP() << "no private network namespace here";
  EXPECT_EQ(WEXITSTATUS(status), aoPassed);
}

}  // namespace
