/*
 * Runs a timed demo playback. RunTimedemo starts the demo named in TimedemoName and calls
 * ClientFrame until playback is no longer wanted or the client stops. It times only frames in
 * which playback is past its header. AddTimedemoFrame folds each frame time into TTimedemoFigures,
 * and TimedemoSummary turns those figures into the line that is printed, logged and followed by
 * shutdown.
 */
#include "client/timedemo.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "client/client_main.h"
#include "client/demo_play.h"
#include "client/game_view.h"
#include "common/sim/world.h"
#include "common/util.h"

std::string TimedemoName;

namespace {

// Flushes so the line reaches stdout at once, and also appends it to the log.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  AppendLog(line);
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

double NowMs() {
  return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

// Playback counts only in demo mode 2 once the header has been read.
bool Playing(const TRoom& room) {
  return room.DemoMode == 2 && !room.DemoHeaderDue;
}

}  // namespace

void AddTimedemoFrame(TTimedemoFigures& f, double ms) {
  // The first frame sets both minimum and maximum, so the zero start values never survive.
  if (f.Frames == 0 || ms < f.MinMs) f.MinMs = ms;
  if (f.Frames == 0 || ms > f.MaxMs) f.MaxMs = ms;
  f.Frames++;
  f.Seconds += ms / 1000.0;
}

std::string TimedemoSummary(const TTimedemoFigures& f) {
  // Both divisions are guarded against zero: 500 frames in 2.5 seconds give 200.0 fps and an
  // average of 5.00 ms.
  const double fps = f.Seconds > 0 ? f.Frames / f.Seconds : 0;
  const double avg = f.Frames > 0 ? f.Seconds * 1000.0 / f.Frames : 0;
  return std::to_string(f.Frames) + " frames, " + Fixed(f.Seconds, 3) + " seconds, " +
         Fixed(fps, 1) + " fps (frame ms min " + Fixed(f.MinMs, 2) + " avg " + Fixed(avg, 2) +
         " max " + Fixed(f.MaxMs, 2) + ")";
}

int RunTimedemo() {
  const std::string label = "timedemo: " + TimedemoName;
  PlayDemo(TimedemoName);
  TTimedemoFigures figures;
  TRoom& room = ClientRoom();
  // The view follows the leader so the run draws the match, not a wall.
  while (ClientRunning && room.DemoWanted == 2) {
    // Leaving the game screen ends the run only after playback has started.
    if (Playing(room) && ClientMode != cmGame) break;  // the user left the game screen
    if (FollowMode == 0) FollowMode = 2;
    // Sampled before the frame, so the frame that reads the header is not timed.
    const bool counted = Playing(room);
    const double start = NowMs();
    ClientFrame(false);
    if (counted) AddTimedemoFrame(figures, NowMs() - start);
  }
  // Exit status 0 needs exactly the "demo end" reason; any other reason, or none, reports a stop
  // and returns 1.
  const bool finished = PlaybackEndReason == "demo end";
  if (finished)
    Say(label + ": " + TimedemoSummary(figures));
  else
    Say(label + ": stopped (" + (PlaybackEndReason.empty() ? "interrupted" : PlaybackEndReason) +
        ") after " + TimedemoSummary(figures));
  ClientShutdown();
  return finished ? 0 : 1;
}

void ResetTimedemo() {
  TimedemoName.clear();
}
