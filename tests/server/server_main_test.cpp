/*
 * Checks the server's command-line scanner against a table of argument lists, then runs the built
 * server binary as a child process through the test_process.h helpers. The program must print its
 * banner with the port, stay running through a burst of loopback datagrams, and exit with status
 * zero on SIGINT or SIGTERM. A second copy on a port already in use must exit with a nonzero
 * status and report SDLNet_UDP_Open on its console and in out.txt in its working folder. Each
 * program test picks its own free UDP port.
 */
#include "server/server_main.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"
#include "test_process.h"

namespace {
// One row gives the arguments and the GamePort, RoomsCfgPath and LocalAdvertise values expected
// after scanning them.
struct TArgsCase {
  std::vector<std::string> args;
  uint16_t port;
  std::string roomsCfg;
  bool advertise;
};
}  // namespace

TEST(ServerCommandLine, PairsAreScannedAsTheyStand) {
  // The rows pin down how values are read. A missing or non-numeric port gives 0, and 100000 wraps
  // to 100000 - 65536 = 34464. A bare -localadvertise or "0" clears the flag, while "7" keeps it.
  // In "-roomscfg -port 27000" the word -port is taken as the path and is still read as a switch,
  // and an unknown word is skipped.
  TArgsCase cases[] = {
      {{"srv"}, 35700, "rooms.cfg", true},
      {{"srv", "-port", "27000"}, 27000, "rooms.cfg", true},
      {{"srv", "-port"}, 0, "rooms.cfg", true},
      {{"srv", "-port", "abc"}, 0, "rooms.cfg", true},
      {{"srv", "-port", "100000"}, 34464, "rooms.cfg", true},
      {{"srv", "-localadvertise", "0"}, 35700, "rooms.cfg", false},
      {{"srv", "-localadvertise", "7"}, 35700, "rooms.cfg", true},
      {{"srv", "-localadvertise"}, 35700, "rooms.cfg", false},
      {{"srv", "-roomscfg", "-port", "27000"}, 27000, "-port", true},
      {{"srv", "junk", "-roomscfg", "my.cfg"}, 35700, "my.cfg", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
    // The settings are globals, so each row starts from the defaults and cannot inherit the
    // previous row's values.
    ResetServerSettings();
    ScanServerCommandLine(c.args);
    EXPECT_EQ(GamePort, c.port);
    EXPECT_EQ(RoomsCfgPath, c.roomsCfg);
    EXPECT_EQ(LocalAdvertise, c.advertise);
  }
  ResetServerSettings();
}

namespace {
const std::string ServerBinary = std::string(CORVANE_RUN_DIR) + "/corvane-server";

// Sends count datagrams to the port on loopback, with lengths cycling 1 to 32 (i = 33 sends 1 + 33
// % 32 = 2 bytes), and returns how many sendto accepted.
int SendDatagrams(uint16_t port, int count) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int sent = 0;
  for (int i = 0; i < count; i++) {
    uint8_t data[32];
    for (int k = 0; k < 32; k++) data[k] = uint8_t(i * 31 + k * 7);
    if (sendto(fd, data, size_t(1 + i % 32), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0)
      sent++;
  }
  close(fd);
  return sent;
}
}  // namespace

TEST(ServerProgram, PrintsBannerSurvivesDatagramsAndEndsOnSigint) {
  uint16_t port = FreeUdpPort();
  TTestProcess p =
      StartProgram({ServerBinary, "-port", std::to_string(port), "-localadvertise", "0"});
  ASSERT_GT(p.Pid, 0);
  ASSERT_TRUE(WaitForOutput(p, "Corvane 3D (v2.38) UDP port: " + std::to_string(port) + "\n"));
  EXPECT_EQ(SendDatagrams(port, 200), 200);
  // Gives the server time to read the burst before checking that it is still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(IsRunning(p));
  kill(p.Pid, SIGINT);
  // WaitExit gives -1 when the 5 s run out and -2 minus the signal number when a signal killed the
  // child, so only a normal exit with status 0 passes.
  EXPECT_EQ(WaitExit(p, 5000), 0);
}

TEST(ServerProgram, EndsOnSigtermWithStatusZero) {
  uint16_t port = FreeUdpPort();
  TTestProcess p =
      StartProgram({ServerBinary, "-port", std::to_string(port), "-localadvertise", "0"});
  ASSERT_TRUE(WaitForOutput(p, "UDP port: "));
  kill(p.Pid, SIGTERM);
  EXPECT_EQ(WaitExit(p, 5000), 0);
}

TEST(ServerProgram, SecondServerOnTheSamePortFailsAndLogsIt) {
  // Both servers share this folder, which is where the second one's out.txt is looked for.
  TempDir scratch("corvane-srv");
  ASSERT_FALSE(scratch.Path().empty());
  const std::string& dir = scratch.Path();
  uint16_t port = FreeUdpPort();
  TTestProcess first =
      StartProgram({ServerBinary, "-port", std::to_string(port), "-localadvertise", "0"}, dir);
  ASSERT_TRUE(WaitForOutput(first, "UDP port: "));
  TTestProcess second =
      StartProgram({ServerBinary, "-port", std::to_string(port), "-localadvertise", "0"}, dir);
  int status = WaitExit(second, 5000);
  EXPECT_NE(status, 0);
  // The second copy must end within the 5 s (not -1) and must not end with status 0.
  EXPECT_NE(status, -1);
  std::string expected =
      "Corvane 3D (v2.38) UDP port: " + std::to_string(port) + "\nSDLNet_UDP_Open; ";
  EXPECT_EQ(second.Output.substr(0, expected.size()), expected);
  std::ifstream log(dir + "/out.txt");
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  // getline splits at '\n' only, so the "\r" after the name shows that the log line ends in CR LF.
  EXPECT_EQ(line.rfind("SDLNet_UDP_Open\r", 0), 0u);
  // Sends SIGTERM to the first server, with SIGKILL if it has not ended after 3 s.
  StopProgram(first);
}
