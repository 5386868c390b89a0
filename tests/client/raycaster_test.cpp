#include "client/render/raycaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/client_main.h"
#include "client/config.h"
#include "client/render/draw.h"
#include "client/render/video.h"

namespace {

constexpr uint32_t Ceiling = 0x101010FF;
constexpr uint32_t Floor = 0x202020FF;
constexpr uint32_t WallA = 0xAA0000FF;
constexpr uint32_t WallADark = 0x330000FF;
constexpr uint32_t Jamb = 0x00AA00FF;
constexpr uint32_t JambDark = 0x003300FF;
constexpr uint32_t DecorColor = 0x0000AAFF;
constexpr uint32_t Key = 0xFF00FFFF;

void Solid(TRCImage& img, int w, int h, uint32_t color, uint32_t key = 0xFFFFFFFF) {
  img.W = int16_t(w);
  img.H = int16_t(h);
  img.HalfW = int16_t(w / 2);
  img.HalfH = int16_t(h / 2);
  img.Pixels.assign(size_t(w) * h, color);
  img.KeyColor = key;
  img.VShift = 0;
}

class RaycasterTest : public ::testing::Test {
 protected:
  std::unique_ptr<TRoom> room = std::make_unique<TRoom>();

  void SetUp() override {
    ResetWorld();
    ResetRaycaster();
    ViewSlot = 0;
    ClientTick = 0;
    CamH = 0.5f;
    MaxCorpses = 128;
    ResizeRaycastBuffers(640, 480);
    room->CeilingColor = TColor{0x10, 0x10, 0x10, 0xFF, Ceiling};
    room->FloorColor = TColor{0x20, 0x20, 0x20, 0xFF, Floor};
    for (char& c : room->Grid) c = ' ';
    Solid(WallTex[0], 64, 64, WallA);
    Solid(WallTexDark[0], 64, 64, WallADark);
    Solid(JambTex, 64, 64, Jamb);
    Solid(JambTexDark, 64, 64, JambDark);
    // A decoration picture with a keyed border column, standing on the floor.
    Solid(DecorTex[0], 64, 64, DecorColor, Key);
    for (int y = 0; y < 64; y++) DecorTex[0].Pixels[y] = Key;
  }

  void Put(int column, int row, char c) { room->Grid[GridIndex(column, row)] = c; }
  // A closed box of 'A' walls around columns and rows 1..n.
  void Box(int n) {
    for (int i = 0; i <= n + 1; i++) {
      Put(i, 0, 'A');
      Put(i, n + 1, 'A');
      Put(0, i, 'A');
      Put(n + 1, i, 'A');
    }
  }
  void Camera(float x, float y, float dirX, float dirY) {
    CamX = x;
    CamY = y;
    DirX = dirX;
    DirY = dirY;
  }
  uint32_t Pixel(int x, int y) const { return FrameBuf[size_t(y) * RcW + x]; }
};

TEST_F(RaycasterTest, WallStraightAheadFillsExpectedRows) {
  // Camera at x 5.5 facing +X; the wall cell in column 8 starts 2.5 ahead.
  for (int r = 1; r <= 64; r++) Put(8, r, 'A');
  Camera(5.5f, 10.5f, 1, 0);
  ComposeView(*room);
  const int c = RcW / 2;
  EXPECT_NEAR(ZBuf[c], 2.5f, 1e-3);
  // h = trunc(480 / 2.5) = 192; b = 240 + 96 = 336; t = 144.
  EXPECT_EQ(Pixel(c, 143), Ceiling);
  EXPECT_EQ(Pixel(c, 144), WallA);
  EXPECT_EQ(Pixel(c, 336), WallA);
  EXPECT_EQ(Pixel(c, 337), Floor);
  EXPECT_EQ(Pixel(c, 0), Ceiling);
  EXPECT_EQ(Pixel(c, 479), Floor);
  EXPECT_FLOAT_EQ(MaxWallDist, *std::max_element(ZBuf.begin(), ZBuf.end()));
  // The eye height moves the horizon of the wall, not its height.
  CamH = 0.7f;
  ComposeView(*room);
  EXPECT_EQ(Pixel(c, 240 + TruncInt(192 * 0.7f) - 192), WallA);
  EXPECT_EQ(Pixel(c, 240 + TruncInt(192 * 0.7f) - 193), Ceiling);
}

TEST_F(RaycasterTest, NearWallSkipsTheRowsAboveTheScreen) {
  for (int r = 1; r <= 64; r++) Put(8, r, 'A');
  // A two-colour texture: top half one colour, bottom half another.
  Solid(WallTex[0], 64, 64, WallA);
  for (int x = 0; x < 64; x++)
    for (int y = 32; y < 64; y++) WallTex[0].Pixels[size_t(x) * 64 + y] = 0x00FF00FF;
  Camera(7.5f, 10.5f, 1, 0);  // d = 0.5: h = 960, t = -480
  ComposeView(*room);
  const int c = RcW / 2;
  EXPECT_EQ(Pixel(c, 0), WallA);
  EXPECT_EQ(Pixel(c, 479), 0x00FF00FFu);  // texel row 240 * s / 8192 = 16 at the top
}

TEST_F(RaycasterTest, AxisParallelRayIsCastWithoutDividingByZero) {
  // 32 columns: the middle column's camera coordinate is exactly 0, so the
  // ray's x component is exactly 0 when facing +Y.
  ResizeRaycastBuffers(32, 20);
  for (int c = 1; c <= 64; c++) Put(c, 14, 'A');
  Camera(10.5f, 10.5f, 0, 1);
  ComposeView(*room);
  for (float z : ZBuf) EXPECT_TRUE(std::isfinite(z));
  EXPECT_NEAR(ZBuf[16], 3.5f, 1e-3);
  // Facing +X: the y component is exactly 0.
  Camera(10.5f, 10.5f, 1, 0);
  for (int r = 1; r <= 64; r++) Put(20, r, 'A');
  ComposeView(*room);
  EXPECT_NEAR(ZBuf[16], 9.5f, 1e-3);
}

TEST_F(RaycasterTest, YSideFacesUseTheDarkTwinAndJambsShowThroughDoors) {
  for (int c = 1; c <= 64; c++) Put(c, 14, 'A');
  Camera(10.5f, 10.5f, 0, 1);  // facing +Y: the wall's face is hit along y
  ComposeView(*room);
  EXPECT_EQ(Pixel(RcW / 2, 240), WallADark);
  // The same wall seen through a '#' opening right before it: the dark jamb.
  Put(10, 13, '#');
  ComposeView(*room);
  EXPECT_EQ(Pixel(RcW / 2, 240), JambDark);
  // Facing +X through a door: the light jamb; without the door the light wall.
  for (int r = 1; r <= 64; r++) Put(14, r, 'A');
  Camera(10.5f, 20.5f, 1, 0);
  ComposeView(*room);
  EXPECT_EQ(Pixel(RcW / 2, 240), WallA);
  Put(13, 20, '#');
  ComposeView(*room);
  EXPECT_EQ(Pixel(RcW / 2, 240), Jamb);
  // The camera standing in the door cell also sees jambs.
  Put(13, 20, ' ');
  Put(10, 20, '#');
  ComposeView(*room);
  EXPECT_EQ(Pixel(RcW / 2, 240), WallA);
}

TEST_F(RaycasterTest, OpenAreaShowsOnlyCeilingAndFloorUpToTheGridEdge) {
  Camera(32.5f, 32.5f, 1, 0);
  ComposeView(*room);
  const int c = RcW / 2;
  for (int y = 0; y <= RcH / 2; y++) ASSERT_EQ(Pixel(c, y), Ceiling) << y;
  for (int y = RcH / 2 + 1; y < RcH; y++) ASSERT_EQ(Pixel(c, y), Floor) << y;
  EXPECT_NEAR(ZBuf[c], 65 - 32.5f, 1e-3);  // the ray stops at column 65
  // A '?' cell ends the view the same way.
  Put(40, 32, '?');
  ComposeView(*room);
  EXPECT_NEAR(ZBuf[c], 40 - 32.5f, 1e-3);
  EXPECT_EQ(Pixel(c, 100), Ceiling);
  EXPECT_TRUE(Seen[GridIndex(32, 32)]);
  EXPECT_TRUE(Seen[GridIndex(39, 32)]);
}

TEST_F(RaycasterTest, CameraOutsideTheMapOrNotFiniteStillFinishes) {
  const float cases[][2] = {{NAN, 5}, {INFINITY, 5}, {-1e30f, 1e30f}, {200, -200}};
  for (auto& c : cases) {
    Camera(c[0], c[1], 1, 0);
    ComposeView(*room);
    for (float z : ZBuf) ASSERT_TRUE(std::isfinite(z) && z >= 0.01f) << z;
  }
  Camera(10, 10, NAN, NAN);
  ComposeView(*room);
  SUCCEED();
}

TEST_F(RaycasterTest, SpriteBehindAWallIsCulled) {
  Box(20);
  room->Decors.push_back({15.5f, 10.5f, 'a'});
  room->DecorCount = 1;
  Camera(10.5f, 10.5f, 1, 0);
  ComposeView(*room);
  ASSERT_EQ(SpriteList.size(), 1u);
  EXPECT_EQ(Pixel(RcW / 2, 250), DecorColor);  // rows 192..287 at depth 5
  // A wall column between camera and decoration: its cell is never seen.
  for (int r = 1; r <= 20; r++) Put(13, r, 'A');
  ComposeView(*room);
  EXPECT_TRUE(SpriteList.empty());
  EXPECT_EQ(Pixel(RcW / 2, 250), WallA);
}

TEST_F(RaycasterTest, SpriteAtTheCameraIsNotDrawn) {
  Box(20);
  room->Decors.push_back({10.5f, 10.5f, 'a'});
  room->DecorCount = 1;
  Camera(10.5f, 10.5f, 1, 0);
  ComposeView(*room);
  ASSERT_EQ(SpriteList.size(), 1u);
  EXPECT_EQ(SpriteList[0]->Dist, 0);
  for (int y = 0; y < RcH; y++) ASSERT_NE(Pixel(RcW / 2, y), DecorColor);
}

TEST_F(RaycasterTest, KeyColourTexelsStayTransparentAndMirrorFlipsColumns) {
  Box(20);
  Camera(10.5f, 10.5f, 1, 0);
  TPlayer& p = Players[3];
  p.State = psAlive;
  p.X = p.DrawX = p.PrevDrawX = 12.5f;
  p.Y = p.DrawY = p.PrevDrawY = 10.5f;
  // Frame 8 (view 2): picture column 0 is the key colour.
  Solid(SkinTex[0][8], 64, 64, DecorColor, Key);
  for (int y = 0; y < 64; y++) SkinTex[0][8].Pixels[y] = Key;
  auto drawnColumns = [&](int& first, int& last) {
    first = last = -1;
    for (int x = 0; x < RcW; x++)
      if (Pixel(x, 300) == DecorColor) {
        if (first < 0) first = x;
        last = x;
      }
  };
  int first = 0, last = 0, mFirst = 0, mLast = 0;
  p.Angle = 270;  // view 2
  ComposeView(*room);
  drawnColumns(first, last);
  ASSERT_GT(first, 0);
  EXPECT_EQ(Pixel(first - 1, 300), Floor);  // the keyed column shows what is behind
  p.Angle = 90;  // view 2 mirrored: the keyed column moves to the right edge
  ComposeView(*room);
  drawnColumns(mFirst, mLast);
  EXPECT_LT(mFirst, first);
  EXPECT_LT(mLast, last);
  EXPECT_NEAR(last - first, mLast - mFirst, 1);
}

TEST_F(RaycasterTest, PlayerDirectionsPickViewsAndMirroring) {
  struct Case {
    float diff;  // bearing - facing
    int view;
    bool mirror;
  };
  const Case cases[] = {{90, 2, false}, {-90, 2, true}, {180, 4, false}, {-180, 4, false},
                        {0, 0, false},  {45, 1, false}, {-45, 1, true}};
  for (const Case& c : cases) {
    int view = -1;
    bool mirror = false;
    PlayerView(PlayerDirection(100 + c.diff, 100), view, mirror);
    EXPECT_EQ(view, c.view) << c.diff;
    EXPECT_EQ(mirror, c.mirror) << c.diff;
  }
  // Non-finite facings are still a direction.
  EXPECT_GE(PlayerDirection(10, NAN), 0);
  EXPECT_LE(PlayerDirection(10, 1e30f), 7);
}

TEST_F(RaycasterTest, VisiblePlayerUsesItsSkinFrameForTheView) {
  Box(20);
  Camera(10.5f, 10.5f, 1, 0);
  TPlayer& p = Players[5];
  p.State = psAlive;
  p.Team = 2;
  p.X = p.DrawX = p.PrevDrawX = 14.5f;
  p.Y = p.DrawY = p.PrevDrawY = 10.5f;
  for (int f = 0; f < 30; f++) Solid(SkinTex[2][f], 64, 64, 0x000100FFu * uint32_t(f + 1));
  for (int v = 0; v < 5; v++) Solid(ElectroTex[v], 64, 64, 0xEE0000FF);
  // Bearing from the camera is 0; facing 270 gives bearing - facing = 90: view 2.
  p.Angle = 270;
  ComposeView(*room);
  ASSERT_EQ(SpriteList.size(), 1u);
  EXPECT_EQ(SpriteList[0]->Img, &SkinTex[2][8]);
  EXPECT_FALSE(SpriteList[0]->Mirror);
  p.Angle = 90;  // -90: view 2 mirrored
  ComposeView(*room);
  EXPECT_EQ(SpriteList[0]->Img, &SkinTex[2][8]);
  EXPECT_TRUE(SpriteList[0]->Mirror);
  p.Angle = 180;  // facing the camera: view 4
  ComposeView(*room);
  EXPECT_EQ(SpriteList[0]->Img, &SkinTex[2][16]);
  p.ShockTimer = 3;
  ComposeView(*room);
  EXPECT_EQ(SpriteList[0]->Img, &ElectroTex[4]);
  // The viewed player is never drawn.
  ViewSlot = 5;
  ComposeView(*room);
  EXPECT_TRUE(SpriteList.empty());
}

TEST_F(RaycasterTest, SpritesAreSortedFarFirst) {
  Box(30);
  Camera(5.5f, 10.5f, 1, 0);
  for (float x : {8.5f, 20.5f, 12.5f}) room->Decors.push_back({x, 10.5f, 'a'});
  room->DecorCount = 3;
  ComposeView(*room);
  ASSERT_EQ(SpriteList.size(), 3u);
  EXPECT_GT(SpriteList[0]->Dist, SpriteList[1]->Dist);
  EXPECT_GT(SpriteList[1]->Dist, SpriteList[2]->Dist);
}

TEST_F(RaycasterTest, EffectPlaysItsFourPicturesAndExpires) {
  Box(20);
  Camera(10.5f, 10.5f, 1, 0);
  SpawnEffect(2, 13.5f, 10.5f, 0, 1);
  std::vector<const TRCImage*> shown;
  for (int frame = 0; frame < 25; frame++) {
    ComposeView(*room);
    shown.push_back(SpriteList.empty() ? nullptr : SpriteList[0]->Img);
  }
  for (int f = 0; f < 4; f++) EXPECT_EQ(shown[f], &EffectTex[2][3]) << f;  // life 18..15
  EXPECT_EQ(shown[4], &EffectTex[2][2]);
  EXPECT_EQ(shown[18], &EffectTex[2][0]);  // life 0
  EXPECT_EQ(shown[19], nullptr);           // gone after 19 frames
  // Blood sinks.
  SpawnEffect(0, 13.5f, 10.5f, 0, 1);
  ComposeView(*room);
  EXPECT_FLOAT_EQ(SpriteList[0]->Z, -0.014f);
}

TEST_F(RaycasterTest, CorpseRingWrapsAtMaxCorpses) {
  MaxCorpses = 2;
  AddCorpse(0, 2.5f, 2.5f);
  AddCorpse(1, 3.5f, 2.5f);
  AddCorpse(2, 4.5f, 2.5f);
  AddCorpse(3, 5.5f, 2.5f);  // ring slots 1, 2, 0, 1: the fourth overwrites the first
  EXPECT_EQ(Corpses[1].Kind, 3);
  EXPECT_EQ(Corpses[2].Kind, 1);
  EXPECT_EQ(Corpses[0].Kind, 2);
  MaxCorpses = -1;
  AddCorpse(0, 6.5f, 2.5f);
  EXPECT_EQ(Corpses[2].Kind, 1);  // nothing recorded
  ClearEffects();
  EXPECT_EQ(Corpses[0].Life, 0);
}

TEST_F(RaycasterTest, SpriteListHoldsAtMost512Entries) {
  Box(40);
  Camera(2.5f, 20.5f, 1, 0);
  for (int i = 0; i < 600; i++) room->Decors.push_back({10.5f + (i % 20), 20.5f, 'a'});
  room->DecorCount = 600;
  ComposeView(*room);
  EXPECT_EQ(SpriteList.size(), size_t(MaxFrameSprites));
}

}  // namespace

namespace {

TEST(MapOverlay, DrawsWallCellsInGreyAndTheViewDirectionInRed) {
  ResetWorld();
  SetupPalette();
  TRoom& room = ClientRoom();
  for (char& c : room.Grid) c = ' ';
  room.Grid[GridIndex(2, 3)] = 'B';
  room.Grid[GridIndex(4, 3)] = '?';
  room.Grid[GridIndex(6, 3)] = '#';
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 640, 32, SDL_PIXELFORMAT_RGBA8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* saved = Renderer;
  Renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(Renderer, nullptr);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SetCamera(10.5f, 10.5f, 0);
  DrawMapOverlay();
  SDL_RenderPresent(Renderer);
  auto pixel = [&](int x, int y) {
    return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
  };
  const uint32_t grey = SDL_MapRGBA(surface->format, 128, 128, 128, 255);
  const uint32_t black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
  EXPECT_EQ(pixel(18, 27), grey);
  EXPECT_EQ(pixel(26, 35), grey);
  EXPECT_EQ(pixel(36 + 4, 27 + 4), grey);   // the void cell
  EXPECT_EQ(pixel(27, 27), black);          // the cell between them is open
  EXPECT_EQ(pixel(54 + 4, 27 + 4), black);  // '#' is passable
  EXPECT_EQ(pixel(94 + 4, 94), SDL_MapRGBA(surface->format, ColRed.R, ColRed.G, ColRed.B, 255));
  SDL_DestroyRenderer(Renderer);
  Renderer = saved;
  SDL_FreeSurface(surface);
}

}  // namespace
