// Saving the screen as a PNG, and the letterboxed part of the window that
// shows the logical screen.
#pragma once
#include <cstdint>
#include <string>

extern int16_t ViewportW, ViewportH;

// Saves what the renderer has drawn so far; returns the file name written
// ("" when nothing was saved). An outside name keeps only a safe base name.
std::string SaveScreenshot(const std::string& name);
void UpdateViewport(int16_t w, int16_t h);
// "KRVScrs_" + stamp + ("_" + safe name) + ".png"
std::string ScreenshotFileName(const std::string& stamp, const std::string& name);
