// Rooms and match rules: the tick order, player states, spawning, the clock, frags.
#pragma once

// One tick of the world: every room's tick, then every player slot's tick.
void SimulationTick();
