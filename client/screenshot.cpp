#include "client/screenshot.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

#include "client/client_main.h"
#include "client/message_log.h"
#include "client/render/video.h"
#include "common/util.h"

int16_t ViewportW = 800, ViewportH = 600;

std::string ScreenshotFileName(const std::string& stamp, const std::string& name) {
  std::string file = "KRVScrs_" + stamp;
  // The map name comes from a server or a demo: only a plain base name may
  // become part of a file name.
  if (!name.empty()) file += "_" + SafeFilePart(name);
  return file + ".png";
}

std::string SaveScreenshot(const std::string& name) {
  if (ViewportW <= 0 || ViewportH <= 0 || !Renderer) return "";
  std::string file = ScreenshotFileName(DateTimeStamp(), name);
  AddLogMessage(ClientRoom(), 7, file + " saved");
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, ViewportW, ViewportH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return "";
  // The logical screen's letterboxed area in real pixels; never more than the surface holds.
  SDL_Rect vp;
  SDL_RenderGetViewport(Renderer, &vp);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(Renderer, &sx, &sy);
  SDL_Rect area{TruncInt(vp.x * sx), TruncInt(vp.y * sy), TruncInt(vp.w * sx), TruncInt(vp.h * sy)};
  area.w = std::min<int>(area.w, ViewportW);
  area.h = std::min<int>(area.h, ViewportH);
  bool ok = area.w > 0 && area.h > 0 &&
            SDL_RenderReadPixels(Renderer, &area, s->format->format, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok ? file : "";
}

void UpdateViewport(int16_t w, int16_t h) {
  ViewportW = w;
  ViewportH = h;
  if (w <= 0 || h <= 0) return;
  int r = TruncInt(double(w) / double(h) * 100.0);
  if (r < Aspect100) ViewportH = int16_t(TruncInt(double(w) / double(Aspect)));
  if (r > Aspect100) ViewportW = int16_t(TruncInt(double(h) * double(Aspect)));
}
