// Load on the real server: 120 simulated clients in 4 rooms with 8 bots, all moving
// and firing, at 30 and at 60 updates per second. Reports the server's share of one
// core and the bytes per second each client receives.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "common/net/messages.h"
#include "common/net/update.h"
#include "server/udp_client.h"

namespace {
using nettest::Bytes;
using Clock = std::chrono::steady_clock;

// Each client connects to room index i % RoomsUsed, so the 120 clients split evenly, 30 to a room.
constexpr int ClientCount = 120;
constexpr int RoomsUsed = 4;
constexpr int MeasureSeconds = 10;

// A 24x24 box with a few pillars, spawn points and pickups.
std::string ArenaMap() {
  // Rows 1 and 24 are solid wall and every other row is walled at columns 0 and 23. Rows 6 and 18
  // get pillars at columns 6 and 17. Rows with r % 4 == 3 get a '.' at column 3 + r % 16, for
  // example r = 15 gives column 18. Rows with r % 5 == 2 get one of the listed characters at
  // column 12, picked by r % 6.
  std::string text = "FCFCFC707070\n";
  for (int r = 1; r <= 24; r++) {
    std::string row(24, ' ');
    row[0] = row[23] = 'A';
    if (r == 1 || r == 24) row = std::string(24, 'A');
    if (r == 6 || r == 18) row[6] = row[17] = 'A';
    if (r % 4 == 3) row[3 + r % 16] = '.';
    if (r % 5 == 2) row[12] = "1269:="[r % 6];
    text += row + "\n";
  }
  return text;
}

const char* const RoomsCfg =
    "servername Load\nmaxrooms 4\n"
    "room 1\nbots_SS 1\nbots_MU 1\nflags T\nmaplistadd arena\n"
    "room 2\nbots_SS 1\nbots_MU 1\nflags R\nmaplistadd arena\n"
    "room 3\nbots_SS 1\nbots_MU 1\nflags TR\nmaplistadd arena\n"
    "room 4\nbots_SS 1\nbots_MU 1\nmaplistadd arena\n";

struct TLoadClient {
  nettest::TUdpClient udp;
  TRoom room;  // its decoded copy, for the log count it acknowledges
  float centreX = 0, centreY = 0, phase = 0;
  long bytes = 0;
  long updates = 0;
};

struct TLoadFigures {
  double cpuShare = 0;        // percent of one core
  double bytesPerClient = 0;  // per second
  double updatesPerClient = 0;
  double inGamePerRoom = 0;  // players in the game seen by one client, on average
};

// Returns all-zero figures when networking or the server fails to start.
TLoadFigures RunLoad(bool fullRate) {
  TLoadFigures figures;
  if (!InitNet()) return figures;
  nettest::TServerProcess server = nettest::StartServer(RoomsCfg, {{"arena.krvm", ArenaMap()}});
  if (!nettest::WaitReady(server)) return figures;
  std::vector<TLoadClient> clients(ClientCount);
  // Connect requests all go out before the first frame; the MsgAccepted answers are picked up
  // inside frame().
  for (int i = 0; i < ClientCount; i++) {
    TLoadClient& c = clients[i];
    c.udp = nettest::OpenClient(server.port);
    // Orbit centres run from 4.5 to 18.5 across and 4.5 to 11.5 down, because i / 15 only reaches
    // 7. With the 1.5 radius every path stays between 3.0 and 20.0, inside the outer walls.
    c.centreX = 4.5f + float(i % 15);
    c.centreY = 4.5f + float((i / 15) % 15);
    c.phase = float(i);
    ComposeConnect(ProtocolVersion, uint8_t(i % RoomsUsed), "load" + std::to_string(i), "");
    nettest::SendComposed(c.udp);
  }
  const uint8_t flags = fullRate ? InputFullRate : 0;
  long aliveSeen = 0, watchedUpdates = 0;
  auto watch = [&](TLoadClient& c) {
    watchedUpdates++;
    aliveSeen += c.room.PlayerCount;  // in the game: alive or waiting to respawn
  };
  auto frame = [&](int n, bool count) {
    for (TLoadClient& c : clients) {
      if (fullRate || n % 2 == 0) {
        float a = c.phase + float(n) * 0.03f;
        // Command 12, which the tests send to join the game, goes out once at frame 10. After
        // frame 30, command 13 is sent every 20th frame. Multiplying by 57.3 turns the radian
        // angle into degrees.
        uint8_t command = n < 30 ? (n == 10 ? 12 : 0) : (n % 20 == 0 ? 13 : 0);
        ComposeInputMove(c.room.LogCount, flags, command, a * 57.3f, c.centreX + 1.5f * std::cos(a),
                         c.centreY + 1.5f * std::sin(a));
        nettest::SendComposed(c.udp);
      }
      Bytes b;
      // Replies are read every frame, even at half rate, when input only goes out on even frames.
      while (nettest::Receive(c.udp, b, 0)) {
        if (b[0] == MsgPing) {
          b[0] = MsgPong;
          nettest::Send(c.udp, b);
        }
        if (b[0] == MsgAccepted) {
          nettest::LoadReceived(b);
          ApplyRoomInfo(c.room, GetRoomInfo());
          c.room.LogCount = ReadWord();
        }
        if (b[0] == MsgUpdate) {
          nettest::LoadReceived(b);
          ApplyUpdate(c.room, TUpdateHooks{});
        }
        if (!count) continue;
        // Adds 28 bytes for the 20-byte IPv4 header and the 8-byte UDP header.
        c.bytes += long(b.size()) + 28;  // with the IP and UDP headers
        c.updates += b[0] == MsgUpdate;
        // Only the first client's updates are sampled, so inGamePerRoom describes that client's
        // room.
        if (&c == &clients[0] && b[0] == MsgUpdate) watch(c);
      }
    }
  };
  auto runFrames = [&](double seconds, bool count, int& n) {
    auto end = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (Clock::now() < end) {
      // The deadline is taken before frame() runs, so the frame's own work counts toward its
      // 16.667 ms period of about 60 frames per second.
      auto next = Clock::now() + std::chrono::microseconds(16667);
      frame(n++, count);
      std::this_thread::sleep_until(next);
    }
  };
  int n = 0;
  // The warm-up is not counted. n keeps running afterwards, so the command schedule carries on
  // into the measurement.
  runFrames(2, false, n);  // everybody joined and spawned
  long cpuBefore = nettest::CpuTicks(server.pid);
  auto start = Clock::now();
  runFrames(MeasureSeconds, true, n);
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  long cpuTicks = nettest::CpuTicks(server.pid) - cpuBefore;
  // Ticks divided by ticks per second give CPU seconds, and dividing by wall time gives the share.
  // For example, 250 ticks at 100 per second over 10 s is 25 %.
  figures.cpuShare = 100.0 * double(cpuTicks) / double(sysconf(_SC_CLK_TCK)) / elapsed;
  for (const TLoadClient& c : clients) {
    figures.bytesPerClient += double(c.bytes) / elapsed / ClientCount;
    figures.updatesPerClient += double(c.updates) / elapsed / ClientCount;
  }
  // Guards the division when the first client received no updates.
  figures.inGamePerRoom = watchedUpdates ? double(aliveSeen) / double(watchedUpdates) : 0;
  for (TLoadClient& c : clients) {
    nettest::Send(c.udp, {MsgLeave});
    nettest::CloseClient(c.udp);
  }
  nettest::StopServer(server);
  return figures;
}

void Report(benchmark::State& state, bool fullRate) {
  TLoadFigures f;
  // With Iterations(1) this body runs exactly once, so f holds that single run's figures.
  for (auto _ : state) f = RunLoad(fullRate);
  state.counters["server_cpu_pct"] = f.cpuShare;
  state.counters["bytes_per_client_s"] = f.bytesPerClient;
  state.counters["updates_per_client_s"] = f.updatesPerClient;
  state.counters["in_game_per_room"] = f.inGamePerRoom;
}

void BM_ServerLoad30(benchmark::State& state) {
  Report(state, false);
}
void BM_ServerLoad60(benchmark::State& state) {
  Report(state, true);
}
BENCHMARK(BM_ServerLoad30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerLoad60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
