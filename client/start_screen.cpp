/*
 * Draws the start screen and handles its input. StartScreenInput records the name of the latest
 * keyboard, mouse-button or wheel press in LastInput, ends the client on Escape, and otherwise
 * passes typing to the player name. DrawStartScreen paints a framed panel containing the title,
 * connection status, editable name, graphics folder, last input, a strip of loaded pictures, a
 * sample HUD number, the newest log lines and one circle per team. The two functions share only
 * LastInput, which reads "-" until the first press.
 */
#include "client/start_screen.h"

#include <SDL2/SDL.h>

#include "client/client_main.h"
#include "client/config.h"
#include "client/input.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "common/sim/world.h"

namespace {

std::string LastInput = "-";
constexpr int LogLinesShown = 8;

// Draws fourteen 48-pixel squares, 4 pixels apart, from x 40: wall textures A to H, the first skin
// of teams 0 to 3, then HudPic 0 and 3.
void DrawPictureStrip(int y) {
  int size = 48, x = 40;
  for (int l = 0; l < 8; l++, x += size + 4) CopyTex(x, y, size, size, WallTex[l].Tex);
  for (int i = 0; i < 4; i++, x += size + 4) CopyTex(x, y, size, size, SkinTex[i][0].Tex);
  for (int i = 0; i < 2; i++, x += size + 4)
    DrawImg(x, y, HudPic[i * 3], nullptr, true, 1.0f, 1.0f);
}

void DrawLogLines(int y) {
  const TRoom& room = ClientRoom();
  // Runs k from 7 down to 0, so the oldest of the eight lines is drawn first and the newest, at
  // LogPos, lowest. Adding LogSize keeps the index from going negative: with LogPos 2 and k 5 it
  // wraps to LogSize - 3.
  for (int k = LogLinesShown - 1; k >= 0; k--, y += LineH) {
    const TLogMessage& m = room.Log[(room.LogPos + LogSize - k) % LogSize];
    // An empty entry draws nothing but still uses up its row.
    if (!m.Text.empty()) DrawText(40, y, m.Text, 1.0f, alLeft, &LogColor(m.Color), nullptr);
  }
}

}  // namespace

std::string LastInputName() {
  return LastInput;
}

void StartScreenInput() {
  // Only a record with State 1 changes LastInput; any non-keyboard device other than the mouse is
  // named as a wheel.
  if (LastPress.State == 1) {
    if (LastPress.Device == dvKeyboard)
      LastInput = SDL_GetKeyName(SDL_Keycode(LastPress.Code));
    else
      LastInput = (LastPress.Device == dvMouse ? "Mouse button #" : "Mouse wheel #") +
                  std::to_string(LastPress.Code);
  }
  // Returns before EditText, so the frame that quits never edits the name.
  if (JustPressed(acEscape)) {
    ClientRunning = false;
    return;
  }
  EditText(PlayerName, PrintableChars, 20);
}

void DrawStartScreen() {
  FillBox(0, 0, VidW, VidH, ColNavy, blNone);
  FillBox(20, 20, VidW - 20, VidH - 20, ColPanel, blAlpha);
  DrawFrame(20, 20, VidW - 20, VidH - 20, ColLightBlue);
  int y = 40;
  DrawText(ScrHalfW, y, WindowTitle, 3.0f, alCenter, &ColYellow, nullptr);
  y += 3 * LineH + 10;
  DrawText(ScrHalfW, y, ConnectionStatus, 1.0f, alCenter, &ColLightGrey, nullptr);
  y += 2 * LineH;
  // DrawText's return value is used as the x where the name starts, right after the label.
  int x = DrawText(40, y, "Player name: ", 2.0f, alLeft, &ColLightGrey, nullptr);
  DrawText(x, y, PlayerName + CursorChar(), 2.0f, alLeft, &ColWhite, &ColDarkGrey);
  y += 3 * LineH;
  DrawText(40, y, "Graphics folder: " + CurrentGraphicsFolder(), 1.0f, alLeft, &ColLightGrey,
           nullptr);
  y += LineH;
  DrawText(40, y, "Last input: " + LastInput, 1.0f, alLeft, &ColCyan, nullptr);
  y += 2 * LineH;
  DrawPictureStrip(y);
  y += 80;
  // The sample string uses digits, ':' and the minus sign, covering every kind of HudDigit slot.
  DrawHudNumber(VidW - 40, y, "120:-5", 2.0f, 2.0f);
  DrawText(40, y, "Type to edit the name. Escape quits.", 1.0f, alLeft, &ColGrey, nullptr);
  y += 3 * LineH;
  DrawLogLines(y);
  // Circles run right to left from VidW - 60, 30 pixels apart.
  for (int i = 0; i < TeamCount; i++) DrawCircle(VidW - 60 - i * 30, VidH - 60, 12, TeamColors[i]);
}
