#include "process_state.h"

#include "client.h"
#include "command_line.h"
#include "file_manager.h"
#include "game_options.h"
#include "log.h"
#include "render/sprite_manager.h"
#include "resource_manager.h"
#include "script.h"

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
