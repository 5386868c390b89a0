#include "common/sim/rooms.h"

void SimulationTick() {}
