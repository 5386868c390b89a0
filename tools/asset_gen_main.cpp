// Build-time generator of the game's pictures, font and sounds.
// Usage: corvane-assetgen RUN_DIR [CONTACT_SHEET.png] [--review DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/asset_gen.h"
#include "tools/file_encoders.h"

// Writes the asset set into the folder named by the first argument, then writes a full contact
// sheet at scale 1 to the second argument unless that argument is "--review". With "--review DIR"
// it also writes one scale-3 sheet per name group into DIR. It exits with 2 when no folder is
// given, and with 1 when the set or the full sheet cannot be written.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RUN_DIR [CONTACT_SHEET.png] [--review DIR]\n", argv[0]);
    return 2;
  }
  if (!WriteAssetSet(argv[1])) {
    std::fprintf(stderr, "could not write the asset set into %s\n", argv[1]);
    return 1;
  }
  std::string review;
  // If "--review" appears more than once, the last one wins; a trailing "--review" with no folder
  // after it is ignored.
  for (int i = 2; i + 1 < argc; i++)
    if (std::strcmp(argv[i], "--review") == 0) review = argv[i + 1];
  if (argc >= 3 && std::strcmp(argv[2], "--review") != 0) {
    if (!WriteFileBytes(argv[2], EncodePng(MakeContactSheet(MakeAllPictures(), 1)))) return 1;
  }
  // Enlarged sheets of single groups, for looking at the art closely.
  if (!review.empty()) {
    auto all = MakeAllPictures();
    const char* groups[] = {"w",       "d",        "it",         "e",      "flame_",
                            "rocket_", "electro_", "meat_",      "hud_w",  "hud_g",
                            "skin_0",  "skin_1",   "skin_2",     "skin_3", "hud_team_",
                            "h",       "hudpanel", "editor_ico", "font",   "hudnf"};
    for (const char* g : groups) {
      std::vector<TNamedPicture> part;
      for (const auto& np : all) {
        std::string n = np.Name;
        bool match = n.rfind(g, 0) == 0;
        // A plain prefix test would be too broad for one-letter groups. For example, "e" would
        // also match "editor_ico0" and "electro_0", so the "e" group takes only four-character
        // names like "e3_1".
        if (std::strcmp(g, "w") == 0) match = n.size() <= 3 && n[0] == 'w';
        if (std::strcmp(g, "d") == 0) match = n.size() == 2 && n[0] == 'd';
        if (std::strcmp(g, "h") == 0) match = n.size() <= 3 && n[0] == 'h' && n != "hud";
        if (std::strcmp(g, "e") == 0) match = n.size() == 4 && n[0] == 'e' && n[2] == '_';
        if (match) part.push_back(np);
      }
      if (!part.empty())
        WriteFileBytes(review + "/" + g + ".png", EncodePng(MakeContactSheet(part, 3)));
    }
  }
  return 0;
}
