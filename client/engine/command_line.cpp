#include "command_line.h"

std::string CommandLine;
bool Singleplayer = false;

void SetCommandLine(int argc, const char* const* argv)
{
    // The engine keeps the text in an 8192-byte buffer; what does not fit is cut.
    constexpr size_t limit = 8191;
    CommandLine.clear();
    for (int i = 0; i < argc; ++i) {
        CommandLine += argv[i];
        CommandLine += ' ';
    }
    if (CommandLine.size() > limit)
        CommandLine.resize(limit);
}
