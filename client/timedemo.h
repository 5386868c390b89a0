// "-timedemo <name>": plays demos/<name> once, one playback tick per frame and
// no pacing, so the frames per second compare machines and builds; then prints
// the figures and ends the program.
#pragma once
#include <cstdint>
#include <string>

// The demo named on the command line; empty: a normal run.
extern std::string TimedemoName;

// Frame count and timings of one run.
struct TTimedemoFigures {
  uint32_t Frames = 0;
  double Seconds = 0;
  double MinMs = 0, MaxMs = 0;
};

// Adds one rendered frame of ms milliseconds.
void AddTimedemoFrame(TTimedemoFigures& f, double ms);
// "<frames> frames, <seconds> seconds, <fps> fps (frame ms min/avg/max ...)".
std::string TimedemoSummary(const TTimedemoFigures& f);

// After a successful start-up: plays the demo, prints the result, shuts the
// client down. Returns the exit status: 0 when the demo played to its end.
int RunTimedemo();
void ResetTimedemo();
