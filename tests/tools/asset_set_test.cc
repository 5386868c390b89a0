// Checks the generated pictures, font and sounds in the run folder against the
// client's load list: every file present, decodable by the libraries the
// client uses, sensibly sized, sprites anchored by their top-left pixel, and
// the generator's output identical from one run to the next.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/asset_gen.h"
#include "tools/asset_list.h"
#include "tools/file_encoders.h"

namespace {

std::string RunDir() {
  return CORVANE_RUN_DIR;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct TDecoded {
  int W = 0, H = 0;
  uint8_t R = 0, G = 0, B = 0;  // top-left pixel
};

bool DecodePicture(const std::string& path, TDecoded& out) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return false;
  out.W = rgba->w;
  out.H = rgba->h;
  const uint8_t* px = static_cast<const uint8_t*>(rgba->pixels);
  out.R = px[0], out.G = px[1], out.B = px[2];
  SDL_FreeSurface(rgba);
  return true;
}

class AssetSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
  static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_F(AssetSet, EveryPictureDecodesWithSensibleSizeAndAnchoring) {
  for (const auto& a : AssetPictureList()) {
    SCOPED_TRACE(a.Name);
    TDecoded d;
    ASSERT_TRUE(DecodePicture(RunDir() + "/graphic/" + a.Name + ".png", d)) << IMG_GetError();
    if (a.Kind == akRaycast) {
      EXPECT_GE(d.W, 8);
      EXPECT_LE(d.W, 512);
      EXPECT_GE(d.H, 8);
      EXPECT_LE(d.H, 512);
    }
    bool magenta = d.R == 255 && d.G == 0 && d.B == 255;
    bool black = d.R == 0 && d.G == 0 && d.B == 0;
    switch (a.Anchor) {
      case aaCeiling:
        EXPECT_TRUE(magenta);
        break;
      case aaCentre:
        EXPECT_TRUE(black);
        break;
      case aaFloor:
        EXPECT_FALSE(magenta || black);
        break;
      case aaNone:
        break;
    }
  }
}

TEST_F(AssetSet, PicturesHaveTheSizesTheClientCutsThemBy) {
  struct TCase {
    const char* Name;
    int W, H;
  };
  const TCase cases[] = {{"font", 2048, 8},       {"hudnf", 96, 16},   {"hudpanel", 320, 32},
                         {"wA", 64, 64},          {"wdt", 64, 64},     {"w_", 64, 64},
                         {"editor_ico0", 32, 32}, {"skin_0_0", 64, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDecoded d;
    ASSERT_TRUE(DecodePicture(RunDir() + "/graphic/" + c.Name + ".png", d));
    EXPECT_EQ(d.W, c.W);
    EXPECT_EQ(d.H, c.H);
  }
  // Every wall texture is 64 texels, one wall height.
  for (char l = 'A'; l <= 'Z'; l++) {
    TDecoded d;
    ASSERT_TRUE(DecodePicture(RunDir() + "/graphic/w" + std::string(1, l) + ".png", d));
    EXPECT_EQ(d.H, 64) << l;
  }
}

TEST_F(AssetSet, FontGlyphsAreDrawnForTextAndBlankForControlCodes) {
  SDL_Surface* s = IMG_Load((RunDir() + "/graphic/font.png").c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* f = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(f, nullptr);
  auto lit = [f](int code) {
    int count = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        const uint8_t* p =
            static_cast<const uint8_t*>(f->pixels) + y * f->pitch + (code * 8 + x) * 4;
        count += p[0] > 128;
      }
    return count;
  };
  EXPECT_EQ(lit(0), 0);
  EXPECT_EQ(lit(' '), 0);
  for (int c : {int('A'), int('z'), int('0'), int('9'), int('?'), 192, 223, 224, 255})
    EXPECT_GT(lit(c), 4) << c;
  SDL_FreeSurface(f);
}

TEST_F(AssetSet, EverySampleLoadsAsShortMonoPcmThatNeverClips) {
  auto names = AssetSoundList();
  ASSERT_EQ(names.size(), 30u);
  for (const auto& n : names) {
    SCOPED_TRACE(n);
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV((RunDir() + "/sounds/" + n + ".wav").c_str(), &spec, &buf, &len), nullptr)
        << SDL_GetError();
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    EXPECT_EQ(spec.channels, 1);
    double seconds = double(len) / 2 / spec.freq;
    EXPECT_GT(seconds, 0.03);
    EXPECT_LT(seconds, 2.0);
    int peak = 0;
    for (Uint32 i = 0; i + 1 < len; i += 2) {
      int v = int16_t(buf[i] | (buf[i + 1] << 8));
      peak = std::max(peak, v < 0 ? -v : v);
    }
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 32000);
    SDL_FreeWAV(buf);
  }
}

TEST_F(AssetSet, SamplesAreDistinct) {
  auto sounds = MakeAllSounds();
  for (size_t i = 0; i < sounds.size(); i++)
    for (size_t j = i + 1; j < sounds.size(); j++)
      EXPECT_NE(sounds[i].Samples, sounds[j].Samples) << sounds[i].Name << " " << sounds[j].Name;
}

// The files in the run folder were written by the generator program at build
// time; making the set again here must give the very same bytes.
TEST_F(AssetSet, GeneratorOutputIsByteIdenticalAcrossRuns) {
  for (const auto& np : MakeAllPictures()) {
    SCOPED_TRACE(np.Name);
    EXPECT_EQ(EncodePng(np.Pic), ReadBytes(RunDir() + "/graphic/" + np.Name + ".png"));
  }
  for (const auto& ns : MakeAllSounds()) {
    SCOPED_TRACE(ns.Name);
    EXPECT_EQ(EncodeWav(ns.Samples, kSoundRate),
              ReadBytes(RunDir() + "/sounds/" + ns.Name + ".wav"));
  }
}

int ChannelStep(TRgb a, TRgb b) {
  return std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
         std::abs(BlueOf(a) - BlueOf(b));
}

// Mean colour step across the boundary between column x and x + 1 (wrapping),
// or between row y and y + 1 when rows is set.
double BoundaryStep(const TPicture& p, int at, bool rows) {
  double sum = 0;
  int n = rows ? p.W : p.H;
  for (int i = 0; i < n; i++)
    sum += rows ? ChannelStep(GetPx(p, i, at), GetPx(p, i, at + 1))
                : ChannelStep(GetPx(p, at, i), GetPx(p, at + 1, i));
  return sum / n;
}

// A seam shows when the step from the last column to the first is harsher
// than any step between neighbouring columns inside the texture.
TEST(AssetArt, WallTexturesTileWithoutSeams) {
  for (const auto& np : MakeAllPictures()) {
    if (np.Name.size() != 2 || np.Name[0] != 'w' || np.Name[1] < 'A' || np.Name[1] > 'Z') continue;
    SCOPED_TRACE(np.Name);
    for (bool rows : {false, true}) {
      double inside = 0;
      for (int i = 0; i < 63; i++) inside = std::max(inside, BoundaryStep(np.Pic, i, rows));
      EXPECT_LE(BoundaryStep(np.Pic, 63, rows), inside * 1.05 + 1.0) << (rows ? "rows" : "columns");
    }
  }
}

// The HUD digits are drawn without blending, so their background must be the
// colour of the panel's number windows, or each digit would show a box.
TEST(AssetArt, HudDigitBackgroundMatchesThePanelWindows) {
  TPicture digits, panel;
  for (const auto& np : MakeAllPictures()) {
    if (np.Name == "hudnf") digits = np.Pic;
    if (np.Name == "hudpanel") panel = np.Pic;
  }
  ASSERT_EQ(digits.W, 96);
  ASSERT_EQ(panel.W, 320);
  for (int rightX : {40, 80, 128, 213})
    for (int x = rightX - 31; x < rightX; x += 5)
      for (int y : {14, 20, 29})
        EXPECT_EQ(GetPx(panel, x, y), GetPx(digits, 0, 0)) << x << "," << y;
}

TEST(AssetEncoders, ChecksumsMatchKnownValues) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc32(text, sizeof text), 0xCBF43926u);
  const uint8_t wiki[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
  EXPECT_EQ(Adler32(wiki, sizeof wiki), 0x11E60398u);
}

TEST(AssetEncoders, PngLargerThanOneStoredBlockRoundTrips) {
  // 200x120 RGB rows need more than one 65535-byte stored block.
  TPicture p = NewPicture(200, 120, 0);
  for (int y = 0; y < p.H; y++)
    for (int x = 0; x < p.W; x++) PutPx(p, x, y, Rgb(x, y, (x * y) & 255));
  std::string path = RunDir() + "/asset_roundtrip_test.png";
  ASSERT_TRUE(WriteFileBytes(path, EncodePng(p)));
  SDL_Surface* s = IMG_Load(path.c_str());
  std::remove(path.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  SDL_Surface* f = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(f, nullptr);
  for (int y : {0, 57, 119})
    for (int x : {0, 101, 199}) {
      const uint8_t* px = static_cast<const uint8_t*>(f->pixels) + y * f->pitch + x * 4;
      EXPECT_EQ(px[0], x);
      EXPECT_EQ(px[1], y);
      EXPECT_EQ(px[2], (x * y) & 255);
    }
  SDL_FreeSurface(f);
}

TEST(AssetEncoders, WavSamplesAreClampedAndNonFiniteBecomesSilence) {
  TBytes w = EncodeWav({2.0f, -2.0f, std::nanf(""), 0.5f}, 22050);
  ASSERT_EQ(w.size(), 44u + 8u);
  auto sample = [&w](int i) { return int16_t(w[44 + 2 * i] | (w[45 + 2 * i] << 8)); };
  EXPECT_EQ(sample(0), 32767);
  EXPECT_EQ(sample(1), -32767);
  EXPECT_EQ(sample(2), 0);
  EXPECT_EQ(sample(3), 16384);
}

}  // namespace
