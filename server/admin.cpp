/*
 * Handles a player's text commands on the server and sends list replies back. HandleCommand checks
 * the slot, splits the text into words and dispatches on the first word to voting, rcon login, the
 * map list or RconCommand, which runs only after RconLogin has set RconGranted. RconCommand tries
 * SettingCommand first, then the map, match, ban, kick and bot commands. The ban and map list
 * replies share BeginList, Fits and FinishList: a zero count is written, entries are added while
 * they fit the packet, and the count is patched before sending.
 */
#include "server/admin.h"

#include "common/net/messages.h"
#include "common/net/packet.h"
#include "common/net/server_throttle.h"
#include "common/sim/bots.h"
#include "common/sim/maps.h"
#include "common/sim/rooms.h"
#include "common/sim/settings.h"
#include "common/sim/votes.h"
#include "common/sim/world.h"
#include "server/bans.h"

namespace {
using Words = std::vector<std::string>;

// One setting line in colour 8; the clients update their copy of the room from it.
void SettingLine(TRoom& r, const std::string& key, const std::string& value) {
  // The line text is "key=value", e.g. "fraglimit=20".
  RoomMessage(r, lcSetting, key + "=" + value);
}

void RconLogin(TPlayer& p, const Words& w) {
  // Once access is granted, further password offers are ignored without reaching the throttle.
  if (p.RconGranted) return;
  // The throttle ignores empty offers, counts wrong ones and locks an address out
  // after a few, so the password cannot be guessed at network speed.
  if (!CheckRconPassword(p.Address, JoinWords(w, 1), RconPassword)) return;
  p.RconGranted = 1;
  RoomMessage(*p.Room, lcServer, p.Name + ": rcon access granted!");
}

void ClearMapList(TRoom& r) {
  // One entry, map index 0, so the list is never left empty.
  r.MapList.assign(1, 0);
  r.MapListCount = 1;
  // The position must stay inside the list the next map change indexes.
  r.MapListPos = 0;
}

void BotAddCommand(TRoom& r, const Words& w) {
  // "rcon botadd" uses the room's BotSkill, "rcon botadd 70" gives skill 70, and "rcon botadd 70
  // name" also passes a name; only word 3 becomes the name.
  if (w.size() >= 4)
    BotAdd(r, StrToByte(w[2]), w[3]);
  else if (w.size() == 3)
    BotAdd(r, StrToByte(w[2]), "");
  else
    BotAdd(r, r.BotSkill, "");
}

// Commands that change a room setting from word 2; true when word 1 was one of them.
// Without a value they fall through to nothing, like every short command.
bool SettingCommand(TRoom& r, const Words& w) {
  // w[0] is "rcon", w[1] the setting and w[2] its value.
  if (w.size() < 3) return false;
  const std::string& cmd = w[1];
  const std::string& v = w[2];
  if (cmd == "roomname") {
    r.RoomName = Cut255(v);
    SettingLine(r, "roomname", r.RoomName);
  } else if (cmd == "maxplayers") {
    // StrToByte, then 2..128: "1" stores 2.
    r.MaxPlayers = uint8_t(ClampWord(2, StrToByte(v), 128));
    SettingLine(r, "maxplayers", ByteToStr(r.MaxPlayers));
  } else if (cmd == "maxclients") {
    r.MaxClients = uint8_t(ClampWord(2, StrToByte(v), 128));
    SettingLine(r, "maxclients", ByteToStr(r.MaxClients));
  } else if (cmd == "fraglimit") {
    r.FragLimit = ClampInt16(0, StrToSmallInt(v), 32000);
    SettingLine(r, "fraglimit", SmallIntToStr(r.FragLimit));
  } else if (cmd == "timelimit") {
    r.TimeLimit = uint8_t(ClampWord(0, StrToByte(v), 60));
    SettingLine(r, "timelimit", ByteToStr(r.TimeLimit));
  } else if (cmd == "flags") {
    r.Flags = ParseFlags(v);
    SettingLine(r, "flags", FlagsText(r.Flags));
  } else if (cmd == "resettime") {
    // Minutes × 60: "30" stores 1800. This and the next two settings are stored without a setting
    // line; the first six announce the stored value.
    r.ResetTime = uint16_t(ClampWord(5, StrToByte(v), 60) * 60);
  } else if (cmd == "deathtime") {
    r.DeathTime = uint16_t(ClampWord(0, StrToByte(v), 60) * 60);
  } else if (cmd == "voteratio") {
    // Percent to fraction: "75" gives 0.75, anything above 100 gives 1.
    r.VoteRatio = float(ClampWord(0, StrToByte(v), 100)) / 100.0f;
  } else {
    return false;
  }
  return true;
}

void RconCommand(TPlayer& p, const Words& w) {
  TRoom& r = *p.Room;
  const std::string& cmd = w[1];
  size_t n = w.size();
  // Slot of p, taken from its offset in Players; passed as requester, so KickOrBan never acts on
  // the caller's own slot.
  uint8_t self = uint8_t(&p - Players);
  // Setting names are matched before any other rcon command.
  if (SettingCommand(r, w)) return;
  if (cmd == "map") {
    if (n >= 3) ChangeMapByName(r, w[2]);
  } else if (cmd == "mapnext") {
    NextMap(r);
  } else if (cmd == "matchreset") {
    MatchReset(r);
  } else if (cmd == "matchend") {
    RoomMessage(r, lcLimit, "Timelimit hit!");
    MatchEnd(r);
  } else if (cmd == "maplistadd") {
    for (size_t i = 2; i < n; i++) MapListAdd(r, w[i]);
  } else if (cmd == "maplistclear") {
    ClearMapList(r);
  } else if (cmd == "banadd") {
    // Word 2 is the target slot, words from 3 on the reason.
    if (n >= 3) KickOrBan(StrToByte(w[2]), BanPermanent, self, JoinWords(w, 3));
  } else if (cmd == "banremove") {
    // Takes a ban index as sent in the banshowall list.
    if (n >= 3) RemoveBan(StrToWord(w[2]));
  } else if (cmd == "kick") {
    if (n >= 3) KickOrBan(StrToByte(w[2]), KickTicks, self, JoinWords(w, 3));
  } else if (cmd == "botkickall") {
    BotKickAll(r, n >= 3 ? w[2] : "");
  } else if (cmd == "botadd") {
    BotAddCommand(r, w);
  } else if (cmd == "banshowall") {
    SendBanList(self);
  } else if (cmd == "cancelvote") {
    CancelVote(r, p);
  }
}

// Starts a list reply; entries are added while they fit, and the count is patched last.
int32_t BeginList(uint8_t id) {
  BeginPacket();
  WriteByte(id);
  // Position of the count word, which FinishList patches.
  int32_t countAt = PacketCursor;
  WriteWord(0);
  return countAt;
}

bool Fits(int32_t bytes) {
  // True when bytes more still fit in the packet.
  return PacketCursor + bytes <= PacketSize;
}

int32_t StringBytes(const std::string& s) {
  // Counts one length byte plus at most 255 bytes of text.
  return 1 + int32_t(s.size() > 255 ? 255 : s.size());
}

void FinishList(int32_t countAt, uint16_t count, const TPlayer& p) {
  int32_t end = PacketCursor;
  // Rewrites only the count, then restores the cursor so the packet's length is unchanged.
  PacketCursor = countAt;
  WriteWord(count);
  PacketCursor = end;
  SendPacket(p.Address, p.Port);
}
}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') i++;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') i++;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::string JoinWords(const std::vector<std::string>& words, size_t from) {
  std::string out;
  // from at or beyond the end gives "".
  for (size_t i = from; i < words.size(); i++) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return Cut255(out);
}

void HandleCommand(const std::string& text, uint8_t slot) {
  // Slot 0 means "no player".
  if (slot == 0 || slot >= MaxSlots) return;
  TPlayer& p = Players[slot];
  if (p.State == psFree || !p.Room) return;
  Words w = SplitWords(text);
  // Blank or all-space text does nothing; command words are compared case-sensitively.
  if (w.empty()) return;
  const std::string& cmd = w[0];
  if (cmd == "callvote") {
    StartVote(p, w);
  } else if (cmd == "yes" || cmd == "no") {
    CastVote(p, cmd == "yes");
  } else if (cmd == "rcon_password") {
    RconLogin(p, w);
  } else if (cmd == "maplistshow") {
    SendMapList(slot);
  } else if (cmd == "rcon") {
    // A word after "rcon" is required, so RconCommand can read w[1].
    if (w.size() >= 2 && p.RconGranted) RconCommand(p, w);
  }
}

void KickOrBan(uint8_t slot, uint32_t ticks, uint8_t requester, const std::string& reason) {
  // A requester cannot kick or ban their own slot.
  if (slot >= MaxSlots || slot == requester) return;
  TPlayer& p = Players[slot];
  if (p.State == psFree) return;
  if (p.IsBot) {
    // Bots are not banned; their team's wanted count drops by one, never below 0.
    if (p.Room && p.Team < TeamCount && p.Room->TeamBotsWanted[p.Team] > 0)
      p.Room->TeamBotsWanted[p.Team]--;
  } else {
    // The ban text is the name, followed by ": reason" when a reason was given.
    AddBan(p.Address, ticks, reason.empty() ? p.Name : p.Name + ": " + reason);
  }
  SetPlayerState(p, psFree, true);
}

void SendBanList(uint8_t slot) {
  if (slot == 0 || slot >= MaxSlots) return;
  int32_t countAt = BeginList(MsgBanList);
  uint16_t count = 0;
  for (size_t i = 0; i < Bans.size(); i++) {
    const TBan& ban = Bans[i];
    if (ban.Active == 0) continue;
    // Each entry is a word index, a 32-bit address and the name; the list stops at the first entry
    // that does not fit, and count covers only the entries written.
    if (!Fits(2 + 4 + StringBytes(ban.Name))) break;
    // The index into Bans, the value banremove accepts.
    WriteWord(uint16_t(i));
    WriteInt32(int32_t(ban.Address));
    WriteString(ban.Name);
    count++;
  }
  FinishList(countAt, count, Players[slot]);
}

void SendMapList(uint8_t slot) {
  if (slot == 0 || slot >= MaxSlots || !Players[slot].Room) return;
  const TRoom& r = *Players[slot].Room;
  int32_t countAt = BeginList(MsgMapList);
  uint16_t count = 0;
  // Reads no further than both the count and the vector allow.
  size_t entries = r.MapListCount < r.MapList.size() ? r.MapListCount : r.MapList.size();
  for (size_t i = 0; i < entries; i++) {
    uint16_t index = r.MapList[i];
    std::string name = index < MapCount && index < Maps.size() ? Maps[index].Name : "???";
    if (!Fits(StringBytes(name))) break;
    WriteString(name);
    count++;
  }
  FinishList(countAt, count, Players[slot]);
}
