// The client's command-line text and the engine's process-wide start-up flags.
//
// Glossary
//   CommandLine      every program argument, the program's path first, each followed by one
//                    blank; at most 8191 bytes (an 8192-byte text with its terminator)
//   SetCommandLine   assembles CommandLine from main's arguments
//   Singleplayer     the engine's singleplayer mode; the entry sets it from "-Singleplayer"
//   CommandLineWord  the word that follows a switch (its value starts one character after it);
//                    empty when the switch is absent or no word follows
#pragma once

#include <string>
#include <string_view>

extern std::string CommandLine;
extern bool Singleplayer;

void SetCommandLine(int argc, const char* const* argv);
std::string CommandLineWord(std::string_view switchName);
