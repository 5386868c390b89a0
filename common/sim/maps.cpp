#include "common/sim/maps.h"

void ScanMaps() {}
