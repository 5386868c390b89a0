// Loading and saving the config file: keys, clamps, derived values, folders, bindings.
#include "client/config.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "client/input.h"
#include "client/render/video.h"
#include "file_text.h"
#include "temp_dir.h"

namespace {

// Each test runs in its own temporary working directory, so "config" and "config.tmp" are relative
// to it. The config defaults and the default bindings are restored before each test.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConfigDefaults();
    ResetInput();
    InstallDefaultBindings();
  }
  void Write(const std::string& text) {
    std::ofstream f("config", std::ios::binary);
    f << text;
  }
  std::string Read(const std::string& path = "config") { return ReadFile(path); }
  TempWorkDir dir_;
};

// Without a config file the loader still counts as loaded, keeps the defaults, and selects the
// last of the four default graphics folders.
TEST_F(ConfigTest, NoFileGivesDefaultsAndTheFourFolders) {
  LoadConfig();
  EXPECT_TRUE(ConfigLoaded);
  EXPECT_EQ(PlayerName, "BrannPlayer");
  EXPECT_EQ(VidW, 800);
  EXPECT_EQ(VidH, 600);
  EXPECT_EQ(RcW, 640);
  EXPECT_EQ(RcH, 480);
  EXPECT_EQ(ChatStr[3], "GG");
  ASSERT_EQ(GraphicsFolders.size(), 4u);
  EXPECT_EQ(GraphicsFolderIndex, 3);
  EXPECT_EQ(CurrentGraphicsFolder(), "graphic_original_nonazi");
}

// Width 2000 is clamped to 1024; the 640-wide buffer then keeps the window's shape: 640 × 600 /
// 1024 = 375.
TEST_F(ConfigTest, WideWindowIsClampedAndTheBufferFollows) {
  Write("vid_w=2000\n");
  LoadConfig();
  EXPECT_EQ(VidW, 1024);
  EXPECT_EQ(VidH, 600);
  EXPECT_EQ(RcW, 640);
  EXPECT_EQ(RcH, 375);
  EXPECT_EQ(ResFieldW, "1024");
}

// A CRLF line end is accepted; buffer width 1000 is cut to the 800 window, and its height follows:
// 800 × 600 / 800 = 600.
TEST_F(ConfigTest, BufferWiderThanTheWindowIsCut) {
  Write("rcw=1000\r\n");
  LoadConfig();
  EXPECT_EQ(RcW, 800);
  EXPECT_EQ(RcH, 600);
}

TEST_F(ConfigTest, ClampsAndCuts) {
  Write(
      "player_name=abcdefghijklmnopqrstuvwxy\n"
      "sound_volume=250\n"
      "fullscreen=-1\n"
      "mouse_sens=0\n"
      "player_team=7\n"
      "max_corpses=-5\n"
      "hud_scale=20\n"
      "vid_h=100\n"
      "camera_height=1\n"
      "weapon_switch=x\n");
  LoadConfig();
  // The name is cut to 20 characters and volume 250 to 100, which gives gain 1.0; fullscreen -1
  // reads as true and is saved back as 1.
  EXPECT_EQ(PlayerName, "abcdefghijklmnopqrst");
  EXPECT_EQ(SoundVolume, 100);
  EXPECT_FLOAT_EQ(SoundGain, 1.0f);
  EXPECT_TRUE(Fullscreen);
  EXPECT_EQ(MouseSpeed, 1);
  EXPECT_EQ(PlayerTeam, 3);
  EXPECT_EQ(MaxCorpses, -1);
  EXPECT_EQ(HudScalePct, 50);
  EXPECT_EQ(VidH, 400);
  EXPECT_FLOAT_EQ(CamH, 0.7f);
  EXPECT_FALSE(WeaponSwitch);  // not a number reads as 0
  EXPECT_NE(ConfigText().find("fullscreen=1\r\n"), std::string::npos);
}

TEST_F(ConfigTest, LineSplittingRules) {
  Write(
      "player_name = spaced\n"  // spaces around '=' match no key
      "chat_str1=a=b\n"         // the value keeps later '='
      "PLAYER_NAME=upper\n"     // keys are case-sensitive
      "no equals sign\n"
      "chat_str2=first\nchat_str2=second\n"
      "chat_str3=" +
      std::string(300, 'z') + "\n");
  // Of the two chat_str2 lines the later one wins, and the line with no '=' changes nothing.
  LoadConfig();
  EXPECT_EQ(PlayerName, "BrannPlayer");
  EXPECT_EQ(ChatStr[0], "a=b");
  EXPECT_EQ(ChatStr[1], "second");
  // The chat_str3 line is 10 bytes of key and '=' plus 300 'z'; cut to 255 it leaves 245 for the
  // value.
  EXPECT_EQ(ChatStr[2].size(), 255u - 10u);  // the line is cut to 255
}

TEST_F(ConfigTest, GraphicsFolders) {
  Write(
      "agraph_dir=graphic\nagraph_dir=graphic\nagraph_dir=mine\nagraph_dir=\n"
      "agraph_dir_cur=mine\n");
  LoadConfig();
  // The repeated "graphic" and the empty name are dropped, leaving two folders with "mine" at
  // index 1.
  ASSERT_EQ(GraphicsFolders.size(), 2u);
  EXPECT_EQ(GraphicsFolderIndex, 1);

  ResetConfigDefaults();
  // Naming a current folder without giving a folder list keeps the four defaults and index 3.
  Write("agraph_dir_cur=graphic\n");
  LoadConfig();
  EXPECT_EQ(GraphicsFolders.size(), 4u);
  EXPECT_EQ(GraphicsFolderIndex, 3);

  ResetConfigDefaults();
  // A current folder that is not in the list selects the first one.
  Write("agraph_dir=a\nagraph_dir=b\nagraph_dir_cur=unknown\n");
  LoadConfig();
  EXPECT_EQ(GraphicsFolderIndex, 0);

  ResetConfigDefaults();
  std::string many;
  // 300 folder lines are capped at 255 folders.
  for (int i = 0; i < 300; i++) many += "agraph_dir=f" + std::to_string(i) + "\n";
  Write(many);
  LoadConfig();
  EXPECT_EQ(GraphicsFolders.size(), 255u);
}

// key_t<n> sets a binding's device and key_s<n> its code; 1073741904 reads back as SDLK_LEFT, and
// binding 36 is neither read nor saved.
TEST_F(ConfigTest, BindingPairs) {
  Write(
      "key_t5=1\nkey_s5=1073741904\nkey_t35=3\nkey_s35=4294967295\nkey_t36=2\nkey_s0=5\n"
      "key_t05=2\n");
  LoadConfig();
  EXPECT_EQ(BindDevice[5], dvKeyboard);
  EXPECT_EQ(BindCode[5], uint32_t(SDLK_LEFT));
  EXPECT_EQ(BindingName(5), "Left");
  EXPECT_EQ(BindDevice[35], dvWheel);
  EXPECT_EQ(BindCode[35], 4294967295u);
  EXPECT_EQ(BindDevice[36], dvNone);  // fixed keys are never read
  std::string text = ConfigText();
  EXPECT_NE(text.find("key_s35=4294967295\r\n"), std::string::npos);
  EXPECT_EQ(text.find("key_t36"), std::string::npos);
}

TEST_F(ConfigTest, SaveWritesEveryKeyInOrderAndReadsBack) {
  Write(
      "player_name=Tester\nplayer_team=2\nmouse_sens=77\nsound_volume=33\n"
      "server_addr=10.0.0.5:4000\ncamera_height=1\nfullscreen=1\nnet_fast_update=1\n"
      "weapon_switch=0\nweapon_antilag=0\nsmooth_movement=0\nchat_sound=0\nshow_fps=0\n"
      "chat_str1=one\nchat_str2=two\nchat_str3=three\nchat_str4=four\nchat_str5=five\n"
      "rcw=320\nshow_time=0\nsave_scores=0\nmax_corpses=12\ndemo_record=0\nvid_w=1024\n"
      "vid_h=768\nhud_scale=75\nagraph_dir=graphic\nagraph_dir=extra\nagraph_dir_cur=extra\n"
      "key_t1=2\nkey_s1=3\n");
  LoadConfig();
  // The saved file uses CRLF line ends and a fixed key order, from player_name through key_s35.
  ASSERT_TRUE(SaveConfig());
  std::string first = Read();
  EXPECT_EQ(first.rfind("player_name=Tester\r\nplayer_team=2\r\nmouse_sens=77\r\n", 0), 0u);
  EXPECT_NE(first.find("agraph_dir=graphic\r\nagraph_dir=extra\r\nagraph_dir_cur=extra\r\n"
                       "key_t1=2\r\nkey_s1=3\r\nkey_t2=1\r\n"),
            std::string::npos);
  EXPECT_NE(first.find("key_s35=96\r\n"), std::string::npos);
  // "key_s35=96\r\n" is 12 bytes, so the file must end with that line.
  EXPECT_EQ(first.substr(first.size() - 12), "key_s35=96\r\n");
  // The temporary file is gone once saving succeeds.
  EXPECT_FALSE(std::ifstream("config.tmp").good());

  // A second start reads back exactly what was written.
  ResetConfigDefaults();
  ResetInput();
  InstallDefaultBindings();
  LoadConfig();
  EXPECT_EQ(PlayerName, "Tester");
  EXPECT_EQ(MouseSpeed, 77);
  EXPECT_EQ(RcW, 320);
  // rcw 320 in a 1024 × 768 window gives height 320 × 768 / 1024 = 240.
  EXPECT_EQ(RcH, 240);
  EXPECT_EQ(HudScalePct, 75);
  EXPECT_EQ(CurrentGraphicsFolder(), "extra");
  EXPECT_EQ(BindDevice[1], dvMouse);
  ASSERT_TRUE(SaveConfig());
  // Loading and saving again must reproduce the first file byte for byte.
  EXPECT_EQ(Read(), first);
}

TEST_F(ConfigTest, UnwritableFileLeavesTheOldOneAlone) {
  Write("player_name=Kept\n");
  // A directory named config.tmp blocks the temporary file, so SaveConfig fails and the old file
  // stays as it was.
  std::filesystem::create_directory("config.tmp");  // the temporary cannot be created
  LoadConfig();
  PlayerName = "Changed";
  EXPECT_FALSE(SaveConfig());
  EXPECT_EQ(Read(), "player_name=Kept\n");
}

}  // namespace
