#include "game_options.h"

GameOptions GameOpt;
