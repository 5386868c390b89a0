// Writes the generated part of the fuzz seed corpus into <folder>/<target>/:
// real datagrams for the dispatcher and the client session, a real world update
// and a short recorded demo, all made by the program's own encoders.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/demo/demo_record.h"
#include "common/net/messages.h"
#include "common/net/update.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "fuzz/fuzz_world.h"

namespace {
using Bytes = std::vector<uint8_t>;
// Destination folder from the command line; Save joins it with each target name, so main sets it
// before any seed function runs.
std::string outDir;

// Writes one seed file to outDir/target/name, creating the folders first. create_directories
// throws if they cannot be made, while a file that cannot be opened is skipped without any
// message.
void Save(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string dir = outDir + "/" + target;
  std::filesystem::create_directories(dir);
  if (FILE* f = fopen((dir + "/" + name).c_str(), "wb")) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
}

// Frames whatever the last Compose or Write calls left in the packet buffer as one datagram with
// the given control byte. Each Add must therefore come straight after the composing of its own
// message. The control byte is read by whichever fuzz target loads the seed.
void Add(Bytes& run, uint8_t control) {
  const Bytes b = fuzz::ComposedBytes();
  fuzz::AppendDatagram(run, control, b.data(), b.size());
}

// A room with a human and bots of two teams that has played a second.
TRoom& PlayedRoom() {
  // Resets to the fixed seeded state, so the corpus comes out the same on every run and each
  // caller gets a fresh room.
  fuzz::QuietWorld();
  ReadRoomSettingsText("maxrooms 1\nroom 1\nflags TVR\nbots_SS 2\nbots_MU 2\n");
  ConnectPlayer(0x0100007F, 1000, 0, true, false, 0, "me");
  for (int t = 0; t < 60; t++) SimulationTick();
  TRoom& room = Rooms[0];
  RoomMessage(room, 1, "first line");
  RoomMessage(room, 4, "second line");
  return room;
}

// Encodes one client's update in three steps: the shared part, then the recipient slot patched in
// at the offset it returned, then that player's tail. It returns the whole composed packet,
// including its first byte.
Bytes UpdateFor(TRoom& room, uint8_t slot) {
  BeginPacket();
  const int32_t at = PutUpdateShared(room);
  PatchRecipient(at, slot);
  PutUpdateTail(room, Players[slot]);
  return fuzz::ComposedBytes();
}

// Join seed: from control byte 1, a new client's connect, inputs, chat, map request, pong and
// leave. Control byte 2 sends an info query, and control byte 3 sends input from an address that
// never connected.
void DispatchSeeds() {
  Bytes join;
  ComposeConnect(ProtocolVersion, 0, "bob", "");
  Add(join, 1);
  ComposeInput(0, InputAutoSwitch, 12);
  Add(join, 1);
  ComposeInputMove(1, InputFullRate | InputLagComp, 1, 45.0f, 3.5f, 3.5f);
  Add(join, 1);
  ComposeText(MsgChat, "hello");
  Add(join, 1);
  ComposeMapRequest(0);
  Add(join, 1);
  ComposeStamp(MsgPong, 7);
  Add(join, 1);
  ComposeQueryInfo(ProtocolVersion, 5);
  Add(join, 2);
  ComposeInput(0, 0, 0);
  Add(join, 3);  // not connected
  ComposeByteMessage(MsgLeave);
  Add(join, 1);
  Save("dispatch", "join", join);

  // The admin seed connects a second client from control byte 2. It then sends every command line
  // from control byte 0, the sender the dispatch target connects as administrator before each
  // input. The plain callvote, yes, rcon_password and maplistshow lines reach the commands outside
  // rcon.
  Bytes admin;
  const char* commands[] = {"rcon maplistshow",
                            "rcon banshowall",
                            "rcon botadd 1",
                            "rcon kick 2",
                            "rcon banadd 3 60",
                            "rcon map sd1.default",
                            "rcon flags ITV",
                            "rcon maxplayers 4",
                            "rcon botkickall",
                            "callvote mapnext",
                            "yes",
                            "rcon_password pw",
                            "maplistshow",
                            "rcon matchend",
                            "rcon banremove 0"};
  ComposeConnect(ProtocolVersion, 1, "carl", "");
  Add(admin, 2);
  for (const char* c : commands) {
    ComposeText(MsgCommand, c);
    Add(admin, 0);
  }
  Save("dispatch", "admin", admin);
}

void SessionAndUpdateSeeds() {
  TRoom& room = PlayedRoom();
  const Bytes update = UpdateFor(room, 1);
  Bytes body = update;
  // The update target reads byte 0 as its rules byte. Setting 0x80 makes it load a map, and the
  // low bits repeat this room's team and instagib flags.
  body[0] = uint8_t(0x80 | (room.Flags & (rfTeams | rfInstagib)));
  Save("update", "played", body);

  // Session seed: the datagrams a joining client gets, namely acceptance, every map part, the
  // update, ping and pong, info, the two lists, an advert and two refusals.
  Bytes run;
  ComposeAccepted(room, 0);
  Add(run, 0);
  for (uint8_t part = 0; part < MapPartCount; part++) {
    ComposeMapPart(part, 0);
    Add(run, 0);
  }
  // Framed with its first byte as composed, unlike the update seed above.
  fuzz::AppendDatagram(run, 0, update.data(), update.size());
  ComposeStamp(MsgPing, 3);
  Add(run, 0);
  ComposeStamp(MsgPong, 0);
  Add(run, 0);
  ComposeInfo("server", 0);
  Add(run, 0);
  // The two lists are written field by field. The ban list is a count word, then for each entry an
  // index word, an address and a name. The map list is a count word, then one name per map. This
  // is the layout that ParseBanList and ParseMapList in the admin test read.
  BeginPacket();
  WriteByte(MsgBanList);
  WriteWord(1);
  WriteWord(0);
  WriteInt32(0x0100007F);
  WriteString("cheater");
  Add(run, 0);
  BeginPacket();
  WriteByte(MsgMapList);
  WriteWord(2);
  WriteString("sd1.default");
  WriteString("cv_market");
  Add(run, 0);
  ComposeByteMessage(MsgAdvert);
  // Control byte 3 sets both bits the session target reads, from another address and LAN search
  // on, so the advert does not come from the server.
  Add(run, 3);
  ComposeByteMessage(MsgNotConnected);
  Add(run, 0);
  ComposeByteMessage(MsgRoomFull);
  Add(run, 0);
  Save("session", "joined", run);
}

// Records a 40-frame demo into memory, so the bytes go straight into the seed without a temporary
// file.
void DemoSeed() {
  TRoom& room = PlayedRoom();
  char* data = nullptr;
  size_t size = 0;
  // open_memstream only makes data and size valid after a flush or close, so they are used after
  // fclose below and freed afterwards.
  FILE* f = open_memstream(&data, &size);
  room.DemoFile = f;
  room.DemoLogCursor = 0;
  WriteDemoHeader(room, f);
  for (int t = 0; t < 40; t++) {
    // The room's own demo step would take the file over: tick without it.
    room.DemoFile = nullptr;
    SimulationTick();
    room.DemoFile = f;
    // A message at frame 20 gives a later frame a log line to carry.
    if (t == 20) RoomMessage(room, 2, "a line in the middle");
    WriteDemoFrame(room);
  }
  // The room's pointer is cleared before fclose, so the room is not left holding a closed stream.
  room.DemoFile = nullptr;
  fclose(f);
  Save("demo", "recorded", Bytes(data, data + size));
  free(data);
}
}  // namespace

// Without a folder it prints usage and exits with 2. Net and threshold setup run first, as in the
// fuzz targets' initializers. DispatchSeeds runs on the freshly initialised state, while the later
// seeds each start from their own reset room.
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  outDir = argv[1];
  InitNet();
  DeriveFireShowThreshold();
  DispatchSeeds();
  SessionAndUpdateSeeds();
  DemoSeed();
  return 0;
}
