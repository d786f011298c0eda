// The client's command-line text, its one switch parser, and the engine's process-wide
// start-up flags.
//
// Glossary
//   CommandLine      every program argument, the program's path first, each followed by one
//                    blank; at most 8191 bytes (an 8192-byte text with its terminator)
//   SetCommandLine   assembles CommandLine from main's arguments
//   Singleplayer     the engine's singleplayer mode; the entry sets it from "-Singleplayer"
//   switch           a text found as a plain, case-sensitive substring anywhere in CommandLine
//                    (the program's path included); its first occurrence counts
//   HasSwitch        whether the switch occurs
//   SwitchValue      the text from one character after the switch (that character, normally
//                    the blank between arguments or "=", is skipped whatever it is); empty when
//                    that lies past the end, nullopt when the switch is absent
//   CommandLineWord  the blank-delimited word that SwitchValue starts with, blanks (and tabs)
//                    before it skipped; empty when the switch is absent or no word follows
#pragma once

#include <optional>
#include <string>
#include <string_view>

extern std::string CommandLine;
extern bool Singleplayer;

void SetCommandLine(int argc, const char* const* argv);
bool HasSwitch(std::string_view name);
std::optional<std::string_view> SwitchValue(std::string_view name);
std::string CommandLineWord(std::string_view name);
