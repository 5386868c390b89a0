// Actions: numbered slots bound to one input each, with per-frame states that
// count how long the action has been held. Also the mouse-look turn amount,
// the text typed this frame, the text-field editor and binding names.
#pragma once
#include <cstdint>
#include <string>

constexpr int ActionCount = 256;
constexpr int SavedActions = 35;  // actions 1..35 are rebindable and saved

enum TInputDevice : uint8_t {
  dvNone = 0,
  dvKeyboard = 1,
  dvMouse = 2,
  dvWheel = 3,
  dvTaken = 255,  // unbound because another action took the same input
};

enum TBindGroup : uint8_t { bgGame = 0, bgDemo = 1, bgConsole = 2, bgFixed = 9 };

// Action numbers used by the shell and the screens.
enum TAction : uint8_t {
  acForward = 1,
  acBackward = 2,
  acStrafeLeft = 3,
  acStrafeRight = 4,
  acTurnLeft = 5,
  acTurnRight = 6,
  acAttack = 7,
  acJoin = 8,
  acChat = 9,
  acScores = 10,
  acNextWeapon = 11,
  acPrevWeapon = 12,
  acWeapon0 = 13,  // .. 20 for weapon 7
  acScreenshot = 21,
  acConsoleDown = 22,
  acConsoleUp = 23,
  acChatMessage1 = 24,  // .. 28
  acVoteYes = 29,
  acVoteNo = 30,
  acDemoPause = 31,
  acDemoForward = 32,
  acDemoBackward = 33,
  acReserved = 34,
  acConsole = 35,
  acEdMouseLeft = 207,
  acEdMouseRight = 208,
  acEdMouseMiddle = 209,
  acEdWheelDown = 210,
  acEdWheelUp = 211,
  acEdLeft = 212,
  acEdRight = 213,
  acEdUp = 214,
  acEdDown = 215,
  acEscape = 216,
  acMenuUp = 217,
  acMenuDown = 218,
  acMenuWheelUp = 219,
  acMenuWheelDown = 220,
  acMenuLeft = 221,
  acMenuRight = 222,
  acReturn = 223,
  acMenuClick = 224,
  acMenuDelete = 225,
  acMenuBack = 226,
  acMenuPageUp = 227,
  acMenuPageDown = 228,
  acMenuEnd = 229,
  acMenuHome = 230,
  acFullscreenReturn = 249,
  acTab = 251,
  acPasteV = 252,
  acLeftAlt = 253,
  acLeftCtrl = 254,
  acBackspace = 255,
};

extern uint32_t BindCode[ActionCount];
extern uint8_t BindDevice[ActionCount];
extern uint8_t BindGroup[ActionCount];
extern int16_t ActionState[ActionCount];
// Menu item identifier -> the action its line shows and rebinds (0 = none).
extern uint8_t MenuItemAction[256];

struct TLastPress {
  uint8_t Device = 0;
  uint32_t Code = 0;
  int16_t State = 0;
};
extern TLastPress LastPress;

extern float TurnAmount;          // degrees requested this frame
extern std::string TypedText;     // text typed this frame (Windows-1251 after conversion)
extern int16_t WindowW, WindowH;  // real window size
extern int16_t MouseSpeed;        // config mouse_sens, 1..500

// 256-bit character sets for text fields.
struct TCharSet {
  uint64_t Bits[4] = {};
  bool Has(uint8_t c) const { return (Bits[c >> 6] >> (c & 63)) & 1; }
  void Add(uint8_t c) { Bits[c >> 6] |= uint64_t(1) << (c & 63); }
};
extern const TCharSet PrintableChars;
extern const TCharSet DigitChars;

void AdvanceActionStates();
void InputPress(uint32_t code, bool pressed, uint8_t device);
void ClearActionStates();
void AddTurn(int16_t amount);
void BindAction(uint8_t action, uint8_t device, uint32_t code);
void InstallDefaultBindings();
bool CaptureBinding(uint8_t action);
void RemoveDuplicateBindings(uint8_t action);
std::string BindingName(uint8_t action);
uint8_t MenuKeyPressed();
// Edits text with this frame's keys and typed text; true when it changed.
bool EditText(std::string& text, const TCharSet& allowed, int maxLength);
// Cyrillic two-byte UTF-8 letters in s become single Windows-1251 bytes.
std::string Utf8ToCp1251(const std::string& s);
void ConvertTypedText();
// Appends SDL text-input bytes to TypedText (at most 255 in all).
void AppendTypedText(const char* utf8);

inline bool JustPressed(uint8_t action) {
  return ActionState[action] == 1;
}
inline bool Held(uint8_t action) {
  return ActionState[action] > 0;
}

// Everything back to the start-up state (no bindings, states 0).
void ResetInput();
