#include "common/sim/settings.h"

void ReadRoomSettings(const std::string&) {}
