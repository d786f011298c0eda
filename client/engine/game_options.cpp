/*
 * Defines the one shared options object, starting from its field defaults.
 */
#include "engine/game_options.h"

GameOptions GameOpt;
