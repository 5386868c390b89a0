// Pictures, the palette, text layout and the HUD digits, drawn into a memory
// surface through SDL's software renderer (no window needed).
#include "client/render/draw.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/client_hooks.h"
#include "client/render/video.h"
#include "client/screenshot.h"
#include "file_text.h"
#include "temp_dir.h"

namespace {

// Builds a 32-bit RGBA32 surface of w by h filled with one opaque colour; the caller owns it, and
// SavePicture frees it.
SDL_Surface* MakeSurface(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  return s;
}

// Creates the parent folder first, so paths like graphic/x.png work in the fresh temporary working
// folder; writes PNG unless bmp is set, then frees the surface, so callers must not touch it
// afterwards.
void SavePicture(const std::string& path, SDL_Surface* s, bool bmp = false) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (bmp)
    SDL_SaveBMP(s, path.c_str());
  else
    IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

// A picture of one colour with a different top-left pixel.
void SaveKeyed(const std::string& path, int w, int h, uint8_t kr, uint8_t kg, uint8_t kb) {
  // The body is 10,20,30 and only pixel 0,0 takes the given colour, which the sprite loader reads
  // as the key colour.
  SDL_Surface* s = MakeSurface(w, h, 10, 20, 30);
  SDL_Rect one{0, 0, 1, 1};
  SDL_FillRect(s, &one, SDL_MapRGBA(s->format, kr, kg, kb, 255));
  SavePicture(path, s);
}

class DrawTest : public ::testing::Test {
 protected:
  // The renderer draws into the 800x600 memory surface target_, so PixelAt can read back what the
  // drawing functions did; Renderer is the global the draw code uses, and the palette must be set
  // before any test reads a colour.
  void SetUp() override {
    ResetClientHooks();
    ResetVideoState();
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGBA32);
    Renderer = SDL_CreateSoftwareRenderer(target_);
    SetupPalette();
  }
  // Graphics are freed first, while the renderer that made their textures still exists; the
  // renderer is destroyed before the surface it draws into.
  void TearDown() override {
    FreeGraphics();
    SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
    SDL_FreeSurface(target_);
    ResetVideoState();
  }
  // Flushes batched drawing so it reaches the surface, then reads the pixel at row y (pitch bytes
  // per row) and column x (4 bytes each); RGBA32 keeps R,G,B in bytes 0..2, and alpha is forced to
  // 255 to match the opaque palette values.
  uint32_t PixelAt(int x, int y) {
    SDL_RenderFlush(Renderer);
    const uint8_t* p = static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch + x * 4;
    return PackColor(p[0], p[1], p[2], 255);
  }
  // Fills a TImg by hand, with its surface, texture, size 8 and half size 4, so HUD and font tests
  // can swap pictures without files.
  TImg SolidImg(uint8_t r, uint8_t g, uint8_t b) {
    TImg img;
    img.Surf = MakeSurface(8, 8, r, g, b);
    img.Tex = SDL_CreateTextureFromSurface(Renderer, img.Surf);
    img.W = img.H = 8;
    img.HalfW = img.HalfH = 4;
    return img;
  }
  TempWorkDir dir_;
  SDL_Surface* target_ = nullptr;
};

// Pixel packs R,G,B,A with R in the top byte: orange 255,150,20 gives 0xFF9614FF. LogColor maps 8
// to cyan and 7 to grey, and 42 falls back to white.
TEST_F(DrawTest, PaletteIsPacked) {
  EXPECT_EQ(ColOrange.Pixel, 0xFF9614FFu);
  EXPECT_EQ(ColShade.A, 128);
  EXPECT_EQ(ColPanel.Pixel, 0x000000C6u);
  EXPECT_EQ(TeamColors[1].Pixel, ColPaleGreen.Pixel);
  EXPECT_EQ(LogColor(8).Pixel, ColCyan.Pixel);
  EXPECT_EQ(LogColor(7).Pixel, ColGrey.Pixel);
  EXPECT_EQ(LogColor(42).Pixel, ColWhite.Pixel);
}

// With CharW 8, three characters are 24 wide: right alignment starts at 100-24=76 and centring at
// 100-12=88. TextAdvance rounds half to even, and DrawText returns the pen x after the last glyph:
// 76+24=100, or the start x for empty text.
TEST_F(DrawTest, TextAlignmentAndAdvance) {
  CharW = 8;
  EXPECT_EQ(TextStartX(100, 3, 1.0f, alRight), 76);
  EXPECT_EQ(TextStartX(100, 3, 1.0f, alCenter), 88);
  EXPECT_EQ(TextStartX(100, 3, 1.0f, alLeft), 100);
  EXPECT_EQ(TextAdvance(1.5f), 12);
  EXPECT_EQ(TextAdvance(1.25f), 10);
  EXPECT_EQ(TextAdvance(1.0625f), 8);                    // 8.5 rounds to even
  EXPECT_EQ(TextAdvance(1.1875f), 10);                   // 9.5 rounds to even
  EXPECT_EQ(TextStartX(100, 3, 1.0625f, alCenter), 87);  // round(25.5) = 26, halved
  EXPECT_EQ(TextStartX(100, 1, -1.0f, alCenter), 104);   // halved toward zero
  EXPECT_EQ(DrawText(100, 0, "abc", 1.0f, alRight, nullptr, nullptr), 100);
  EXPECT_EQ(DrawText(5, 0, "", 1.0f, alLeft, nullptr, nullptr), 5);
}

// The box colour fills a CharW by CharH cell per character, spaces included: two spaces at x 10
// cover x 10..25 and y 10..17, so x 26 stays black.
TEST_F(DrawTest, BoxColourFillsUnderSpaces) {
  CharW = 8;
  CharH = 8;
  ClearScreen(ColBlack);
  DrawText(10, 10, "  ", 1.0f, alLeft, nullptr, &ColRed);
  EXPECT_EQ(PixelAt(12, 12), ColRed.Pixel);
  EXPECT_EQ(PixelAt(25, 17), ColRed.Pixel);
  EXPECT_EQ(PixelAt(26, 12), ColBlack.Pixel);
}

// Every digit slot is filled, and slots 5 and 11 are freed before they are replaced. At scale 2
// each 8-pixel digit is 16 wide, right-aligned at x 100: '5' covers 84..99, the minus glyph covers
// 68..83, and x 67 and x 100 stay black.
TEST_F(DrawTest, HudNumberRightAlignedWithMinusGlyph) {
  for (TImg& d : HudDigit) d = SolidImg(0, 0, 255);
  FreeImg(HudDigit[5]);
  FreeImg(HudDigit[11]);
  HudDigit[5] = SolidImg(0, 255, 0);
  HudDigit[11] = SolidImg(255, 0, 0);
  ClearScreen(ColBlack);
  DrawHudNumber(100, 0, "-5", 2.0f, 2.0f);
  EXPECT_EQ(PixelAt(84, 1), PackColor(0, 255, 0, 255));
  EXPECT_EQ(PixelAt(99, 15), PackColor(0, 255, 0, 255));
  EXPECT_EQ(PixelAt(68, 1), PackColor(255, 0, 0, 255));
  EXPECT_EQ(PixelAt(67, 1), ColBlack.Pixel);
  EXPECT_EQ(PixelAt(100, 1), ColBlack.Pixel);
}

// Only the circle's outline is drawn, so the centre stays black. The frame's corners are
// inclusive: 200,210 lies on its left edge and 210,220 is its far corner, while 205,210 inside
// stays black.
TEST_F(DrawTest, CircleAndFrame) {
  ClearScreen(ColBlack);
  DrawCircle(100, 100, 5, ColWhite);
  EXPECT_EQ(PixelAt(104, 100), ColWhite.Pixel);
  EXPECT_EQ(PixelAt(100, 96), ColWhite.Pixel);
  EXPECT_EQ(PixelAt(100, 100), ColBlack.Pixel);
  DrawFrame(200, 200, 210, 220, ColCyan);
  EXPECT_EQ(PixelAt(200, 210), ColCyan.Pixel);
  EXPECT_EQ(PixelAt(210, 220), ColCyan.Pixel);
  EXPECT_EQ(PixelAt(205, 210), ColBlack.Pixel);
}

// A 600-wide picture is cropped to 512 columns but keeps its 300 rows. Pixels are stored column by
// column, so Texel(x,y) equals Column(x)[y]. The dark copy scales each channel to 30%: 200,100,50
// becomes 60,30,15. Without keying the key is 0xFFFFFFFF and VShift is 0.
TEST_F(DrawTest, RaycastPicturesAreCroppedAndStoredColumnMajorAtTheirSize) {
  SDL_Surface* s = MakeSurface(600, 300, 200, 100, 50);
  SDL_Rect mark{3, 7, 1, 1};
  SDL_FillRect(s, &mark, SDL_MapRGBA(s->format, 1, 2, 3, 255));
  SavePicture("graphic/wA.png", s);
  TRCImage img, dark;
  LoadRCImage("wA", img, &dark, false);
  EXPECT_EQ(img.W, 512);
  EXPECT_EQ(img.H, 300);
  EXPECT_EQ(img.HalfH, 150);
  EXPECT_EQ(img.Pixels.size(), 512u * 300u);  // not 512 x 512
  EXPECT_EQ(img.Texel(3, 7), PackColor(1, 2, 3, 255));
  EXPECT_EQ(img.Column(3)[7], PackColor(1, 2, 3, 255));
  EXPECT_EQ(img.Texel(0, 0), PackColor(200, 100, 50, 255));
  EXPECT_EQ(dark.Texel(0, 0), PackColor(60, 30, 15, 255));
  EXPECT_EQ(dark.W, 512);
  EXPECT_EQ(img.KeyColor, 0xFFFFFFFFu);
  EXPECT_EQ(img.VShift, 0.0f);
}

// When keyed, the top-left colour sets the vertical anchor: magenta gives 0.5, black 0.25 and the
// green one 0. Magenta also becomes the key colour.
TEST_F(DrawTest, TopLeftColourAnchorsSprites) {
  SaveKeyed("graphic/ceiling.png", 16, 32, 255, 0, 255);
  SaveKeyed("graphic/middle.png", 16, 32, 0, 0, 0);
  SaveKeyed("graphic/floor.png", 16, 32, 0, 90, 0);
  TRCImage a, b, c;
  LoadRCImage("ceiling", a, nullptr, true);
  LoadRCImage("middle", b, nullptr, true);
  LoadRCImage("floor", c, nullptr, true);
  EXPECT_FLOAT_EQ(a.VShift, 0.5f);
  EXPECT_FLOAT_EQ(b.VShift, 0.25f);
  EXPECT_FLOAT_EQ(c.VShift, 0.0f);
  EXPECT_EQ(a.KeyColor, ColMagenta.Pixel);
  EXPECT_NE(a.Tex, nullptr);
}

// out.txt is removed after LoadGraphics, so it holds only this test's missing screen picture. A
// missing sprite becomes a 1x1 picture whose texel and key are 0. A missing screen picture shares
// BlankImg's texture, and FreeImg leaves that texture in place.
TEST_F(DrawTest, MissingPicturesAreBlankAndOnlyScreenPicturesAreLogged) {
  LoadGraphics(false);
  std::filesystem::remove("out.txt");
  ASSERT_NE(BlankImg.Tex, nullptr);
  TRCImage item;
  LoadRCImage("it5", item, nullptr, true);
  EXPECT_EQ(item.W, 1);
  EXPECT_EQ(item.H, 1);
  EXPECT_EQ(item.Texel(0, 0), 0u);
  EXPECT_EQ(item.KeyColor, 0u);
  TImg icon;
  LoadImg(icon, "hud_w3", true, true, false);
  EXPECT_EQ(icon.W, 1);
  EXPECT_EQ(icon.Tex, BlankImg.Tex);
  EXPECT_EQ(ReadFile("out.txt"), "hud_w3\n");
  FreeImg(icon);  // never frees the blank picture
  EXPECT_EQ(icon.Tex, BlankImg.Tex);
}

// Within one folder PNG wins over BMP. With index 1 the chosen folder "extra" is searched before
// "graphic", and a picture it lacks comes from "graphic". A list holding only the empty name still
// finds graphic/both.png.
TEST_F(DrawTest, FolderSearchOrder) {
  SavePicture("graphic/both.png", MakeSurface(4, 4, 0, 255, 0));
  SavePicture("graphic/both.bmp", MakeSurface(4, 4, 255, 0, 0), true);
  SavePicture("graphic/mainonly.png", MakeSurface(4, 4, 0, 0, 255));
  SavePicture("extra/both.png", MakeSurface(4, 4, 9, 9, 9));
  TRCImage img;
  GraphicsFolders = {"graphic", "extra"};
  GraphicsFolderIndex = 0;
  LoadRCImage("both", img, nullptr, false);
  EXPECT_EQ(img.Texel(0, 0), PackColor(0, 255, 0, 255));  // PNG before BMP
  GraphicsFolderIndex = 1;
  LoadRCImage("both", img, nullptr, false);
  EXPECT_EQ(img.Texel(0, 0), PackColor(9, 9, 9, 255));  // the additional folder first
  LoadRCImage("mainonly", img, nullptr, false);
  EXPECT_EQ(img.Texel(0, 0), PackColor(0, 0, 255, 255));
  GraphicsFolders = {""};
  GraphicsFolderIndex = 0;
  LoadRCImage("both", img, nullptr, false);
  EXPECT_EQ(img.Texel(0, 0), PackColor(0, 255, 0, 255));
}

// A 2048x8 strip is 256 glyphs of 8 pixels each. 'A' sits at x 520, with a lit block at glyph x
// 2..4, y 1..5, so drawing it at 40,40 lights 43,42 in the text colour. The glyph's black
// background is keyed out. LineChars is 800/8=100.
TEST_F(DrawTest, FontIsCutIntoSquareGlyphs) {
  SDL_Surface* font = MakeSurface(2048, 8, 0, 0, 0);
  SDL_Rect a{'A' * 8 + 2, 1, 3, 5};
  SDL_FillRect(font, &a, SDL_MapRGBA(font->format, 255, 255, 255, 255));
  SavePicture("graphic/font.png", font);
  LoadGraphics(false);
  EXPECT_EQ(CharW, 8);
  EXPECT_EQ(CharH, 8);
  EXPECT_EQ(LineH, 10);
  EXPECT_EQ(FontGlyph['A'].W, 8);
  EXPECT_EQ(LineChars, 100);
  ClearScreen(ColBlack);
  DrawText(40, 40, "A", 1.0f, alLeft, &ColYellow, nullptr);
  EXPECT_EQ(PixelAt(43, 42), ColYellow.Pixel);
  EXPECT_EQ(PixelAt(40, 40), ColBlack.Pixel);  // the key colour stays transparent
}

// Without a font file the glyphs are still 8x8, and four H's light more than 8 pixels in their
// 32x8 area.
TEST_F(DrawTest, MissingFontStillDrawsReadableGlyphs) {
  LoadGraphics(false);
  EXPECT_EQ(CharW, 8);
  EXPECT_EQ(CharH, 8);
  ClearScreen(ColBlack);
  DrawText(0, 0, "HHHH", 1.0f, alLeft, &ColWhite, nullptr);
  int lit = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 32; x++) lit += PixelAt(x, y) == ColWhite.Pixel;
  EXPECT_GT(lit, 8);
}

// A reload keeps each TImg at the same address and updates its size in place. A picture deleted
// before the reload becomes 1x1 with a null texture.
TEST_F(DrawTest, ReloadReplacesEveryPictureInPlace) {
  SavePicture("graphic/hud_w1.png", MakeSurface(16, 8, 1, 2, 3));
  SavePicture("graphic/wB.png", MakeSurface(64, 64, 9, 8, 7));
  LoadGraphics(false);
  const TImg* icon = &HudWeaponIcon[0];
  EXPECT_EQ(icon->W, 16);
  SavePicture("graphic/hud_w1.png", MakeSurface(32, 8, 1, 2, 3));
  std::filesystem::remove("graphic/wB.png");
  LoadGraphics(true);
  EXPECT_EQ(&HudWeaponIcon[0], icon);
  EXPECT_EQ(icon->W, 32);
  EXPECT_EQ(WallTex[1].W, 1);  // gone on the reload: blank, old texture destroyed
  EXPECT_EQ(WallTex[1].Tex, nullptr);
  EXPECT_NE(FontGlyph['a'].Tex, nullptr);
}

// "Say: short" is 10 characters, so the cursor lands at x 80. A line wider than LineChars is drawn
// right-aligned, putting the cursor at the window's right edge.
TEST_F(DrawTest, LongChatLineIsRightAlignedSoItsEndStaysVisible) {
  VidW = 800;
  VidH = 600;
  LayoutScreen();
  for (TImg& g : FontGlyph) g = SolidImg(0, 255, 0);
  FreeImg(FontGlyph['|']);
  FontGlyph['|'] = SolidImg(255, 0, 0);  // the cursor
  BlinkOn = true;
  const uint32_t red = PackColor(255, 0, 0, 255);
  int y = HudTop - CharH;
  ClearScreen(ColBlack);
  DrawChatInput("short");
  EXPECT_EQ(PixelAt(10 * 8 + 1, y + 1), red);  // "Say: short" then the cursor
  ClearScreen(ColBlack);
  DrawChatInput(std::string(LineChars + 10, 'x'));
  EXPECT_EQ(PixelAt(VidW - 4, y + 1), red);
}

// Each weapon's fire animation lasts FireFrames frames; FireShow is that count minus 15, clamped
// at 0.
TEST_F(DrawTest, FireTablesFromRefireTimes) {
  LoadGraphics(false);
  const int16_t frames[8] = {20, 20, 3, 2, 50, 2, 50, 20};
  for (int w = 0; w < 8; w++) {
    EXPECT_EQ(FireFrames[w], frames[w]) << w;
    EXPECT_EQ(FireShow[w], std::max(0, frames[w] - 15)) << w;
  }
}

// RcW steps through a list of widths no wider than the window: 640, 720 (RcH 540 keeps 800:600),
// 800, then wraps to 32. Stepping back from 32 gives 800, and an unlisted width stepping back also
// gives 800.
TEST_F(DrawTest, RaycastResolutionCyclesWithinTheWindow) {
  VidW = 800;
  VidH = 600;
  RcW = 640;
  CycleRaycastResolution(1);
  EXPECT_EQ(RcW, 720);
  EXPECT_EQ(RcH, 540);
  CycleRaycastResolution(1);
  EXPECT_EQ(RcW, 800);
  CycleRaycastResolution(1);
  EXPECT_EQ(RcW, 32);
  CycleRaycastResolution(-1);
  EXPECT_EQ(RcW, 800);
  RcW = 100;  // not in the list
  CycleRaycastResolution(-1);
  EXPECT_EQ(RcW, 800);
}

// The index wraps both ways, and a single folder stays at 0.
TEST_F(DrawTest, GraphicsFolderCycling) {
  GraphicsFolders = {"a"};
  GraphicsFolderIndex = 0;
  CycleGraphicsFolder(1);
  EXPECT_EQ(GraphicsFolderIndex, 0);
  GraphicsFolders = {"a", "b", "c"};
  CycleGraphicsFolder(-1);
  EXPECT_EQ(GraphicsFolderIndex, 2);
  CycleGraphicsFolder(1);
  EXPECT_EQ(GraphicsFolderIndex, 0);
}

// The 800x600 layout is fitted inside the window: 1000x600 is limited by its height, 640x400 gives
// 400*4/3=533 wide, and a 0x0 window gives 0x0.
TEST_F(DrawTest, LetterboxedViewport) {
  VidW = 800;
  VidH = 600;
  LayoutScreen();
  struct Case {
    int16_t w, h, vw, vh;
  } cases[] = {{1000, 600, 800, 600},
               {800, 1000, 800, 599},
               {1600, 1200, 1600, 1200},
               {640, 400, 533, 400},
               {0, 0, 0, 0}};
  for (const Case& c : cases) {
    UpdateViewport(c.w, c.h);
    EXPECT_EQ(ViewportW, c.vw) << c.w << "x" << c.h;
    EXPECT_EQ(ViewportH, c.vh) << c.w << "x" << c.h;
  }
}

// The name is KRVScrs_, the stamp, an underscore and the map name, then .png; the map part is
// dropped when empty, and slashes, ".." and newlines never reach it.
TEST_F(DrawTest, ScreenshotNamesKeepOnlyASafeBaseName) {
  EXPECT_EQ(ScreenshotFileName("2026-01-02_03-04-05-006", "dm1"),
            "KRVScrs_2026-01-02_03-04-05-006_dm1.png");
  EXPECT_EQ(ScreenshotFileName("S", ""), "KRVScrs_S.png");
  std::string evil = ScreenshotFileName("S", "../../etc/x\n");
  EXPECT_EQ(evil.find('/'), std::string::npos);
  EXPECT_EQ(evil.find(".."), std::string::npos);
  EXPECT_EQ(evil.find('\n'), std::string::npos);
}

// At 100% on 800x600 the HUD scale is 2.5, the panel 80 high, and its top 600-80=520. At 50% the
// 400-wide panel is centred at x 200. Aspect100 is 800*100/600, truncated to 133.
TEST_F(DrawTest, HudLayoutFollowsTheScale) {
  VidW = 800;
  VidH = 600;
  HudScalePct = 100;
  LayoutScreen();
  EXPECT_FLOAT_EQ(HudScale, 2.5f);
  EXPECT_EQ(HudPanelH, 80);
  EXPECT_EQ(HudTop, 520);
  HudScalePct = 50;
  LayoutScreen();
  EXPECT_EQ(HudPanelW, 400);
  EXPECT_EQ(HudPanelX, 200);
  EXPECT_EQ(Aspect100, 133);
}

}  // namespace
