// Action states, bindings, the text-field editor and the UTF-8 conversion.
#include "client/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "client/render/video.h"

namespace {

// SetUp starts from the default bindings with the window as wide as the video, 800 pixels.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInput();
    InstallDefaultBindings();
    VidW = 800;
    WindowW = 800;
  }
  // One frame: advance, then the presses of this frame.
  void Frame() { AdvanceActionStates(); }
};

// AdvanceActionStates raises a held state by one each frame and a repeated press does not restart
// it at 1; a release reads -1 for one frame, then 0.
TEST_F(InputTest, HeldKeyCountsFramesAndReleaseReadsMinusOneForOneFrame) {
  InputPress(SDLK_w, true, dvKeyboard);
  EXPECT_EQ(ActionState[acForward], 1);
  for (int n = 2; n <= 5; n++) {
    Frame();
    InputPress(SDLK_w, true, dvKeyboard);  // key repeat keeps counting
    EXPECT_EQ(ActionState[acForward], n);
  }
  Frame();
  InputPress(SDLK_w, false, dvKeyboard);
  EXPECT_EQ(ActionState[acForward], -1);
  Frame();
  EXPECT_EQ(ActionState[acForward], 0);
}

// The count saturates at 32000, so a long hold never overflows.
TEST_F(InputTest, HeldStateStopsAt32000) {
  ActionState[acForward] = 31999;
  Frame();
  EXPECT_EQ(ActionState[acForward], 32000);
  Frame();
  EXPECT_EQ(ActionState[acForward], 32000);
}

// Wheel code 2 sets each of actions 11, 22, 210 and 220 but not 12; with no release event, the
// step falls back to 0 on the next frame instead of counting to 2.
TEST_F(InputTest, WheelStepReadsOneForExactlyOneFrameInEveryGroup) {
  InputPress(2, true, dvWheel);
  for (int a : {11, 22, 210, 220}) EXPECT_EQ(ActionState[a], 1) << a;
  EXPECT_EQ(ActionState[12], 0);
  Frame();
  for (int a : {11, 22, 210, 220}) EXPECT_EQ(ActionState[a], 0) << a;
}

// A release in the same frame as its press still leaves -1, so the press is not lost before it is
// read.
TEST_F(InputTest, PressAndReleaseInOneFrameReadsMinusOne) {
  InputPress(SDLK_w, true, dvKeyboard);
  InputPress(SDLK_w, false, dvKeyboard);
  EXPECT_EQ(ActionState[acForward], -1);
}

// Right Ctrl and Alt fold onto the left actions, and keyboard code 1105 onto the console action.
TEST_F(InputTest, KeyboardFolding) {
  InputPress(SDLK_RCTRL, true, dvKeyboard);
  EXPECT_EQ(ActionState[acLeftCtrl], 1);
  InputPress(SDLK_RALT, true, dvKeyboard);
  EXPECT_EQ(ActionState[acLeftAlt], 1);
  InputPress(1105, true, dvKeyboard);  // Cyrillic io on the console key
  EXPECT_EQ(ActionState[acConsole], 1);
  // A mouse button 1105 is not folded.
  ClearActionStates();
  BindAction(acAttack, dvMouse, 1105);
  InputPress(1105, true, dvMouse);
  EXPECT_EQ(ActionState[acConsole], 0);
  EXPECT_EQ(ActionState[acAttack], 1);
}

TEST_F(InputTest, ClearKeepsTheRecordedInput) {
  InputPress(SDLK_w, true, dvKeyboard);
  ClearActionStates();
  EXPECT_EQ(ActionState[acForward], 0);
  EXPECT_EQ(LastPress.State, 0);
  EXPECT_EQ(LastPress.Code, uint32_t(SDLK_w));
}

TEST_F(InputTest, KeyboardTurnSpeedsUpWhileHeld) {
  double total = 0;
  InputPress(SDLK_RIGHT, true, dvKeyboard);
  for (int n = 1; n <= 60; n++) {
    if (n > 1) Frame();
    TurnAmount = 0;
    AddTurn(int16_t(ActionState[acTurnRight] - ActionState[acTurnLeft]));
    // Each frame turns 0.125 times the frames held, so 60 frames sum to 0.125 * (1 + ... + 60) =
    // 0.125 * 1830 = 228.75.
    EXPECT_FLOAT_EQ(TurnAmount, 0.125f * float(n));
    total += TurnAmount;
  }
  EXPECT_NEAR(total, 228.75, 1e-3);
}

TEST_F(InputTest, MouseTurnScalesWithWindowAndSpeed) {
  WindowW = 1600;
  MouseSpeed = 100;
  // Doubling WindowW to 1600 doubles the turn: 2 * 10 * 100 * 0.0025 = 5.
  AddTurn(10);
  EXPECT_FLOAT_EQ(TurnAmount, 2.0f * 10 * 100 * 0.0025f);
}

TEST_F(InputTest, CaptureAndDuplicateRemovalStayWithinTheGroup) {
  // "Move forward" takes the key of "Strafe left".
  ActionState[0] = 0;
  InputPress(SDLK_a, true, dvKeyboard);
  ASSERT_TRUE(CaptureBinding(acForward));
  RemoveDuplicateBindings(acForward);
  EXPECT_EQ(BindingName(acForward), "A");
  EXPECT_EQ(BindingName(acStrafeLeft), "???");
  EXPECT_EQ(BindDevice[acStrafeLeft], dvTaken);
  // "Pause" (demo group) on W leaves "Move backward" alone in the game group.
  BindAction(acBackward, dvKeyboard, SDLK_w);
  BindAction(acDemoPause, dvKeyboard, SDLK_w);
  RemoveDuplicateBindings(acDemoPause);
  EXPECT_EQ(BindingName(acBackward), "W");
  // Capture needs a fresh press (state exactly 1).
  Frame();
  // After one frame the held state is 2, so nothing is captured.
  EXPECT_FALSE(CaptureBinding(acChat));
}

TEST_F(InputTest, BindingNames) {
  struct Case {
    uint8_t device;
    uint32_t code;
    const char* name;
  } cases[] = {
      {dvKeyboard, 0, "Key #0"},
      {dvKeyboard, SDLK_LEFT, "Left"},
      {dvMouse, 1, "Mouse left button"},
      {dvMouse, 2, "Mouse middle button"},
      {dvMouse, 3, "Mouse right button"},
      {dvMouse, 7, "Mouse button #7"},
      {dvWheel, 1, "Mouse wheel up"},
      {dvWheel, 2, "Mouse wheel down"},
      {dvWheel, 9, "Mouse wheel event #9"},
      {dvNone, 5, "???"},
      {dvTaken, 5, "???"},
      {17, 5, "???"},
  };
  for (const Case& c : cases) {
    // Action 1 is rebound for every case, so each name comes from that case alone.
    BindAction(1, c.device, c.code);
    EXPECT_EQ(BindingName(1), c.name);
  }
}

TEST_F(InputTest, MenuKeyRepeatsAfterHalfASecond) {
  InputPress(SDLK_DOWN, true, dvKeyboard);
  EXPECT_EQ(MenuKeyPressed(), acMenuDown);
  Frame();
  EXPECT_EQ(MenuKeyPressed(), 0);
  // A state of 31 counts as a repeat, just like a fresh press.
  ActionState[acMenuDown] = 31;
  EXPECT_EQ(MenuKeyPressed(), acMenuDown);
  ClearActionStates();
  InputPress(SDLK_PRINTSCREEN, true, dvKeyboard);
  InputPress(SDLK_ESCAPE, true, dvKeyboard);
  EXPECT_EQ(MenuKeyPressed(), acScreenshot);  // lowest number first
}

TEST_F(InputTest, CyrillicBecomesWindows1251) {
  // Two-byte sequences of the Cyrillic block become one Windows-1251 byte; other sequences, and a
  // lead byte without its trail, pass through unchanged.
  EXPECT_EQ(Utf8ToCp1251("\xD0\xB6"), "\xE6");              // zhe -> 230
  EXPECT_EQ(Utf8ToCp1251("\xD1\x91"), "\xE5");              // io -> 229, like ie
  EXPECT_EQ(Utf8ToCp1251("\xD0\x81"), "\xC5");              // IO -> 197
  EXPECT_EQ(Utf8ToCp1251("\xD0\x90\xD0\xAF"), "\xC0\xDF");  // A..YA
  EXPECT_EQ(Utf8ToCp1251("a\xD1\x8F!"), "a\xFF!");          // ya -> 255
  EXPECT_EQ(Utf8ToCp1251("\xC3\xA9"), "\xC3\xA9");          // other letters stay
  EXPECT_EQ(Utf8ToCp1251("\xD0"), "\xD0");                  // cut sequence stays
}

TEST_F(InputTest, EditTextFiltersAndLimits) {
  std::string name = "ab";
  TypedText = "c&'=d\xC3\xA9\xE6" + std::string(40, 'x');
  // The result is capped at 7 bytes, "ab" plus c, d, the lead byte C3, the byte E6 and one x,
  // after &, ' and = are filtered out; with nothing typed EditText returns false.
  EXPECT_TRUE(EditText(name, PrintableChars, 7));
  // Of a two-byte sequence that is not Cyrillic only a lead byte >= 192 survives.
  EXPECT_EQ(name, "abcd\xC3\xE6x");
  TypedText.clear();
  EXPECT_FALSE(EditText(name, PrintableChars, 7));
  std::string digits;
  TypedText = "1a2";
  EXPECT_TRUE(EditText(digits, DigitChars, 4));
  EXPECT_EQ(digits, "12");
}

TEST_F(InputTest, BackspaceDeletesOneCharacterAndSkipsTheTypedText) {
  std::string s = "abc";
  TypedText = "z";
  // With Backspace pressed the typed z is ignored and exactly one character is removed.
  InputPress(SDLK_BACKSPACE, true, dvKeyboard);
  EXPECT_TRUE(EditText(s, PrintableChars, 20));
  EXPECT_EQ(s, "ab");
  Frame();  // held: no repeat until half a second
  TypedText.clear();
  EXPECT_FALSE(EditText(s, PrintableChars, 20));
  // A hold of 31 frames repeats the deletion.
  ActionState[acBackspace] = 31;
  EXPECT_TRUE(EditText(s, PrintableChars, 20));
  EXPECT_EQ(s, "a");
}

TEST_F(InputTest, DefaultBindingsAndMenuLines) {
  // The defaults put attack on mouse button 1, place console, demo and fixed keys in their own
  // groups, and leave action 36 unbound; MenuItemAction maps menu lines to actions.
  EXPECT_EQ(BindDevice[acAttack], dvMouse);
  EXPECT_EQ(BindCode[acAttack], 1u);
  EXPECT_EQ(BindCode[acNextWeapon], 2u);
  EXPECT_EQ(BindGroup[acConsoleDown], bgConsole);
  EXPECT_EQ(BindGroup[acDemoForward], bgDemo);
  EXPECT_EQ(BindGroup[acBackspace], bgFixed);
  EXPECT_EQ(MenuItemAction[14], acForward);
  EXPECT_EQ(MenuItemAction[78], acReserved);
  EXPECT_EQ(MenuItemAction[57], acConsole);
  EXPECT_EQ(BindDevice[36], dvNone);
}

}  // namespace
