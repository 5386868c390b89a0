// Map files, the map table and loading maps into rooms.
#pragma once

// Builds the map table: the built-in default map as entry 0, then maps/*.krvm.
void ScanMaps();
