/*
 * Loads the named map whole before touching the client, so a failed load is logged and leaves the
 * client exactly as it was.
 */
#include "engine/local_session.h"

#include "engine/client.h"
#include "engine/log.h"
#include "engine/map_file.h"

bool StartLocalSession(DAClient& client, const std::string& mapName)
{
    MapData map;
    if (!LoadMapFile(mapName, map)) {
        WriteLogF("StartLocalSession", " - Local map<%s> not entered.\n", mapName.c_str());
        return false;
    }
    client.Net_OnLoadMap(map);
    for (const MapCritter& critter : map.Critters)
        client.Net_OnAddCritter(critter);
    return true;
}
