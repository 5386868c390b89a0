/*
 * Reads and writes the settings file. Each line is split at its first '=' and its key is looked up
 * in a table that pairs each name with a value kind and the variable it sets; keys not in the
 * table are tried as key bindings. LoadConfig feeds every line to ApplyConfigLine and then always
 * runs FinishConfigLoad, which clamps the values, derives SoundGain, CamH, RcH and the resolution
 * fields, and settles the graphics folder list and index. ConfigText walks the same table, so the
 * table order is the written file order, followed by the bindings.
 */
#include "client/config.h"

#include <cstdio>
#include <vector>

#include "client/client_hooks.h"
#include "client/input.h"
#include "client/render/video.h"
#include "common/util.h"

std::string PlayerName = "BrannPlayer";
uint8_t PlayerTeam = 0;
uint8_t SoundVolume = 50;
float SoundGain = 0.5f;
std::string ServerAddress = "127.0.0.1:35700";
bool CameraHeightNew = false;
float CamH = 0.5f;
bool NetFastUpdate = false;
bool WeaponSwitch = true;
bool WeaponAntilag = true;
bool SmoothMovement = true;
bool ChatSound = true;
bool ShowFps = true;
std::string ChatStr[5] = {":D", ":P", ":(", "GG", "BG"};
bool ShowTime = true;
bool SaveScores = true;
int16_t MaxCorpses = 128;
bool DemoRecord = true;
bool ConfigLoaded = false;

namespace {

// Holds agraph_dir_cur as read until SettleGraphicsFolders turns it into an index; ConfigText
// writes CurrentGraphicsFolder() rather than this string.
std::string CurrentFolderName;  // agraph_dir_cur as read, settled after loading

// Selects how ApplyValue parses the text and what Value points to: kFolder has no target and
// appends to the folder list, and kFolderCur always writes CurrentFolderName.
enum TKind : uint8_t { kText, kByte, kInt16, kFlag, kFolder, kFolderCur };

struct TConfigKey {
  const char* Key;
  TKind Kind;
  void* Value;
};

// Lookup is a linear, exact, case-sensitive match on the whole key, and the first entry that
// matches wins. The order here is the order in which ConfigText writes the keys.
const TConfigKey ConfigKeys[] = {
    {"player_name", kText, &PlayerName},
    {"player_team", kByte, &PlayerTeam},
    {"mouse_sens", kInt16, &MouseSpeed},
    {"sound_volume", kByte, &SoundVolume},
    {"server_addr", kText, &ServerAddress},
    {"camera_height", kFlag, &CameraHeightNew},
    {"fullscreen", kFlag, &Fullscreen},
    {"net_fast_update", kFlag, &NetFastUpdate},
    {"weapon_switch", kFlag, &WeaponSwitch},
    {"weapon_antilag", kFlag, &WeaponAntilag},
    {"smooth_movement", kFlag, &SmoothMovement},
    {"chat_sound", kFlag, &ChatSound},
    {"show_fps", kFlag, &ShowFps},
    {"chat_str1", kText, &ChatStr[0]},
    {"chat_str2", kText, &ChatStr[1]},
    {"chat_str3", kText, &ChatStr[2]},
    {"chat_str4", kText, &ChatStr[3]},
    {"chat_str5", kText, &ChatStr[4]},
    {"rcw", kInt16, &RcW},
    {"show_time", kFlag, &ShowTime},
    {"save_scores", kFlag, &SaveScores},
    {"max_corpses", kInt16, &MaxCorpses},
    {"demo_record", kFlag, &DemoRecord},
    {"vid_w", kInt16, &VidW},
    {"vid_h", kInt16, &VidH},
    {"hud_scale", kByte, &HudScalePct},
    {"agraph_dir", kFolder, nullptr},
    {"agraph_dir_cur", kFolderCur, &CurrentFolderName},
};

// The value is parsed once and the numeric kinds keep only its low bits, with no range check, so
// sound_volume=300 stores 300 & 0xFF = 44. The ranges are enforced later by FinishConfigLoad. Any
// nonzero number sets a flag.
void ApplyValue(const TConfigKey& k, const std::string& value) {
  int64_t n = ParseDecimal(value);
  switch (k.Kind) {
    case kText:
      *static_cast<std::string*>(k.Value) = value;
      break;
    case kByte:
      *static_cast<uint8_t*>(k.Value) = uint8_t(n & 0xFF);
      break;
    case kInt16:
      *static_cast<int16_t*>(k.Value) = int16_t(uint16_t(n & 0xFFFF));
      break;
    case kFlag:
      *static_cast<bool*>(k.Value) = n != 0;
      break;
    case kFolder:
      AddGraphicsFolder(value);
      break;
    case kFolderCur:
      CurrentFolderName = value;
      break;
  }
}

// Text form used when writing. Folder kinds are written by ConfigText itself, so they fall to the
// empty default.
std::string ValueText(const TConfigKey& k) {
  switch (k.Kind) {
    case kText:
      return *static_cast<const std::string*>(k.Value);
    case kByte:
      return std::to_string(*static_cast<const uint8_t*>(k.Value));
    case kInt16:
      return std::to_string(*static_cast<const int16_t*>(k.Value));
    case kFlag:
      return *static_cast<const bool*>(k.Value) ? "1" : "0";
    default:
      return "";
  }
}

// "key_t"N / "key_s"N for actions 1..35; false when the key is not one of them.
bool ApplyBindingLine(const std::string& key, const std::string& value) {
  // A key needs "key_", then 't' or 's', then one or two digits with no leading zero, naming an
  // action from 1 to SavedActions. So "key_s7" binds action 7, and "key_t07" or "key_s0" is
  // ignored. A 't' line sets the device byte and an 's' line sets the 32-bit code.
  if (key.size() < 6 || key.compare(0, 4, "key_") != 0) return false;
  char which = key[4];
  if (which != 't' && which != 's') return false;
  std::string digits = key.substr(5);
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  int action = std::stoi(digits);
  if (action < 1 || action > SavedActions) return false;
  int64_t n = ParseDecimal(value);
  if (which == 't')
    BindDevice[action] = uint8_t(n & 0xFF);
  else
    BindCode[action] = uint32_t(n & 0xFFFFFFFF);
  return true;
}

// With no agraph_dir lines, the four built-in folders are listed and index 3 is chosen. Otherwise
// the index is that of the folder matching agraph_dir_cur, or 0 when none matches.
void SettleGraphicsFolders() {
  if (GraphicsFolders.empty()) {
    for (const char* f :
         {"graphic", "graphic_nonazi", "graphic_original", "graphic_original_nonazi"})
      GraphicsFolders.push_back(f);
    GraphicsFolderIndex = 3;
    return;
  }
  GraphicsFolderIndex = 0;
  for (size_t i = 0; i < GraphicsFolders.size(); i++) {
    if (GraphicsFolders[i] == CurrentFolderName) {
      GraphicsFolderIndex = int(i);
      break;
    }
  }
}

// Limits v to lo..hi, so Clamp16(700, 1, 500) gives 500.
int16_t Clamp16(int v, int lo, int hi) {
  return int16_t(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

void ResetConfigDefaults() {
  PlayerName = "BrannPlayer";
  PlayerTeam = 0;
  MouseSpeed = 50;
  SoundVolume = 50;
  SoundGain = 0.5f;
  ServerAddress = "127.0.0.1:35700";
  CameraHeightNew = false;
  CamH = 0.5f;
  Fullscreen = false;
  NetFastUpdate = false;
  WeaponSwitch = true;
  WeaponAntilag = true;
  SmoothMovement = true;
  ChatSound = true;
  ShowFps = true;
  const char* chats[5] = {":D", ":P", ":(", "GG", "BG"};
  for (int i = 0; i < 5; i++) ChatStr[i] = chats[i];
  RcW = 640;
  RcH = 480;
  ShowTime = true;
  SaveScores = true;
  MaxCorpses = 128;
  DemoRecord = true;
  VidW = 800;
  VidH = 600;
  HudScalePct = 100;
  GraphicsFolders.clear();
  GraphicsFolderIndex = 0;
  CurrentFolderName.clear();
  ResFieldW = "800";
  ResFieldH = "600";
  ConfigLoaded = false;
}

// Keeps the folders in order of first appearance and ignores empty names, exact duplicates and
// anything past MaxGraphicsFolders entries.
void AddGraphicsFolder(const std::string& name) {
  if (name.empty() || int(GraphicsFolders.size()) >= MaxGraphicsFolders) return;
  for (const std::string& f : GraphicsFolders)
    if (f == name) return;
  GraphicsFolders.push_back(name);
}

// Everything before the first '=' is the key and the rest is the value, so a value may itself
// contain '='. No spaces are trimmed, so "player_name = x" matches no key. Lines with no '=' are
// ignored, and the result of ApplyBindingLine is dropped.
void ApplyConfigLine(const std::string& rawLine) {
  std::string line = Cut255(rawLine);
  size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  std::string key = line.substr(0, eq);
  std::string value = line.substr(eq + 1);
  for (const TConfigKey& k : ConfigKeys) {
    if (key == k.Key) {
      ApplyValue(k, value);
      return;
    }
  }
  ApplyBindingLine(key, value);
}

// The order matters: VidW is clamped before RcW is limited by it, and RcH is derived from the
// clamped values. With vid_w=800, vid_h=600 and rcw=400, RcH = round(600/800*400) = 300. SoundGain
// comes from the clamped volume, so 80 gives 0.8. ResolveServer runs only after server_addr has
// been applied.
void FinishConfigLoad() {
  MouseSpeed = Clamp16(MouseSpeed, 1, 500);
  if (SoundVolume > 100) SoundVolume = 100;
  SoundGain = float(SoundVolume) / 100.0f;
  if (PlayerTeam > 3) PlayerTeam = 3;
  if (PlayerName.size() > 20) PlayerName.resize(20);
  MaxCorpses = Clamp16(MaxCorpses, -1, 128);
  CamH = CameraHeightNew ? 0.7f : 0.5f;
  HudScalePct = uint8_t(Clamp16(HudScalePct, 50, 100));
  if (ClientHooks.ResolveServer) ClientHooks.ResolveServer();
  VidW = Clamp16(VidW, 640, 1024);
  VidH = Clamp16(VidH, 400, 768);
  // RcW is first held to 32..1024 and then to the screen width.
  RcW = Clamp16(RcW, 32, 1024);
  RcW = Clamp16(RcW, 32, VidW);
  RcH = Clamp16(RoundInt(double(VidH) / double(VidW) * double(RcW)), 20, 768);
  ResFieldW = std::to_string(VidW);
  ResFieldH = std::to_string(VidH);
  SettleGraphicsFolders();
}

// A missing file still gets the clamps and derived values and still sets ConfigLoaded. Lines end
// at LF, a trailing CR is dropped, and characters after the first 4096 of a line are discarded.
void LoadConfig(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f) {
    std::string line;
    int c;
    // Bounded by the file's size; a read error simply ends the file early.
    while ((c = fgetc(f)) != EOF) {
      if (c == '\n') {
        // Empty lines still reach ApplyConfigLine, which ignores them because they have no '='.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ApplyConfigLine(line);
        line.clear();
      } else if (line.size() < 4096) {
        line.push_back(char(c));
      }
    }
    // A last line with no newline is still applied.
    if (!line.empty()) {
      if (line.back() == '\r') line.pop_back();
      ApplyConfigLine(line);
    }
    fclose(f);
  }
  FinishConfigLoad();
  ConfigLoaded = true;
}

// agraph_dir is written once per folder, or not at all when the list is empty, and agraph_dir_cur
// comes from CurrentGraphicsFolder(). Then come both binding lines for every action from 1 to
// SavedActions. The CR LF endings are the ones LoadConfig strips again.
std::string ConfigText() {
  std::string out;
  auto put = [&out](const std::string& key, const std::string& value) {
    out += key + "=" + value + "\r\n";
  };
  for (const TConfigKey& k : ConfigKeys) {
    if (k.Kind == kFolder) {
      for (const std::string& f : GraphicsFolders) put(k.Key, f);
    } else if (k.Kind == kFolderCur) {
      put(k.Key, CurrentGraphicsFolder());
    } else {
      put(k.Key, ValueText(k));
    }
  }
  for (int a = 1; a <= SavedActions; a++) {
    put("key_t" + std::to_string(a), std::to_string(BindDevice[a]));
    put("key_s" + std::to_string(a), std::to_string(BindCode[a]));
  }
  return out;
}

bool SaveConfig(const std::string& path) {
  return WriteFileReplacing(path, ConfigText());
}
