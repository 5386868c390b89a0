/*
 * Runs the client's side of the UDP session with one server, in ConnState 0 (not connected), 1
 * (joining) or 2 (accepted into a room). SessionStep passes up to 10000 received datagrams to
 * HandleSessionDatagram. That function takes an advert from any sender during a search, but
 * everything else only from ServerIP:ServerPort. SessionSend then repeats the connect request
 * while joining. Once accepted, it asks for missing map parts, probes the ping and sends input.
 * The sent-position ring lets ApplyOwnPosition tell the client's own prediction apart from server
 * corrections.
 */
#include "common/net/client_session.h"

#include <SDL_net.h>

#include <cstring>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/config.h"
#include "client/game_view.h"
#include "client/local_game.h"
#include "client/message_log.h"
#include "common/net/client_discovery.h"
#include "common/net/packet.h"
#include "common/net/update.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"

uint8_t ConnState = 0;
uint32_t ServerIP = 0;
uint16_t ServerPort = 0;
// 255 means no room chosen; Refuse and Disconnect set it back.
uint8_t JoinRoom = 255;
// Counts 0..29 while joining; the connect message goes out only at 0, which is every 30th send
// step.
uint8_t ConnectRetry = 0;
// Input is sent only when this is 0. It alternates unless NetFastUpdate keeps it at 0.
uint8_t SendToggle = 0;
// Next map part expected; the download is complete once this reaches MapPartCount.
uint8_t MapPartNext = 0;
uint8_t MapRequestTimer = 0;
int32_t DownloadMapIndex = -1;
uint32_t FramesSinceServer = 0;
// PingStamp is the PacerNow value of the last probe; a pong counts only if it echoes that value.
uint32_t PingTimer = 0, PingStamp = 0;
bool PingAnswered = false;
uint32_t ShownPing = 0;
// Ring of recent own positions sent with input, written at SentPos.
float SentX[SentHistory], SentY[SentHistory];
uint8_t SentPos = 0;
Str255 OfferedRconPassword;

Str255 ServerInfoName;
Str255 ServerInfoPing;
std::vector<TRoomInfo> RoomList;
uint32_t QueryStamp = 0;

namespace {

constexpr uint16_t DefaultPortNumber = 35700;
constexpr int ConnectRetryFrames = 30;
constexpr int MapRetryFrames = 30;
constexpr int PingFrames = 120;
// Increments of ShownPing for unanswered probes stop once it reaches this value.
constexpr uint32_t PingShownLimit = 10000;
constexpr int MaxDatagramsPerStep = 10000;
constexpr size_t LogLineLimit = 256;

// Lines received in MsgBanList / MsgMapList, kept for the tests' sake.
std::vector<std::string> LastBanLines, LastMapLines;

void RebuildMenu() {
  if (ClientHooks.RequestMenuRebuild) ClientHooks.RequestMenuRebuild();
}

void Notice(const std::string& text) {
  AddLogMessage(ClientRoom(), 7, Cut255(text));
}

void SendToServer() {
  SendPacket(ServerIP, ServerPort);
}

// Falls back to the menu and shows the refusal as the status and in the log. No leave message is
// sent.
void Refuse(const std::string& text) {
  ConnState = 0;
  ConnectionStatus = text;
  JoinRoom = 255;
  RebuildMenu();
  Notice(text);
  SetClientMode(cmMenu);
}

const char* RefusalText(uint8_t id) {
  switch (id) {
    case MsgWrongVersion:
      return "Wrong version!";
    case MsgBadName:
      return "Bad name!";
    case MsgWrongRoom:
      return "Wrong room number!";
    case MsgRoomFull:
      return "Room or server is full!";
    default:
      return nullptr;
  }
}

// Appends entries to lines of the log, each line kept below 256 characters.
std::vector<std::string> SplitIntoLines(const std::string& head,
                                        const std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  std::string line = head;
  for (const std::string& e : entries) {
    if (line.size() + e.size() < LogLineLimit) {
      line += e;
    } else {
      lines.push_back(line);
      line = e;
    }
  }
  // With no entries, the head alone becomes the only line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ReadBanList() {
  const uint16_t count = ReadWord();
  std::vector<std::string> entries;
  // Stops at the first entry after the packet has run short. Each entry keeps its trailing comma.
  for (int i = 0; i < count && !PacketShort; i++) {
    const uint16_t index = ReadWord();
    const uint32_t address = uint32_t(ReadInt32());
    const std::string name = ReadString();
    std::string e = WordToStr(index) + ":" + IPv4ToText(address);
    if (!name.empty()) e += ":" + name;
    entries.push_back(e + ",");
  }
  LastBanLines = SplitIntoLines("Banlist: ", entries);
  for (const std::string& l : LastBanLines) Notice(l);
}

void ReadMapList() {
  const uint16_t count = ReadWord();
  std::vector<std::string> entries;
  for (int i = 0; i < count && !PacketShort; i++) {
    std::string name = ReadString();
    // Every name but the last gets a comma. The head shows the announced count even when fewer
    // names were read.
    if (i + 1 < count) name += ",";
    entries.push_back(name);
  }
  LastMapLines = SplitIntoLines("Maplist(" + WordToStr(count) + "): ", entries);
  for (const std::string& l : LastMapLines) Notice(l);
}

void ReadInfo() {
  ServerInfoName = ReadString();
  const uint32_t stamp = uint32_t(ReadInt32());
  // Shown as the difference between PacerNow and the stamp in the reply; unsigned subtraction
  // stays right across a wrap.
  ServerInfoPing = LongIntToStr(int32_t(PacerNow() - stamp));
  const uint8_t count = ReadByte();
  RoomList.resize(count);
  for (TRoomInfo& info : RoomList) info = GetRoomInfo();
  RebuildMenu();
}

// The server's log count becomes the acknowledgement that SendInput sends. State 2 enables
// updates, map parts and input.
void ReadAccepted() {
  TRoom& room = ClientRoom();
  ApplyRoomInfo(room, GetRoomInfo());
  room.LogCount = ReadWord();
  ConnState = 2;
  ConnectionStatus = "Connected!";
  RebuildMenu();
}

void ReadMapPart() {
  const uint8_t part = ReadByte();
  // Parts are taken strictly in order; a repeated, skipped or out-of-range part is ignored and
  // SendMapRequest asks for MapPartNext again.
  if (part != MapPartNext || part >= MapPartCount) return;
  // Part 0 carries the map name, which picks or creates the table entry that every later part
  // writes into.
  if (part == 0) {
    const Str255 name = ReadString();
    int index = FindMap(name);
    if (index < 0) index = AddMapEntry(name);
    if (index < 0) {
      Disconnect();
      Notice("Failed to add new map to list!");
      return;
    }
    DownloadMapIndex = index;
  }
  if (DownloadMapIndex < 0 || DownloadMapIndex >= MapCount ||
      size_t(DownloadMapIndex) >= Maps.size())
    return;
  // A valid part clears the timer, so the next part is requested on the following send step.
  MapRequestTimer = 0;
  TMap& map = Maps[DownloadMapIndex];
  const int first = MapPartFirst(part), last = MapPartLast(part);
  // MapPartFirst and MapPartLast count from 1, hence pos - 1.
  for (int pos = first; pos <= last; pos++) map.Text[pos - 1] = char(ReadByte());
  MapPartNext++;
  if (MapPartNext < MapPartCount) return;
  LoadMapIntoRoom(ClientRoom(), DownloadMapIndex);
  // A name from the network becomes a file name only when it is a plain base
  // name; any other map is played from memory and never written.
  if (DownloadMapIndex != 0 && IsSafeBaseName(map.Name)) SaveMapFile(DownloadMapIndex);
  RebuildMenu();
}

void ReadUpdate() {
  // The decoder calls back here for state changes and the own position; FragsRose records the last
  // scorer.
  TUpdateHooks hooks{};
  hooks.SetState = ApplyDecodedState;
  hooks.OwnPosition = ApplyOwnPosition;
  hooks.LogLine = AddLogMessage;
  hooks.FragsRose = [](uint8_t slot) { LastScorerSlot = slot; };
  const TUpdateResult r = ApplyUpdate(ClientRoom(), hooks);
  if (r.ownSlot > 0) OwnSlot = r.ownSlot;
  // The viewed slot falls back to the own slot when it is out of range or not above spectator.
  if (ViewSlot >= MaxSlots || Players[ViewSlot].State <= psSpectator) ViewSlot = OwnSlot;
}

void SendMapRequest() {
  // After the last part nothing is requested. Otherwise a request goes out at most once every 31
  // send steps while no part arrives.
  if (MapPartNext >= MapPartCount) return;
  if (MapRequestTimer > 0) {
    MapRequestTimer--;
    return;
  }
  MapRequestTimer = MapRetryFrames;
  ComposeMapRequest(MapPartNext);
  SendToServer();
}

// A probe goes out every 121 calls. If the previous probe got no pong, ShownPing grows by the time
// waited, so a silent server shows a rising ping.
void SendPingProbe() {
  if (PingTimer > 0) {
    PingTimer--;
    return;
  }
  PingTimer = PingFrames;
  const uint32_t now = PacerNow();
  if (PingStamp != 0 && !PingAnswered && ShownPing < PingShownLimit) ShownPing += now - PingStamp;
  PingAnswered = false;
  PingStamp = now;
  ComposeStamp(MsgPing, now);
  SendToServer();
}

// An alive player sends its drawn, predicted position and angle, which is remembered for
// ApplyOwnPosition; other states send only flags and the command. PendingCommand is consumed only
// on a sending step.
void SendInput() {
  if (SendToggle == 0 && OwnSlot < MaxSlots) {
    TPlayer& me = Players[OwnSlot];
    const uint8_t command = PendingCommand;
    const uint16_t ack = ClientRoom().LogCount;
    if (me.State >= psAlive) {
      ComposeInputMove(ack, InputFlags(command), command, me.DrawAngle, me.DrawX, me.DrawY);
      SendToServer();
      RememberSentPosition(me.DrawX, me.DrawY);
    } else {
      ComposeInput(ack, InputFlags(command), command);
      SendToServer();
    }
    PendingCommand = 0;
  }
  // Example: with NetFastUpdate off, input goes out on every second step; with it on, on every
  // step.
  SendToggle = NetFastUpdate ? 0 : uint8_t(SendToggle ^ 1);
}

}  // namespace

// A ":port" suffix is split off, else the port text is 35700. ServerPort is kept in network byte
// order and ServerAddress is rewritten as host:port. A dotted quad skips name resolution; a failed
// resolve leaves ServerIP 0.
void ResolveServer() {
  std::string host = ServerAddress, portText = "35700";
  const size_t colon = host.find(':');
  if (colon != std::string::npos) {
    portText = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  const uint16_t port = StrToWord(portText);
  ServerPort = SDL_SwapBE16(port);
  bool quad = false;
  const uint32_t ip = TextToIPv4(host, &quad);
  ServerAddress = Cut255(host + ":" + WordToStr(port));
  if (quad) {
    ServerIP = ip;
    ServerAddress = Cut255(IPv4ToText(ip) + ":" + WordToStr(port));
    return;
  }
  IPaddress resolved{};
  if (host.empty() || SDLNet_ResolveHost(&resolved, host.c_str(), port) != 0) {
    ServerIP = 0;
    Notice(ServerAddress + ": resolve host fail");
    return;
  }
  ServerIP = resolved.host;
  Notice(ServerAddress + ": resolved host to " + IPv4ToText(ServerIP));
}

// Resets every per-connection counter, so a rejoin after MsgNotConnected fetches the map again
// from part 0. It also stops a local game and any demo, clearing DemoWanted, before the client
// world is reset.
void Connect(uint8_t room) {
  if (ConnState > 0) Disconnect();
  SendToggle = 0;
  JoinRoom = room;
  ConnState = 1;
  ConnectRetry = 0;
  MapPartNext = 0;
  MapRequestTimer = 0;
  DownloadMapIndex = -1;
  FramesSinceServer = 0;
  PingTimer = 0;
  PingStamp = 0;
  PingAnswered = false;
  ConnectionStatus = "Connecting...";
  RebuildMenu();
  StopLocalGame();
  TRoom& r = ClientRoom();
  if (RoomSteps.StopDemo) RoomSteps.StopDemo(r, "", true);
  r.DemoWanted = 0;
  ResetClientWorld();
}

// Sends a leave message in any state; the per-connection counters are left for Connect to reset.
void Disconnect() {
  ComposeByteMessage(MsgLeave);
  SendToServer();
  ConnState = 0;
  ConnectionStatus = "Not connected!";
  JoinRoom = 255;
  RebuildMenu();
}

// Works without a connection: MsgInfo is accepted from the server address even in state 0.
void QueryServer() {
  ServerInfoPing = "--";
  QueryStamp = PacerNow();
  RebuildMenu();
  ComposeQueryInfo(ProtocolVersion, QueryStamp);
  SendToServer();
}

void SendChat(const std::string& text) {
  if (ConnState != 2 || text.empty()) return;
  ComposeText(MsgChat, Cut255(text));
  SendToServer();
}

void SendCommandLine(const std::string& text) {
  if (ConnState != 2 || text.empty()) return;
  ComposeText(MsgCommand, Cut255(text));
  SendToServer();
}

void HandleSessionDatagram() {
  const uint8_t id = ReadByte();
  // Adverts are the only messages taken from any sender, and only during a search.
  if (id == MsgAdvert && SearchLocalServer) {
    OnAdvert(SenderAddress(), SenderPort());
    return;
  }
  if (SenderAddress() != ServerIP || SenderPort() != ServerPort) return;
  // Any datagram from the server counts as a sign of life.
  FramesSinceServer = 0;
  if (id == MsgInfo) {
    ReadInfo();
    return;
  }
  if (ConnState == 0) return;
  if (const char* refusal = RefusalText(id)) {
    Refuse(refusal);
    return;
  }
  switch (id) {
    case MsgBanList:
      ReadBanList();
      return;
    case MsgMapList:
      ReadMapList();
      return;
    case MsgAccepted:
      // A repeated accept in state 2 is ignored.
      if (ConnState == 1) ReadAccepted();
      return;
    case MsgNotConnected:
      // The server has forgotten this client (dropped, restarted, map change):
      // join again and fetch the map again.
      if (ConnState == 2) Connect(JoinRoom);
      return;
    case MsgPing: {
      const uint32_t stamp = uint32_t(ReadInt32());
      // The server's ping is answered by echoing its stamp.
      ComposeStamp(MsgPong, stamp);
      SendToServer();
      return;
    }
    case MsgPong: {
      const uint32_t stamp = uint32_t(ReadInt32());
      // Only the pong of the latest probe counts; an older echo is dropped.
      if (stamp == PingStamp) {
        ShownPing = PacerNow() - stamp;
        PingAnswered = true;
      }
      return;
    }
    default:
      break;
  }
  if (ConnState != 2) return;
  if (id == MsgUpdate) ReadUpdate();
  if (id == MsgMapPart) ReadMapPart();
}

void SessionSend() {
  if (ConnState == 1) {
    if (ConnectRetry == 0) {
      ComposeConnect(ProtocolVersion, JoinRoom, PlayerName, OfferedRconPassword);
      SendToServer();
    }
    ConnectRetry = uint8_t((ConnectRetry + 1) % ConnectRetryFrames);
  } else if (ConnState == 2) {
    SendMapRequest();
    // Counts send steps since the server was last heard; HandleSessionDatagram sets it back to 0.
    FramesSinceServer++;
    SendPingProbe();
    SendInput();
  }
}

void SessionStep() {
  BeginPacket();
  // All incoming datagrams, up to 10000, are handled before sending, so this step's sends already
  // reflect them.
  for (int n = 0; n < MaxDatagramsPerStep && ReceivePacket() > 0; n++) HandleSessionDatagram();
  SessionSend();
}

void ClearSentPositions() {
  for (int i = 0; i < SentHistory; i++) SentX[i] = SentY[i] = 0;
}

void RememberSentPosition(float x, float y) {
  // The position moves before writing: after a reset the first write goes to index 1, and after
  // index SentHistory - 1 it wraps to 0.
  SentPos = SentPos >= SentHistory - 1 ? 0 : uint8_t(SentPos + 1);
  SentX[SentPos] = x;
  SentY[SentPos] = y;
}

bool WasSentPosition(float x, float y) {
  // The comparison is exact, so only the very values this client sent match.
  for (int i = 0; i < SentHistory; i++)
    if (SentX[i] == x && SentY[i] == y) return true;
  return false;
}

bool MapDownloadDone() {
  return MapPartNext >= MapPartCount;
}

uint8_t InputFlags(uint8_t command) {
  uint8_t flags = 0;
  if (WeaponSwitch) flags |= InputAutoSwitch;
  // Team bits, the low two bits of PlayerTeam, are added only for a spectator's command 12.
  if (OwnSlot < MaxSlots && Players[OwnSlot].State == psSpectator && command == 12)
    flags |= uint8_t((PlayerTeam & 3) << InputTeamShift);
  if (NetFastUpdate) flags |= InputFullRate;
  if (WeaponAntilag) flags |= InputLagComp;
  return flags;
}

void ApplyOwnPosition(TPlayer& p, uint8_t stateBefore, uint8_t weaponBefore) {
  // With antilag on, a weapon change reported by the server clears the cooldown.
  if (WeaponAntilag && p.Weapon != weaponBefore) p.Cooldown = 0;
  const TRoom* room = p.Room ? p.Room : &ClientRoom();
  // A position this client sent, or any position while the room's reset timer runs, keeps the
  // predicted drawn position.
  if (WasSentPosition(p.X, p.Y) || room->ResetTimer > 0) return;
  // A position this client never sent: the server moved the player (spawn,
  // collision), so its position replaces the predicted one.
  p.DrawX = p.X;
  p.DrawY = p.Y;
  p.DrawAngle = p.Angle;
  // Coming back from a state below alive, the view switches to this player.
  if (stateBefore < psAlive) ViewSlot = p.Slot;
}

void ApplyDecodedState(TPlayer& p, uint8_t state) {
  // State 4 (alive and just fired) is kept until the player update plays the shot.
  if (p.State > psAlive) p.State = psAlive;
  // Leaving the game alive must empty the history as dying does, or a spawn on
  // a position sent before would not count as the server's correction.
  if (p.State == psAlive && state < psAlive && p.Slot == OwnSlot && OwnSlot != 0)
    ClearSentPositions();
  // Higher states are first set as psAlive, so SetPlayerState handles the player as alive, then
  // the raw state is put back.
  if (state > psAlive) {
    SetPlayerState(p, psAlive, false);
    p.State = state;
    return;
  }
  SetPlayerState(p, state, false);
}

// Returns a copy of the lines from the last ban list received.
std::vector<std::string> BanListLines() {
  return LastBanLines;
}
std::vector<std::string> MapListLines() {
  return LastMapLines;
}

// Puts every session global back to its start-up value, the ban and map lines included; nothing is
// sent.
void ResetSession() {
  ConnState = 0;
  ServerIP = 0;
  ServerPort = 0;
  JoinRoom = 255;
  ConnectRetry = SendToggle = 0;
  MapPartNext = 0;
  MapRequestTimer = 0;
  DownloadMapIndex = -1;
  FramesSinceServer = 0;
  PingTimer = PingStamp = 0;
  PingAnswered = false;
  ShownPing = 0;
  for (int i = 0; i < SentHistory; i++) SentX[i] = SentY[i] = 0;
  SentPos = 0;
  OfferedRconPassword.clear();
  ServerInfoName.clear();
  ServerInfoPing.clear();
  RoomList.clear();
  QueryStamp = 0;
  LastBanLines.clear();
  LastMapLines.clear();
}
