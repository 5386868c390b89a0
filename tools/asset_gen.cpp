/*
 * Builds every picture and sample of the asset set in memory, writes them as PNG and WAV files
 * under a run folder, and lays pictures out on a contact sheet. MakeAllPictures and MakeAllSounds
 * are the only sources; WriteAssetSet encodes their output, and MakeContactSheet takes any list of
 * named pictures. GroupOf and FoldWide serve only the sheet layout. The sheet is built in two
 * passes, because its height is known only after every cell has been placed.
 */
#include "tools/asset_gen.h"

#include <algorithm>

#include "tools/figure_art.h"
#include "tools/file_encoders.h"
#include "tools/font_art.h"
#include "tools/hud_art.h"
#include "tools/sound_synth.h"
#include "tools/sprite_art.h"
#include "tools/wall_art.h"

// The order of the pushes sets the order in which files are written and in which pictures appear
// on the full contact sheet.
std::vector<TNamedPicture> MakeAllPictures() {
  std::vector<TNamedPicture> all;
  all.push_back({"hudnf", MakeHudDigits()});
  all.push_back({"font", MakeFontPicture()});
  for (auto& w : MakeWallPictures()) all.push_back(std::move(w));
  for (auto& d : MakeDecorPictures()) all.push_back(std::move(d));
  for (auto& i : MakeItemPictures()) all.push_back(std::move(i));
  for (auto& e : MakeEffectPictures()) all.push_back(std::move(e));
  for (auto& e : MakeElectroPictures()) all.push_back(std::move(e));
  for (int team = 0; team < 4; team++)
    for (auto& s : MakeSkinPictures(team)) all.push_back(std::move(s));
  for (auto& h : MakeHudPictures()) all.push_back(std::move(h));
  return all;
}

std::vector<TNamedSound> MakeAllSounds() {
  return MakeSoundSamples();
}

// Pictures are laid out left to right; a name that starts a new group
// (its prefix changes) starts a new row so the sheet reads by group.
static std::string GroupOf(const std::string& name) {
  // Each team gets its own group, for example "skin_2_17" gives "skin_2".
  if (name.rfind("skin_", 0) == 0) return name.substr(0, 7);
  if (name.rfind("hud_g", 0) == 0) return "hud_g";
  size_t n = 0;
  while (n < name.size() && !(name[n] >= '0' && name[n] <= '9') && name[n] != '_') n++;
  std::string g = name.substr(0, std::max<size_t>(1, n));
  // This covers "wA" to "wZ", "wd" from "wdt" and "wd0", and "w" from "w_".
  if (g.size() <= 3 && g[0] == 'w') return "w";  // walls, door jamb, door and void tiles
  if (g.size() == 2 && g[0] == 'd' && g[1] >= 'a' && g[1] <= 'z') return "d";
  return g;
}

// A picture wider than the sheet (the font row) is folded into strips.
static TPicture FoldWide(const TPicture& p, int maxW) {
  if (p.W <= maxW) return p;
  // The strip width is a multiple of 8, so 8-pixel font glyphs are never split. For example, the
  // 2048x8 font at scale 1 gives 512-wide strips, four of them, on a 512x40 picture; at scale 3 it
  // gives 168-wide strips, thirteen of them.
  int strip = std::max(8, maxW / 8 * 8);
  int strips = (p.W + strip - 1) / strip;
  TPicture out = NewPicture(strip, strips * (p.H + 2), Rgb(60, 20, 60));
  for (int s = 0; s < strips; s++)
    for (int y = 0; y < p.H; y++)
      for (int x = 0; x < strip && s * strip + x < p.W; x++)
        PutPx(out, x, s * (p.H + 2) + y, GetPx(p, s * strip + x, y));
  return out;
}

TPicture MakeContactSheet(const std::vector<TNamedPicture>& input, int scale) {
  const int sheetW = 1400, pad = 6, label = 10;
  std::vector<TNamedPicture> pictures;
  for (const auto& np : input) pictures.push_back({np.Name, FoldWide(np.Pic, 512 / scale)});
  struct TPlace {
    int X, Y;
  };
  std::vector<TPlace> places;
  int x = pad, y = pad, rowH = 0;
  std::string group;
  for (const auto& np : pictures) {
    int w = std::min(np.Pic.W * scale, sheetW - 2 * pad);
    // A cell is at least as wide as its label, at 7 pixels per character plus 2.
    int cellW = std::max(w, int(np.Name.size()) * 7 + 2);
    // The label band doubles above scale 1, matching the label size passed to DrawLabel.
    int cellH = np.Pic.H * scale + label * (scale > 1 ? 2 : 1);
    std::string g = GroupOf(np.Name);
    // A new row starts when the group changes, except before the first picture, or when the cell
    // would pass the right margin; a group change adds 4 extra pixels of gap.
    if ((g != group && !places.empty()) || x + cellW > sheetW - pad) {
      x = pad;
      y += rowH + pad + (g != group ? 4 : 0);
      rowH = 0;
    }
    group = g;
    places.push_back({x, y});
    x += cellW + pad;
    rowH = std::max(rowH, cellH);
  }
  // The first pass has placed every cell, so the sheet is made exactly tall enough for the last
  // row.
  TPicture sheet = NewPicture(sheetW, y + rowH + pad, Rgb(36, 38, 44));
  for (size_t i = 0; i < pictures.size(); i++) {
    const TPicture& p = pictures[i].Pic;
    Blit(sheet, p, places[i].X, places[i].Y, scale);
    DrawLabel(sheet, places[i].X, places[i].Y + p.H * scale + 1, pictures[i].Name,
              Rgb(230, 230, 210), scale > 1 ? 2 : 1);
  }
  return sheet;
}

bool WriteAssetSet(const std::string& runDir) {
  bool ok = true;
  for (const auto& np : MakeAllPictures())
    ok = WriteFileBytes(runDir + "/graphic/" + np.Name + ".png", EncodePng(np.Pic)) && ok;
  for (const auto& ns : MakeAllSounds())
    ok =
        WriteFileBytes(runDir + "/sounds/" + ns.Name + ".wav", EncodeWav(ns.Samples, kSoundRate)) &&
        ok;
  return ok;
}
