// The player's settings file "config": key=value lines read once at start-up
// and written back in full at exit. The settings below live here so every
// module reads the same variables; the menu edits them in between.
#pragma once
#include <cstdint>
#include <string>

extern std::string PlayerName;     // player_name, at most 20 characters
extern uint8_t PlayerTeam;         // player_team, 0..3
extern uint8_t SoundVolume;        // sound_volume, percent 0..100
extern float SoundGain;            // SoundVolume / 100, read by the sound layer
extern std::string ServerAddress;  // server_addr: host[:port]
extern bool CameraHeightNew;       // camera_height: eye height 0.7 instead of 0.5
extern float CamH;                 // eye height derived from camera_height
extern bool NetFastUpdate;         // net_fast_update
extern bool WeaponSwitch;          // weapon_switch
extern bool WeaponAntilag;         // weapon_antilag
extern bool SmoothMovement;        // smooth_movement
extern bool ChatSound;             // chat_sound
extern bool ShowFps;               // show_fps
extern std::string ChatStr[5];     // chat_str1..chat_str5
extern bool ShowTime;              // show_time
extern bool SaveScores;            // save_scores
extern int16_t MaxCorpses;         // max_corpses, -1..128
extern bool DemoRecord;            // demo_record
// Also stored here: mouse_sens (MouseSpeed, input.h); rcw, vid_w, vid_h,
// fullscreen, hud_scale and the graphics folders (video.h).

constexpr const char* ConfigFileName = "config";
constexpr int MaxGraphicsFolders = 255;

// Whether LoadConfig ran (the shutdown saves only then).
extern bool ConfigLoaded;

// Every setting back to its default (bindings are input.h's).
void ResetConfigDefaults();
// Splits one line at its first '=' and applies it.
void ApplyConfigLine(const std::string& line);
// Reads path if it exists, applies every line, clamps and derives.
void LoadConfig(const std::string& path = ConfigFileName);
// Clamps and derived values after the lines are applied.
void FinishConfigLoad();
// Writes every key in order to path + ".tmp" and renames it over path.
bool SaveConfig(const std::string& path = ConfigFileName);
// The whole file text as SaveConfig writes it (CR LF line ends).
std::string ConfigText();
// Adds a graphics folder (ignored: empty, duplicate, beyond 255 entries).
void AddGraphicsFolder(const std::string& name);
