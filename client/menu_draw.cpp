// The menu's geometry and its drawing: a title, a panel of lines around the
// cursor and two footer lines of key help.
#include "client/client_hooks.h"
#include "client/client_main.h"
#include "client/menu.h"
#include "client/render/draw.h"
#include "client/render/video.h"
#include "common/util.h"

int16_t MenuVisibleLines = 34;
TMenuLayout MenuLayout;

namespace {

const TMenuLayout& L = MenuLayout;

void Centered(int y, const std::string& text, const TColor& c) {
  DrawText(L.CenterX, y, text, MenuTextScale, alCenter, &c, nullptr);
}

// Caption right-aligned at the centre, value from the value column.
void TwoColumns(int y, int i, const TColor& caption, const TColor& value) {
  DrawText(L.CenterX, y, MenuCaptions[i], MenuTextScale, alRight, &caption, nullptr);
  DrawText(L.ValueX, y, MenuValues[i], MenuTextScale, alLeft, &value, nullptr);
}

// Caption from the panel's left edge, value ending at its right edge.
void ListRow(int y, int i, const TColor& c) {
  DrawText(L.PanelLeft, y, MenuCaptions[i], MenuTextScale, alLeft, &c, nullptr);
  DrawText(L.PanelRight, y, MenuValues[i], MenuTextScale, alRight, &c, nullptr);
}

void DrawEntry(int y, int i, bool selected) {
  const TColor& text = MenuTextColors[selected ? 1 : 0];
  const TColor& value = MenuValueColors[selected ? 1 : 0];
  switch (MenuIds[i]) {
    case miHeader:
      Centered(y, MenuCaptions[i], ColOrange);
      break;
    case miSeparator:
      break;
    case miQuit:
    case 3:
    case miDisconnect:
    case miStartBotmatch:
    case miUpdateRooms:
    case miMapEditor:
    case 72:
    case 75:
    case miResetPlayback:
    case 84:
    case miApplyResolution:
      Centered(y, MenuCaptions[i], value);
      break;
    case miInactive:
      Centered(y, MenuCaptions[i], text);
      break;
    case miLockedAction:
      Centered(y, MenuCaptions[i], ColDarkGrey);
      break;
    case miLocked:
    case miConnectionStatus:
    case miServerName:
    case miPing:
      TwoColumns(y, i, ColDarkGrey, ColDarkGrey);
      break;
    case miJoinedRoom:
    case miPlayingDemoRow:
      ListRow(y, i, ColLightBlue);
      break;
    case miRoomRow:
    case miDemoRow:
      ListRow(y, i, ColLightGreen);
      break;
    case miListHeader:
      ListRow(y, i, ColLightGrey);
      break;
    case miRoomHelp:
      ListRow(y, i, ColGrey);
      break;
    default:
      TwoColumns(y, i, text, text);
      break;
  }
}

void DrawLines() {
  for (int k = 0; k <= MenuVisibleLines; k++) {
    const int i = MenuTop + k;
    if (i < 0 || i >= MenuCount) break;
    const int y = L.PanelTop + L.MH + k * L.ML;
    const bool selected = i == MenuCursor;
    if (selected)
      FillBox(L.PanelLeft, y - 2, L.PanelRight, y + L.MH + 2,
              i == MenuEditIndex ? ColDarkGrey : ColBlood, blNone);
    DrawEntry(y, i, selected);
  }
}

}  // namespace

void LayoutMenu() {
  TMenuLayout& m = MenuLayout;
  m.MW = int16_t(RoundInt(CharW * 1.4));
  m.MH = int16_t(RoundInt(CharH * 1.4));
  m.ML = int16_t(m.MH + m.MH / 2);
  m.CenterX = int16_t(VidW / 2);
  m.ValueX = int16_t(m.CenterX + 2 * m.MW);
  m.PanelLeft = int16_t(VidW / 8);
  m.PanelRight = int16_t(VidW - m.PanelLeft);
  m.PanelTop = int16_t(3 * m.ML + m.MH / 2);
  m.PanelBottom = int16_t(VidH - m.PanelTop);
  const int lines = m.ML > 0 ? (m.PanelBottom - m.PanelTop - 3 * m.MH) / m.ML : 0;
  // A window too small for any line still shows the cursor's line.
  MenuVisibleLines = int16_t(lines > 0 ? lines : 0);
  m.Footer1Y = int16_t(m.PanelBottom + m.ML);
  m.Footer2Y = int16_t(m.PanelBottom + 2 * m.ML);
}

void DrawMenu() {
  // Live values (ping, room list, connection state) change without a key
  // press; building here keeps every drawn line current.
  BuildMenu();
  LayoutMenu();
  ClearScreen(ColDarkRed);
  FillBox(L.PanelLeft, L.PanelTop, L.PanelRight, L.PanelBottom, ColMaroon, blNone);
  DrawText(L.CenterX, L.ML, "Corvane 3D", MenuTextScale * 2, alCenter, &ColWhite, nullptr);
  DrawLines();
  Centered(L.Footer1Y, "Menu control keys: arrows, enter, backspace,", ColLightGrey);
  Centered(L.Footer2Y, "escape, delete, page up, page down, end, home", ColLightGrey);
  DrawText(2, VidH - L.MH, "v2.38", MenuTextScale, alLeft, &ColLightGrey, nullptr);
  if (!ConsoleOpen && ClientHooks.RenderRecentMessages) ClientHooks.RenderRecentMessages();
}
