/*
 * Keeps one binding (device, code, group) and one held-frame counter per action number. InputPress
 * updates the counters of every action bound to an incoming key, button or wheel event and records
 * the first new press in LastPress; AdvanceActionStates ages all counters once per frame, so a
 * value of 1 means pressed this frame. Screens read the counters through JustPressed, Held and
 * RepeatingPress, rebind actions by capturing LastPress, and edit text fields from the frame's
 * TypedText, which arrives as UTF-8 and is converted to Windows-1251.
 */
#include "client/input.h"

#include <SDL2/SDL.h>

#include "client/render/video.h"
#include "common/util.h"

// Per-action binding: BindCode and BindDevice name the input that fires the action, BindGroup
// which actions RemoveDuplicateBindings treats as competing for it.
uint32_t BindCode[ActionCount];
uint8_t BindDevice[ActionCount];
uint8_t BindGroup[ActionCount];
// 0 idle, -1 released this frame, 1 pressed this frame, then one more per held frame (one less for
// wheel actions).
int16_t ActionState[ActionCount];
uint8_t MenuItemAction[256];
TLastPress LastPress;
float TurnAmount = 0;
std::string TypedText;
int16_t WindowW = 800, WindowH = 600;
int16_t MouseSpeed = 50;

namespace {

// Counters stop here so they never overflow int16_t while a key stays held.
constexpr int16_t MaxHeld = 32000;

// ASCII 32..126 without &, ' and =, plus bytes 192..255, the range Utf8ToCp1251 produces for
// Cyrillic letters.
TCharSet MakePrintable() {
  TCharSet s;
  for (int c = 32; c <= 126; c++)
    if (c != '&' && c != '\'' && c != '=') s.Add(uint8_t(c));
  for (int c = 192; c <= 255; c++) s.Add(uint8_t(c));
  return s;
}

TCharSet MakeDigits() {
  TCharSet s;
  for (int c = '0'; c <= '9'; c++) s.Add(uint8_t(c));
  return s;
}

// A release (-1) becomes idle, a held key or button counts up (1, 2, 3, ...), a wheel pulse counts
// down so its 1 returns to 0 the next frame, making it a one-frame event; idle and capped values
// stay.
int16_t Advance(int16_t state, uint8_t device) {
  if (state < 0) return 0;
  if (state >= 1 && state < MaxHeld) return device == dvWheel ? state - 1 : state + 1;
  return state;
}

// Right-hand modifiers fold to the left ones, so one binding or one acLeftCtrl check covers both
// sides.
uint32_t FoldKey(uint32_t code) {
  if (code == 1105) return '`';  // Cyrillic io sits on the console key
  if (code == SDLK_RCTRL) return SDLK_LCTRL;
  if (code == SDLK_RSHIFT) return SDLK_LSHIFT;
  if (code == SDLK_RALT) return SDLK_LALT;
  return code;
}

struct TDefaultBinding {
  uint8_t Action;
  uint8_t Device;
  uint32_t Code;
  uint8_t Group;
  uint8_t MenuId;  // 0: no menu line
};

// Actions 1..35 start in their rebindable groups with the menu line that shows each; 207 and up
// are fixed. One input may appear several times (Right arrow in the game, demo and fixed groups),
// and InputPress updates all of those actions together.
const TDefaultBinding DefaultBindings[] = {
    {1, dvKeyboard, SDLK_w, bgGame, 14},
    {2, dvKeyboard, SDLK_s, bgGame, 15},
    {3, dvKeyboard, SDLK_a, bgGame, 16},
    {4, dvKeyboard, SDLK_d, bgGame, 17},
    {5, dvKeyboard, SDLK_LEFT, bgGame, 47},
    {6, dvKeyboard, SDLK_RIGHT, bgGame, 48},
    {7, dvMouse, SDL_BUTTON_LEFT, bgGame, 13},
    {8, dvKeyboard, SDLK_g, bgGame, 18},
    {9, dvKeyboard, SDLK_t, bgGame, 19},
    {10, dvKeyboard, SDLK_TAB, bgGame, 25},
    {11, dvWheel, 2, bgGame, 39},
    {12, dvWheel, 1, bgGame, 40},
    {13, dvKeyboard, SDLK_1, bgGame, 20},
    {14, dvKeyboard, SDLK_2, bgGame, 21},
    {15, dvKeyboard, SDLK_3, bgGame, 22},
    {16, dvKeyboard, SDLK_4, bgGame, 23},
    {17, dvKeyboard, SDLK_5, bgGame, 24},
    {18, dvKeyboard, SDLK_6, bgGame, 93},
    {19, dvKeyboard, SDLK_7, bgGame, 94},
    {20, dvKeyboard, SDLK_8, bgGame, 95},
    {21, dvKeyboard, SDLK_PRINTSCREEN, bgGame, 26},
    {22, dvWheel, 2, bgConsole, 52},
    {23, dvWheel, 1, bgConsole, 53},
    {24, dvKeyboard, SDLK_F1, bgGame, 62},
    {25, dvKeyboard, SDLK_F2, bgGame, 64},
    {26, dvKeyboard, SDLK_F3, bgGame, 66},
    {27, dvKeyboard, SDLK_F4, bgGame, 68},
    {28, dvKeyboard, SDLK_F5, bgGame, 70},
    {29, dvKeyboard, SDLK_PAGEUP, bgGame, 90},
    {30, dvKeyboard, SDLK_PAGEDOWN, bgGame, 91},
    {31, dvKeyboard, SDLK_PAUSE, bgDemo, 87},
    {32, dvKeyboard, SDLK_RIGHT, bgDemo, 88},
    {33, dvKeyboard, SDLK_LEFT, bgDemo, 89},
    {34, dvKeyboard, SDLK_e, bgGame, 78},
    {35, dvKeyboard, SDLK_BACKQUOTE, bgGame, 57},
    {207, dvMouse, SDL_BUTTON_LEFT, bgFixed, 0},
    {208, dvMouse, SDL_BUTTON_RIGHT, bgFixed, 0},
    {209, dvMouse, SDL_BUTTON_MIDDLE, bgFixed, 0},
    {210, dvWheel, 2, bgFixed, 0},
    {211, dvWheel, 1, bgFixed, 0},
    {212, dvKeyboard, SDLK_LEFT, bgFixed, 0},
    {213, dvKeyboard, SDLK_RIGHT, bgFixed, 0},
    {214, dvKeyboard, SDLK_UP, bgFixed, 0},
    {215, dvKeyboard, SDLK_DOWN, bgFixed, 0},
    {216, dvKeyboard, SDLK_ESCAPE, bgFixed, 0},
    {217, dvKeyboard, SDLK_UP, bgFixed, 0},
    {218, dvKeyboard, SDLK_DOWN, bgFixed, 0},
    {219, dvWheel, 1, bgFixed, 0},
    {220, dvWheel, 2, bgFixed, 0},
    {221, dvKeyboard, SDLK_LEFT, bgFixed, 0},
    {222, dvKeyboard, SDLK_RIGHT, bgFixed, 0},
    {223, dvKeyboard, SDLK_RETURN, bgFixed, 0},
    {224, dvMouse, SDL_BUTTON_LEFT, bgFixed, 0},
    {225, dvKeyboard, SDLK_DELETE, bgFixed, 0},
    {226, dvKeyboard, SDLK_BACKSPACE, bgFixed, 0},
    {227, dvKeyboard, SDLK_PAGEUP, bgFixed, 0},
    {228, dvKeyboard, SDLK_PAGEDOWN, bgFixed, 0},
    {229, dvKeyboard, SDLK_END, bgFixed, 0},
    {230, dvKeyboard, SDLK_HOME, bgFixed, 0},
    {249, dvKeyboard, SDLK_RETURN, bgFixed, 0},
    {251, dvKeyboard, SDLK_TAB, bgFixed, 0},
    {252, dvKeyboard, SDLK_v, bgFixed, 0},
    {253, dvKeyboard, SDLK_LALT, bgFixed, 0},
    {254, dvKeyboard, SDLK_LCTRL, bgFixed, 0},
    {255, dvKeyboard, SDLK_BACKSPACE, bgFixed, 0},
};

// True on the first frame and on every frame after 30 held frames, giving an auto-repeat; a wheel
// counter only hits 1 once per pulse.
bool RepeatingPress(uint8_t action) {
  return ActionState[action] == 1 || ActionState[action] > 30;
}

}  // namespace

const TCharSet PrintableChars = MakePrintable();
const TCharSet DigitChars = MakeDigits();

void AdvanceActionStates() {
  for (int a = 0; a < ActionCount; a++) ActionState[a] = Advance(ActionState[a], BindDevice[a]);
  LastPress.State = Advance(LastPress.State, LastPress.Device);
}

void InputPress(uint32_t code, bool pressed, uint8_t device) {
  if (device == dvKeyboard) code = FoldKey(code);
  // Every action bound to this input is updated, not only the first match.
  for (int a = 0; a < ActionCount; a++) {
    if (BindDevice[a] != device || BindCode[a] != code) continue;
    if (!pressed)
      ActionState[a] = -1;
    else if (ActionState[a] <= 0)
      ActionState[a] = 1;
  }
  // Code 0 is never recorded as the last press.
  if (code == 0) return;
  // While LastPress is busy, later presses are ignored; the release of the recorded input marks it
  // -1, which the next AdvanceActionStates turns back to 0.
  if (pressed && LastPress.State == 0) {
    LastPress = TLastPress{device, code, 1};
  } else if (!pressed && LastPress.Device == device && LastPress.Code == code) {
    LastPress = TLastPress{0, 0, -1};
  }
}

void ClearActionStates() {
  for (int a = 0; a < ActionCount; a++) ActionState[a] = 0;
  // Device and code of the last press stay; only its state is cleared.
  LastPress.State = 0;
}

void AddTurn(int16_t amount) {
  // Mouse motion comes in window pixels; the window-to-video width ratio rescales it, with 1 when
  // VidW is 0. Example: window 800, VidW 400, amount 10, MouseSpeed 50 gives 2 * 10 * 50 * 0.0025
  // = 2.5 degrees.
  float scale = VidW > 0 ? float(WindowW) / float(VidW) : 1.0f;
  TurnAmount += scale * float(amount) * float(MouseSpeed) * 0.0025f;
}

void BindAction(uint8_t action, uint8_t device, uint32_t code) {
  BindDevice[action] = device;
  BindCode[action] = code;
}

void InstallDefaultBindings() {
  // Everything is cleared first, so an action missing from DefaultBindings ends unbound in bgGame.
  for (int a = 0; a < ActionCount; a++) {
    BindCode[a] = 0;
    BindDevice[a] = dvNone;
    BindGroup[a] = bgGame;
    MenuItemAction[a] = 0;
  }
  for (const TDefaultBinding& b : DefaultBindings) {
    BindAction(b.Action, b.Device, b.Code);
    BindGroup[b.Action] = b.Group;
    if (b.MenuId) MenuItemAction[b.MenuId] = b.Action;
  }
}

bool CaptureBinding(uint8_t action) {
  // Succeeds only on the very frame of a new press; until then the caller retries each frame.
  if (LastPress.State != 1) return false;
  BindAction(action, LastPress.Device, LastPress.Code);
  return true;
}

// Another action of the same group on the same input loses it and is marked dvTaken with code 0;
// actions in other groups keep a shared input.
void RemoveDuplicateBindings(uint8_t action) {
  for (int a = 0; a < ActionCount; a++) {
    if (a == action || BindGroup[a] != BindGroup[action]) continue;
    if (BindCode[a] == BindCode[action] && BindDevice[a] == BindDevice[action]) {
      BindCode[a] = 0;
      BindDevice[a] = dvTaken;
    }
  }
}

std::string BindingName(uint8_t action) {
  uint32_t code = BindCode[action];
  switch (BindDevice[action]) {
    case dvKeyboard:
      if (code == 0) return "Key #0";
      return SDL_GetKeyName(SDL_Keycode(code));
    case dvMouse:
      if (code == 1) return "Mouse left button";
      if (code == 2) return "Mouse middle button";
      if (code == 3) return "Mouse right button";
      return "Mouse button #" + std::to_string(code);
    case dvWheel:
      if (code == 1) return "Mouse wheel up";
      if (code == 2) return "Mouse wheel down";
      return "Mouse wheel event #" + std::to_string(code);
    default:
      return "???";
  }
}

// Returns the first repeating key in a fixed priority, screenshot, then 216..230, then 249..255; 0
// when none.
uint8_t MenuKeyPressed() {
  if (RepeatingPress(acScreenshot)) return acScreenshot;
  for (int a = 216; a <= 230; a++)
    if (RepeatingPress(uint8_t(a))) return uint8_t(a);
  for (int a = 249; a <= 255; a++)
    if (RepeatingPress(uint8_t(a))) return uint8_t(a);
  return 0;
}

bool EditText(std::string& text, const TCharSet& allowed, int maxLength) {
  // A backspace press ends this frame's edit, so text typed in the same frame is dropped.
  if (!text.empty() && RepeatingPress(acBackspace)) {
    text.pop_back();
    return true;
  }
  // Ctrl+V replaces this frame's typed text with the clipboard, cut to 255 bytes and converted
  // like keyboard input.
  if (ActionState[acLeftCtrl] > 0 && ActionState[acPasteV] == 1) {
    TypedText.clear();
    if (SDL_HasClipboardText()) {
      char* clip = SDL_GetClipboardText();
      if (clip) TypedText = Cut255(clip);
      SDL_free(clip);
    }
    ConvertTypedText();
  }
  bool changed = false;
  // Characters outside allowed are skipped; once maxLength is reached the rest is dropped.
  for (unsigned char c : TypedText) {
    if (int(text.size()) >= maxLength) break;
    if (!allowed.Has(c)) continue;
    text.push_back(char(c));
    changed = true;
  }
  return changed;
}

std::string Utf8ToCp1251(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = s[i];
    // Only two-byte sequences led by 0xD0 or 0xD1 with a continuation byte are mapped; every other
    // byte is copied as is. Example: А is D0 90, cp = (0x10 << 6) | 0x10 = 0x410, mapped to 192.
    if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F);
      if ((uint8_t(s[i + 1]) & 0xC0) == 0x80) {
        int mapped = -1;
        if (cp >= 0x410 && cp <= 0x44F) mapped = 192 + int(cp - 0x410);
        // ё and Ё fold to 229 and 197, inside the 192..255 block.
        if (cp == 0x451) mapped = 229;
        if (cp == 0x401) mapped = 197;
        if (mapped >= 0) {
          out.push_back(char(mapped));
          i++;
          continue;
        }
      }
    }
    out.push_back(char(c));
  }
  return out;
}

void ConvertTypedText() {
  // A mapped letter needs two bytes, so shorter text is left alone.
  if (TypedText.size() >= 2) TypedText = Utf8ToCp1251(TypedText);
}

void AppendTypedText(const char* utf8) {
  if (!utf8) return;
  TypedText = Cut255(TypedText + utf8);
}

void ResetInput() {
  for (int a = 0; a < ActionCount; a++) {
    BindCode[a] = 0;
    BindDevice[a] = dvNone;
    BindGroup[a] = bgGame;
    ActionState[a] = 0;
    MenuItemAction[a] = 0;
  }
  LastPress = TLastPress{};
  TurnAmount = 0;
  TypedText.clear();
  WindowW = 800;
  WindowH = 600;
  MouseSpeed = 50;
}
