/*
 * Joins the program's arguments into one global text and answers questions about switches by
 * searching it. SetCommandLine has to run first, because until then the text is empty. SwitchValue
 * returns a view into CommandLine, so a later SetCommandLine call invalidates it, while
 * CommandLineWord returns its own copy.
 */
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

bool HasSwitch(std::string_view name)
{
    return CommandLine.find(name) != std::string::npos;
}

std::optional<std::string_view> SwitchValue(std::string_view name)
{
    const std::string_view line(CommandLine);
    const size_t at = line.find(name);
    if (at == std::string_view::npos)
        return std::nullopt;
    // In "a.exe -Port 40 " the name "-Port" is found at 6, so start is 6 + 5 + 1 = 12, the "4".
    const size_t start = at + name.size() + 1;
    return start < line.size() ? line.substr(start) : std::string_view();
}

std::string CommandLineWord(std::string_view name)
{
    constexpr std::string_view kBlanks = " \t";
    const std::optional<std::string_view> value = SwitchValue(name);
    if (!value)
        return "";
    const size_t begin = value->find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return "";
    const size_t end = value->find_first_of(kBlanks, begin);
    return std::string(value->substr(begin, end == std::string_view::npos ? end : end - begin));
}
