// Playing a map without a game server: the switch "-LocalMap <name>" names a map file
// (data\maps\<name>.dmap, loose or in a data pack), whose contents reach the client's handlers
// in the order a server sends them: the map load, then each critter.
//
// Glossary
//   LocalMapSwitch     "-LocalMap"
//   StartLocalSession  false (logged) when the map cannot be loaded; the client then has no map
#pragma once

#include <string>

class DAClient;

constexpr const char* LocalMapSwitch = "-LocalMap";

bool StartLocalSession(DAClient& client, const std::string& mapName);
