// The results file of a finished match in a room with flag S.
#pragma once
#include <string>
#include <vector>

#include "common/sim/world.h"

// "r<room>_<stamp>_<map>.csv" with the map part made safe for a file name.
std::string ResultsFileName(const TRoom& room, const std::string& stamp);
// The file's lines in order, without line ends.
std::vector<std::string> ResultsLines(const TRoom& room);
// Writes the lines to path, one per line; false when the file cannot be written.
bool WriteResultsFile(const TRoom& room, const std::string& path);
// Writes the file when one is pending, then clears the pending mark. A file that
// cannot be written is reported on the console and in out.txt.
void WriteResults(TRoom& room);
// Lets the shared match rules write results through Hooks.WriteResults.
void InstallResultsHook();
