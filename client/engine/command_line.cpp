#include "engine/command_line.h"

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

std::string CommandLineWord(std::string_view switchName)
{
    std::string_view line(CommandLine);
    size_t at = line.find(switchName);
    if (at == std::string_view::npos || at + switchName.size() + 1 > line.size())
        return "";
    std::string_view rest = line.substr(at + switchName.size() + 1);
    size_t begin = rest.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return "";
    size_t end = rest.find_first_of(" \t", begin);
    return std::string(rest.substr(begin, end == std::string_view::npos ? end : end - begin));
}
