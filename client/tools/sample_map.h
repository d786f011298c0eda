// The sample map of demos and benchmarks: grass and dirt tiles on every hex, a ring of scroll
// blockers INSET hexes in from the edges drawn as wall (none for 0), a crate every few hexes,
// the player's critter in the middle and four others around it.
#pragma once

#include "engine/map_file.h"

MapData MakeSampleMap(int width, int height, int inset, uint32_t mapId);
