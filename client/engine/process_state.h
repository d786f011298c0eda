// The engine's process-wide state, put back as the process starts with it.
//
// Glossary
//   ResetEngineState  finishes the sprite manager (window and GL released) and the script host,
//                     forgets the data packs, restores the engine's default game options,
//                     empties the command line, turns singleplayer off, and closes the log
//                     with its time, thread and debug-output settings off
// The client's entry runs once per process and never needs it; tests reset between cases so
// that none depends on what an earlier one left (the product's half: ResetClientOptions).
#pragma once

void ResetEngineState();
