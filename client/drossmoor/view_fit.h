// The zoom fit on entering a local map, as the engine's map handlers start it. The fit and the
// centre adjustment themselves are hex manager operations (hex_manager.h lists them); their
// bodies live in view_fit.cpp beside these.
//
// Glossary
//   zoomFitPending        the next centring on the player's critter runs the zoom fit
//   ResetZoomForMapLoad   the load-map handler: zoom 1.0, and the fit pending on local maps
//   OnChosenCentred       what the add-critter handler runs after centring on the player
#pragma once

#include <cstdint>

class HexManager;

extern bool zoomFitPending;
void ResetZoomForMapLoad(uint32_t mapId);
void OnChosenCentred(HexManager& hex, int hx, int hy);
