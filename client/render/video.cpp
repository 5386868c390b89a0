/*
 * Loads the game's pictures and sets up the window, renderer and screen layout. Each picture name
 * is looked up in the selected graphics folder and then in the main one, trying three file types.
 * 2D pictures become TImg surfaces with textures; 3D pictures become TRCImage texel arrays stored
 * column by column, with a darkened copy for walls. LoadGraphics loads everything in a fixed order
 * and ends with LayoutScreen, which derives the HUD scale, panel and gun positions from the video
 * size and the loaded picture sizes. CreateVideo makes or reuses the window and renderer, lays out
 * the screen and passes the raycast size on through the client hooks.
 */
#include "client/render/video.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/input.h"
#include "client/render/draw.h"
#include "client/screenshot.h"
#include "common/util.h"

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
int16_t VidW = 800, VidH = 600;
// Raycast resolution; CreateVideo keeps it within the video size, and every change goes on through
// SetRaycastSize.
int16_t RcW = 640, RcH = 480;
bool Fullscreen = false;
int16_t ScrW = 800, ScrH = 600, ScrHalfW = 400, ScrHalfH = 300, ScrSixthH = 100, ScrTenthH = 60;
float Aspect = 800.0f / 600.0f;
int32_t Aspect100 = 133;
// Derived by LayoutScreen: VidW/320 times HudScalePct percent.
float HudScale = 2.5f;
int16_t HudPanelH = 80, HudPanelW = 800, HudPanelX = 0;
int16_t HudTop = 520;
uint8_t HudScalePct = 100;
std::string ResFieldW = "800", ResFieldH = "600";
std::vector<std::string> GraphicsFolders;
int GraphicsFolderIndex = 0;
int16_t CharW = 8, CharH = 8, LineH = 10, CharHalfH = 4;
// Derived from each weapon's refire by DeriveFireTables; the sprite module compares cooldowns with
// FireShow to pick the firing picture.
int16_t FireFrames[WeaponCount];
int16_t FireShow[WeaponCount];

// The shared 1x1 magenta picture that every missing or freed TImg points to; only FreeGraphics
// destroys its handles.
TImg BlankImg;
TImg FontGlyph[256];
TImg HudDigit[12];
TRCImage JambTex, JambTexDark;
TRCImage DoorTileTex, DoorTileTexDark;
TRCImage WallTex[26], WallTexDark[26];
TRCImage DecorTex[26];
TRCImage OutsideTileTex;
TRCImage ItemTex[17];
TRCImage EffectTex[5][4];
TRCImage FlameTex[3];
TRCImage RocketTex[8];
TRCImage ElectroTex[5];
TRCImage GibTex[5];
TImg HudWeaponIcon[8];
TImg HudGun[8][2];
TScreenPos HudGunPos[8][2];
TRCImage SkinTex[TeamCount][30];
TImg HudTeamIcon[TeamCount];
TImg HudPic[23];
TImg HudPanel;
TImg EditorIcon[5];

namespace {

const char* const MainFolder = "graphic";
// Tried in this order; the first file that loads wins.
const char* const Extensions[] = {".png", ".jpg", ".bmp"};

// Glyph rows for a font picture that is missing, so text stays readable.
#if __has_include("tools/font_glyphs.inc")
const uint8_t FallbackFont[256][8] = {
#include "tools/font_glyphs.inc"
};
constexpr bool HaveFallbackFont = true;
#else
const uint8_t FallbackFont[256][8] = {};
constexpr bool HaveFallbackFont = false;
#endif

SDL_Surface* TryFolder(const std::string& folder, const std::string& name) {
  for (const char* ext : Extensions) {
    std::string path = folder + "/" + name + ext;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s) return s;
  }
  return nullptr;
}

uint32_t ReadRawPixel(SDL_Surface* s, int x, int y) {
  // Reads the pixel's raw bytes in the surface's own format, which is the form SDL_SetColorKey
  // expects; gives 0 for no surface or a position past the size.
  if (!s || x >= s->w || y >= s->h) return 0;
  SDL_LockSurface(s);
  const uint8_t* p =
      static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  uint32_t v = 0;
  memcpy(&v, p, s->format->BytesPerPixel);  // little-endian host
  SDL_UnlockSurface(s);
  return v;
}

SDL_Texture* MakeTexture(SDL_Surface* s) {
  return Renderer && s ? SDL_CreateTextureFromSurface(Renderer, s) : nullptr;
}

void DestroyTexture(SDL_Texture*& t) {
  if (t) SDL_DestroyTexture(t);
  t = nullptr;
}

// A 1x1 picture with texel 0 and key 0: PictureOk accepts it, walls draw texel 0, and sprites skip
// its only texel as key-coloured.
void BlankRC(TRCImage& img) {
  DestroyTexture(img.Tex);
  img.W = 1;
  img.HalfW = 0;
  img.H = 1;
  img.HalfH = 0;
  img.Pixels.assign(1, 0);
  img.VShift = 0;
  img.KeyColor = 0;
}

void FillRCSize(TRCImage& img, int w, int h) {
  img.W = int16_t(w);
  img.HalfW = int16_t(w / 2);
  img.H = int16_t(h);
  img.HalfH = int16_t(h / 2);
}

float AnchorShift(uint32_t key, int h) {
  // Example for a 32-row picture: a magenta key gives VShift 0.5, a black key 0.25 and any other
  // key 0; DrawSprite adds VShift to the sprite's height.
  if (key == PackColor(255, 0, 255, 255)) return 1.0f - float(h) / 64.0f;
  if (key == PackColor(0, 0, 0, 255)) return (1.0f - float(h) / 64.0f) * 0.5f;
  return 0.0f;
}

void MakeBlankImg() {
  if (BlankImg.Surf) return;
  // One opaque magenta pixel: a missing 2D picture shows as a visible mark.
  BlankImg.Surf = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA8888);
  if (BlankImg.Surf)
    SDL_FillRect(BlankImg.Surf, nullptr, SDL_MapRGBA(BlankImg.Surf->format, 255, 0, 255, 255));
  BlankImg.Tex = MakeTexture(BlankImg.Surf);
  BlankImg.W = BlankImg.H = BlankImg.HalfW = BlankImg.HalfH = 1;
}

void DeriveFireTables() {
  for (int w = 0; w < WeaponCount; w++) {
    int r = Weapons[w].Refire;
    // Example: refire 6 gives 3 frames and FireShow 0; refire 30 gives 20 frames and FireShow 5.
    int frames = r < 10 ? std::max(1, r / 2) : std::max(3, r - 10);
    FireFrames[w] = int16_t(frames);
    FireShow[w] = int16_t(std::max(0, frames - 15));
  }
}

// A 32-bit glyph surface filled with 0 and its region of src copied in unchanged.
SDL_Surface* CutGlyph(SDL_Surface* src, int sx, int w, int h) {
  SDL_Surface* g = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!g) return nullptr;
  // The zero fill leaves fully transparent pixels wherever src does not reach or is null.
  SDL_FillRect(g, nullptr, 0);
  if (src) {
    SDL_Rect from{sx, 0, w, h};
    SDL_BlitSurface(src, &from, g, nullptr);
  }
  return g;
}

void SetGlyph(TImg& glyph, SDL_Surface* surf, int16_t size, int16_t half, bool reload) {
  if (reload) FreeImg(glyph);
  glyph.Surf = surf;
  glyph.Tex = MakeTexture(surf);
  glyph.W = glyph.H = size;
  glyph.HalfW = glyph.HalfH = half;
}

// The font picture converted to ARGB8888 without blending, or the built-in
// glyph rows drawn white on black when the picture is missing.
SDL_Surface* FontSource() {
  SDL_Surface* raw = FindGraphicFile("font");
  if (raw) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    // Blend mode none makes CutGlyph's blits copy the pixels, alpha included, instead of blending
    // them onto the zero fill.
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
  }
  // Logs the missing name and builds a 2048x8 strip of 256 white-on-black 8x8 glyphs, where bit x
  // of each row byte lights column x. Without the compiled-in rows, codes above 32 get a hollow
  // box outline and the others stay black.
  AppendLog("font");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256 * 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, 0xFF000000u);
  auto* px = static_cast<uint32_t*>(s->pixels);
  int stride = s->pitch / 4;
  for (int c = 0; c < 256; c++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        bool on = HaveFallbackFont ? (FallbackFont[c][y] >> x) & 1
                                   : (c > 32 && (x == 1 || x == 6 || y == 0 || y == 7));
        if (on) px[y * stride + c * 8 + x] = 0xFFFFFFFFu;
      }
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

void LoadRCRow(TRCImage* table, int count, const std::string& prefix, bool keyed) {
  // File names are the prefix plus the index, for example it0..it16.
  for (int i = 0; i < count; i++) LoadRCImage(prefix + std::to_string(i), table[i], nullptr, keyed);
}

void LoadImgRow(TImg* table, int count, const std::string& prefix, int first, bool keyed,
                bool reload) {
  for (int i = 0; i < count; i++)
    LoadImg(table[i], prefix + std::to_string(i + first), keyed, true, reload);
}

void ForEachRC(void (*fn)(TRCImage&)) {
  fn(JambTex);
  fn(JambTexDark);
  fn(DoorTileTex);
  fn(DoorTileTexDark);
  for (auto& t : WallTex) fn(t);
  for (auto& t : WallTexDark) fn(t);
  for (auto& t : DecorTex) fn(t);
  fn(OutsideTileTex);
  for (auto& t : ItemTex) fn(t);
  for (auto& row : EffectTex)
    for (auto& t : row) fn(t);
  for (auto& t : FlameTex) fn(t);
  for (auto& t : RocketTex) fn(t);
  for (auto& t : ElectroTex) fn(t);
  for (auto& t : GibTex) fn(t);
  for (auto& row : SkinTex)
    for (auto& t : row) fn(t);
}

void ForEachImg(void (*fn)(TImg&)) {
  for (auto& t : FontGlyph) fn(t);
  for (auto& t : HudDigit) fn(t);
  for (auto& t : HudWeaponIcon) fn(t);
  for (auto& row : HudGun)
    for (auto& t : row) fn(t);
  for (auto& t : HudTeamIcon) fn(t);
  for (auto& t : HudPic) fn(t);
  fn(HudPanel);
  for (auto& t : EditorIcon) fn(t);
}

// The accumulator lives outside the function because ForEachRC takes a plain function pointer, and
// a capturing lambda cannot convert to one.
size_t TexelBytesAcc = 0;

}  // namespace

std::string CurrentGraphicsFolder() {
  // An index out of range gives no folder, so only the main folder is searched.
  if (GraphicsFolderIndex < 0 || GraphicsFolderIndex >= int(GraphicsFolders.size())) return "";
  return GraphicsFolders[GraphicsFolderIndex];
}

SDL_Surface* FindGraphicFile(const std::string& name) {
  std::string folder = CurrentGraphicsFolder();
  // The selected folder comes first and the main folder supplies any picture it lacks; the caller
  // owns the returned surface.
  if (!folder.empty() && folder != MainFolder) {
    SDL_Surface* s = TryFolder(folder, name);
    if (s) return s;
  }
  return TryFolder(MainFolder, name);
}

void FreeImg(TImg& img) {
  // The blank picture's shared handles are never destroyed here; the image is left pointing at
  // them.
  if (img.Tex && img.Tex != BlankImg.Tex) SDL_DestroyTexture(img.Tex);
  if (img.Surf && img.Surf != BlankImg.Surf) SDL_FreeSurface(img.Surf);
  img = BlankImg;
}

void LoadImg(TImg& img, const std::string& name, bool colorKey, bool logMissing, bool reload) {
  if (reload) FreeImg(img);
  // The image starts as the blank picture, so a missing file still leaves something drawable.
  img = BlankImg;
  SDL_Surface* s = FindGraphicFile(name);
  if (!s) {
    if (logMissing) AppendLog(name);
    return;
  }
  // The top-left pixel is the transparent colour; keyed pictures get blending off and the others
  // alpha blending.
  if (colorKey) SDL_SetColorKey(s, SDL_TRUE, ReadRawPixel(s, 0, 0));
  img.Tex = MakeTexture(s);
  img.Surf = s;
  img.W = int16_t(s->w);
  img.H = int16_t(s->h);
  img.HalfW = int16_t(s->w / 2);
  img.HalfH = int16_t(s->h / 2);
  if (img.Tex)
    SDL_SetTextureBlendMode(img.Tex, colorKey ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void LoadRCImage(const std::string& name, TRCImage& img, TRCImage* dark, bool keyed) {
  DestroyTexture(img.Tex);
  if (dark) DestroyTexture(dark->Tex);
  SDL_Surface* s = FindGraphicFile(name);
  // Converting to RGBA32 makes each pixel read as the bytes R, G, B, A on any host.
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (!rgba) {
    BlankRC(img);
    if (dark) BlankRC(*dark);
    if (s) SDL_FreeSurface(s);
    return;
  }
  // Sides are clamped to MaxRCSide, and texels are stored column-major (x*h + y) so each picture
  // column is contiguous. Alpha is forced to 255, and the dark copy keeps 30% of each channel.
  int w = std::min(s->w, MaxRCSide), h = std::min(s->h, MaxRCSide);
  img.Pixels.assign(size_t(w) * h, 0);
  if (dark) dark->Pixels.assign(size_t(w) * h, 0);
  SDL_LockSurface(rgba);
  for (int y = 0; y < h; y++) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < w; x++) {
      const uint8_t* p = row + x * 4;
      img.Pixels[size_t(x) * h + y] = PackColor(p[0], p[1], p[2], 255);
      if (dark)
        dark->Pixels[size_t(x) * h + y] =
            PackColor(uint8_t(TruncInt(p[0] * 0.3f)), uint8_t(TruncInt(p[1] * 0.3f)),
                      uint8_t(TruncInt(p[2] * 0.3f)), 255);
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  for (TRCImage* t : {&img, dark}) {
    if (!t) continue;
    FillRCSize(*t, w, h);
    // Keyed pictures take texel (0,0) as their key; unkeyed ones get 0xFFFFFFFF.
    t->KeyColor = keyed ? t->Pixels[0] : 0xFFFFFFFFu;
    t->VShift = AnchorShift(t->KeyColor, h);
  }
  // The 2D texture is made from the original surface, keyed by its raw top-left pixel.
  if (keyed) SDL_SetColorKey(s, SDL_TRUE, ReadRawPixel(s, 0, 0));
  img.Tex = MakeTexture(s);
  if (img.Tex && keyed) SDL_SetTextureBlendMode(img.Tex, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(s);
}

void LoadHudDigits(bool reload) {
  TImg src;
  LoadImg(src, "hudnf", false, true, false);
  // The glyph height comes from the picture and is kept within 1..255.
  int glyphH = std::max(1, int(src.H)) & 0xFF;
  if (glyphH == 0) glyphH = 1;
  SDL_Surface* from = src.Surf && src.Surf != BlankImg.Surf
                          ? SDL_ConvertSurfaceFormat(src.Surf, SDL_PIXELFORMAT_ARGB8888, 0)
                          : nullptr;
  if (from) SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  // Twelve 8-pixel cells are cut from the strip. Each glyph is sized CharW, which is still the
  // previous font's width because LoadGraphics runs LoadFont after this.
  for (int k = 0; k < 12; k++)
    SetGlyph(HudDigit[k], CutGlyph(from, 8 * k, 8, glyphH), CharW, int16_t(CharW / 2), reload);
  if (from) SDL_FreeSurface(from);
  FreeImg(src);
}

void LoadFont(bool reload) {
  SDL_Surface* src = FontSource();
  // The cell width is the strip width over 256, so a 2048-pixel strip gives CharW 8; LineH adds
  // two rows of spacing.
  int w = src ? src->w : 1, h = src ? src->h : 1;
  CharW = int16_t(std::max(1, w / 256));
  CharH = int16_t(std::max(1, h));
  LineH = int16_t(CharH + 2);
  CharHalfH = int16_t(CharH / 2);
  // The strip's top-left pixel is the transparent colour of every glyph.
  uint32_t key = ReadRawPixel(src, 0, 0);
  for (int c = 0; c < 256; c++) {
    SDL_Surface* g = CutGlyph(src, c * CharW, CharW, CharH);
    if (g) SDL_SetColorKey(g, SDL_TRUE, key);
    SetGlyph(FontGlyph[c], g, CharW, CharHalfH, reload);
  }
  if (src) SDL_FreeSurface(src);
}

void LoadGraphics(bool reload) {
  // The blank picture, palette and fire tables are made on the first load only.
  if (!reload) {
    MakeBlankImg();
    SetupPalette();
    DeriveFireTables();
  }
  // Fonts come first because LayoutText needs CharW and CharH.
  LoadHudDigits(reload);
  LoadFont(reload);
  LayoutText();
  LoadRCImage("wdt", JambTex, &JambTexDark, false);
  LoadRCImage("wd0", DoorTileTex, &DoorTileTexDark, false);
  for (int l = 0; l < 26; l++)
    LoadRCImage(std::string("w") + char('A' + l), WallTex[l], &WallTexDark[l], false);
  for (int l = 0; l < 26; l++)
    LoadRCImage(std::string("d") + char('a' + l), DecorTex[l], nullptr, true);
  LoadRCImage("w_", OutsideTileTex, nullptr, false);
  LoadRCRow(ItemTex, 17, "it", true);
  // Files e<n>_0.._3 are stored in reverse, so the _0 picture shows first while CollectEffects
  // counts Life down.
  for (int n = 0; n < 5; n++)
    for (int m = 0; m < 4; m++)
      LoadRCImage("e" + std::to_string(n) + "_" + std::to_string(m), EffectTex[n][3 - m], nullptr,
                  true);
  LoadRCRow(FlameTex, 3, "flame_", true);
  LoadRCRow(RocketTex, 8, "rocket_", true);
  LoadRCRow(ElectroTex, 5, "electro_", true);
  LoadRCRow(GibTex, 5, "meat_", true);
  LoadImgRow(HudWeaponIcon, 8, "hud_w", 1, true, reload);
  for (int n = 0; n < 8; n++)
    for (int m = 0; m < 2; m++)
      LoadImg(HudGun[n][m], "hud_g" + std::to_string(n + 1) + "_" + std::to_string(m), true, true,
              reload);
  for (int n = 0; n < TeamCount; n++) {
    LoadRCRow(SkinTex[n], 30, "skin_" + std::to_string(n) + "_", true);
    LoadImg(HudTeamIcon[n], "hud_team_" + std::to_string(n), true, true, reload);
  }
  LoadImgRow(HudPic, 23, "h", 0, true, reload);
  LoadImg(HudPanel, "hudpanel", false, true, reload);
  LoadImgRow(EditorIcon, 5, "editor_ico", 0, false, reload);
  // Layout runs last because the gun positions depend on the loaded gun picture sizes.
  LayoutScreen();
}

void FreeGraphics() {
  // Everything is released first and then cleared to empty, so no image keeps a handle to the
  // destroyed blank picture.
  ForEachRC([](TRCImage& t) { BlankRC(t); });
  ForEachImg([](TImg& t) { FreeImg(t); });
  if (BlankImg.Tex) SDL_DestroyTexture(BlankImg.Tex);
  if (BlankImg.Surf) SDL_FreeSurface(BlankImg.Surf);
  BlankImg = TImg{};
  ForEachImg([](TImg& t) { t = TImg{}; });
}

size_t RCTexelBytes() {
  TexelBytesAcc = 0;
  // Capacity is counted rather than size, so the figure is the memory actually reserved.
  ForEachRC([](TRCImage& t) { TexelBytesAcc += t.Pixels.capacity() * sizeof(uint32_t); });
  return TexelBytesAcc;
}

void LayoutScreen() {
  ScrW = VidW;
  ScrH = VidH;
  ScrHalfW = int16_t(VidW / 2);
  ScrHalfH = int16_t(VidH / 2);
  ScrSixthH = int16_t(VidH / 6);
  ScrTenthH = int16_t(VidH / 10);
  Aspect = float(VidW) / float(VidH);
  Aspect100 = TruncInt(double(Aspect) * 100.0);
  // Example: VidW 800 at 100% gives HudScale 2.5, an 800x80 panel at x 0 and HudTop 520.
  HudScale = float(VidW) / 320.0f * float(HudScalePct) / 100.0f;
  HudPanelH = int16_t(TruncInt(32.0 * HudScale));
  HudPanelW = int16_t(TruncInt(320.0 * HudScale));
  HudPanelX = int16_t((VidW - HudPanelW) / 2);
  HudTop = int16_t(VidH - HudPanelH);
  for (int n = 0; n < 8; n++)
    for (int m = 0; m < 2; m++) {
      const TImg& g = HudGun[n][m];
      // Each gun picture is centred horizontally and stands on the top edge of the HUD panel.
      HudGunPos[n][m].X = int16_t(ScrHalfW - RoundInt(double(g.W) * HudScale) / 2);
      HudGunPos[n][m].Y = int16_t(HudTop - TruncInt(double(g.H) * HudScale));
    }
  LayoutText();
  if (ClientHooks.LayoutHud) ClientHooks.LayoutHud();
}

void SetRaycastSize(int w, int h) {
  RcW = int16_t(w);
  RcH = int16_t(h);
  // Without the hook only RcW and RcH change; CastWalls rebuilds the buffers when it sees the new
  // size.
  if (ClientHooks.RaycastResize) ClientHooks.RaycastResize(w, h);
}

bool CreateVideo() {
  ViewportW = VidW;
  ViewportH = VidH;
  // An existing window and renderer are kept and only resized, so textures made by the renderer
  // stay usable.
  if (!Window) {
    uint32_t flags = SDL_WINDOW_RESIZABLE | (Fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, VidW,
                              VidH, flags);
    if (!Window) {
      ReportSdlError("SDL_CreateWindow");
      return false;
    }
  } else {
    SDL_SetWindowSize(Window, VidW, VidH);
  }
  if (!Renderer) {
    Renderer =
        SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // Without a GPU (dummy video, plain X servers) the software renderer does the same job.
    if (!Renderer)
      Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!Renderer) {
      ReportSdlError("SDL_CreateRenderer");
      return false;
    }
  }
  // The logical size makes all drawing use video coordinates whatever the window's real size.
  SDL_RenderSetLogicalSize(Renderer, VidW, VidH);
  int ww = VidW, wh = VidH;
  SDL_GetWindowSize(Window, &ww, &wh);
  WindowW = int16_t(ww);
  WindowH = int16_t(wh);
  LayoutScreen();
  // The raycast size may not exceed the video size.
  RcW = int16_t(std::clamp<int>(RcW, 32, VidW));
  RcH = int16_t(std::clamp<int>(RcH, 20, VidH));
  SetRaycastSize(RcW, RcH);
  return true;
}

void DestroyVideo() {
  // The renderer goes before the window it was created for.
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Renderer = nullptr;
  Window = nullptr;
}

void ApplyWindowResolution() {
  // The text fields are parsed, clamped to 640..1024 by 400..768 and written back, so they show
  // the size actually applied.
  int w = std::clamp<int>(int(ParseDecimal(ResFieldW)), 640, 1024);
  int h = std::clamp<int>(int(ParseDecimal(ResFieldH)), 400, 768);
  ResFieldW = std::to_string(w);
  ResFieldH = std::to_string(h);
  VidW = int16_t(w);
  VidH = int16_t(h);
  CreateVideo();
  LayoutText();
}

void ToggleFullscreen() {
  Fullscreen = !Fullscreen;
  if (Window) SDL_SetWindowFullscreen(Window, Fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
  // Only the menu is asked to rebuild for the new mode.
  if (ClientMode == cmMenu && ClientHooks.RequestMenuRebuild) ClientHooks.RequestMenuRebuild();
}

void CycleGraphicsFolder(int direction) {
  int count = int(GraphicsFolders.size());
  // This only selects the folder; the pictures change on the next LoadGraphics.
  if (count < 2) return;
  if (direction >= 0)
    GraphicsFolderIndex = (GraphicsFolderIndex + 1) % count;
  else
    GraphicsFolderIndex = GraphicsFolderIndex <= 0 ? count - 1 : GraphicsFolderIndex - 1;
}

void CycleRaycastResolution(int direction) {
  // Index 0 is unused; c is the current width's index (0 when RcW is not listed) and m the index
  // of the largest width that fits VidW.
  static const int Widths[13] = {0, 32, 64, 128, 160, 240, 320, 480, 640, 720, 800, 912, 1024};
  int c = 0, m = 1;
  for (int i = 1; i <= 12; i++) {
    if (Widths[i] == RcW) c = i;
    if (Widths[i] <= VidW) m = i;
  }
  c += direction >= 0 ? 1 : -1;
  // Stepping past either end wraps around. From an unlisted width, stepping up gives 32 and
  // stepping down gives the largest fitting width.
  if (c < 1) c = m;
  if (c > m) c = 1;
  int w = std::clamp(Widths[c], 32, 1024);
  // The height keeps the video's aspect: a width of 640 at 800x600 gives 480.
  int h = std::clamp(RoundInt(double(Widths[c]) / (double(VidW) / double(VidH))), 20, 768);
  SetRaycastSize(w, h);
}

void ResetVideoState() {
  // Graphics are freed before the renderer, since their textures belong to it.
  FreeGraphics();
  DestroyVideo();
  VidW = 800;
  VidH = 600;
  RcW = 640;
  RcH = 480;
  Fullscreen = false;
  CharW = 8;
  CharH = 8;
  LineH = 10;
  CharHalfH = 4;
  HudScalePct = 100;
  GraphicsFolders.clear();
  GraphicsFolderIndex = 0;
  LayoutScreen();
}
