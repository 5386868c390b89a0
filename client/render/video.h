// The window, the renderer, the screen geometry and every picture the client
// draws: 2D pictures (TImg) wrap a texture; raycaster pictures (TRCImage) hold
// converted texels column by column so a wall or sprite column is contiguous.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/sim/world.h"

struct TImg {
  SDL_Texture* Tex = nullptr;
  SDL_Surface* Surf = nullptr;
  int16_t W = 1, H = 1;
  int16_t HalfW = 1, HalfH = 1;
};

// Texel (x, y) lives at Pixels[x * H + y]: column-major like the raycaster
// reads it, but sized to the picture (a 64x64 picture holds 4096 texels, not
// 512x512). Texels are packed (R << 24) + (G << 16) + (B << 8) + A, the
// raycaster target's RGBA8888 layout. A missing picture is 1x1 with texel 0.
struct TRCImage {
  int16_t W = 1;
  int16_t HalfW = 0;
  int16_t H = 1;
  int16_t HalfH = 0;
  std::vector<uint32_t> Pixels = std::vector<uint32_t>(1, 0);
  SDL_Texture* Tex = nullptr;  // drawn only by the map editor
  float VShift = 0;            // sprite anchoring in wall heights
  uint32_t KeyColor = 0;       // transparent texel; 0xFFFFFFFF when unkeyed

  const uint32_t* Column(int x) const { return Pixels.data() + x * H; }
  uint32_t Texel(int x, int y) const { return Pixels[x * H + y]; }
};

constexpr int MaxRCSide = 512;  // pictures above are cropped for the raycaster
constexpr const char* WindowTitle = "Corvane 3D (v2.38)";

// Window and renderer, created once by CreateVideo.
extern SDL_Window* Window;
extern SDL_Renderer* Renderer;
extern int16_t VidW, VidH;  // logical screen (config vid_w, vid_h)
extern int16_t RcW, RcH;    // raycaster buffer size (config rcw; height derived)
extern bool Fullscreen;     // config fullscreen

// Screen anchors derived by CreateVideo.
extern int16_t ScrW, ScrH, ScrHalfW, ScrHalfH, ScrSixthH, ScrTenthH;
// Geometry shared by the HUD, the chat line and the viewport (LayoutScreen).
extern float Aspect;       // VidW / VidH
extern int32_t Aspect100;  // trunc(Aspect * 100)
extern float HudScale;     // VidW / 320 * hud_scale / 100
extern int16_t HudPanelH, HudPanelW, HudPanelX;
extern int16_t HudTop;       // first row of the HUD panel
extern uint8_t HudScalePct;  // config hud_scale, 50..100
// The menu's window resolution fields, as text (filled by the config load).
extern std::string ResFieldW, ResFieldH;

// Additional graphics folders (config agraph_dir / agraph_dir_cur).
extern std::vector<std::string> GraphicsFolders;
extern int GraphicsFolderIndex;

// Text font metrics (cut by LoadFont).
extern int16_t CharW, CharH, LineH, CharHalfH;
// Per-weapon animation lengths, derived at the first load.
extern int16_t FireFrames[WeaponCount];
extern int16_t FireShow[WeaponCount];

// ---- Picture tables (addresses never change; a reload refills them) ----
extern TImg BlankImg;
extern TImg FontGlyph[256];
extern TImg HudDigit[12];                      // '0'..'9', ':', and the minus sign in the ';' slot
extern TRCImage JambTex, JambTexDark;          // "wdt"
extern TRCImage DoorTileTex, DoorTileTexDark;  // "wd0"
extern TRCImage WallTex[26], WallTexDark[26];  // "wA".."wZ", index letter - 'A'
extern TRCImage DecorTex[26];                  // "da".."dz", index letter - 'a'
extern TRCImage OutsideTileTex;                // "w_"
extern TRCImage ItemTex[17];                   // "it0".."it16"
extern TRCImage EffectTex[5][4];               // "e<n>_<m>" stored at [n][3 - m]
extern TRCImage FlameTex[3];
extern TRCImage RocketTex[8];
extern TRCImage ElectroTex[5];
extern TRCImage GibTex[5];  // "meat_<n>"
extern TImg HudWeaponIcon[8];
extern TImg HudGun[8][2];
struct TScreenPos {
  int16_t X = 0, Y = 0;
};
extern TScreenPos HudGunPos[8][2];
extern TRCImage SkinTex[TeamCount][30];
extern TImg HudTeamIcon[TeamCount];
extern TImg HudPic[23];
extern TImg HudPanel;
extern TImg EditorIcon[5];

// Decoded surface for a bare picture name: the current additional folder
// first (unless it is "graphic" or empty), then graphic/; .png, .jpg, .bmp.
SDL_Surface* FindGraphicFile(const std::string& name);
void LoadImg(TImg& img, const std::string& name, bool colorKey, bool logMissing, bool reload);
void FreeImg(TImg& img);
// dark may be null; its texels are the picture's at 0.3 brightness.
void LoadRCImage(const std::string& name, TRCImage& img, TRCImage* dark, bool keyed);
void LoadFont(bool reload);
void LoadHudDigits(bool reload);
void LoadGraphics(bool reload);
// Frees every texture and surface (shutdown and tests).
void FreeGraphics();

// Creates (or resizes) the window and renderer and recomputes the geometry.
// Returns false when the window or renderer cannot be made.
bool CreateVideo();
void DestroyVideo();
// Recomputes Aspect, the HUD panel, HudTop and HudGunPos, then asks the HUD
// module (ClientHooks.LayoutHud) for its own layout.
void LayoutScreen();
// Menu actions.
// Takes ResFieldW/ResFieldH (the menu's resolution fields), clamps them,
// writes them back and recreates the video at that size.
void ApplyWindowResolution();
void ToggleFullscreen();
void CycleGraphicsFolder(int direction);
void CycleRaycastResolution(int direction);
void SetRaycastSize(int w, int h);
// The current additional folder name ("" when the list is empty).
std::string CurrentGraphicsFolder();

// Bytes in use by all raycaster texel tables (start-up measurement, tests).
size_t RCTexelBytes();
// Reset to the start-up values (no window; tables blank). Tests use it.
void ResetVideoState();
