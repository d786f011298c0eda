// How "CustomCall" cuts its command line into tokens, and the call itself for native callers.
//
// Glossary
//   RunCustomCall     what the script function "CustomCall" does and returns, for a command line
//                     and a separator
//   SplitCustomCall   empty separator: the whole text is the one token; otherwise tokens end at
//                     each occurrence of the separator's first character, as a line reader with
//                     that delimiter reads them (a trailing separator adds no empty token, an
//                     empty text gives none)
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SplitCustomCall(const std::string& command, const std::string& separator);
std::string RunCustomCall(const std::string& command, const std::string& separator);
