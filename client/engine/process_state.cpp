/*
 * Finishes the managers and script host while the options and data packs are still in place, then
 * restores the globals. The log closes after them, so it stays available during their shutdown.
 */
#include "engine/process_state.h"

#include "engine/client.h"
#include "engine/command_line.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/render/sprite_manager.h"
#include "engine/resource_manager.h"
#include "engine/script.h"

void ResetEngineState()
{
    ResMngr.Finish();
    SprMngr.Finish();
    Script::Finish();
    FileManager::ClearDataFiles();
    GameOpt = GameOptions();
    CommandLine.clear();
    Singleplayer = false;
    Self = nullptr;
    LogFinish();
    LogToDebugOutput(false);
    LogWithTime(false);
    LogWithThread(false);
}
