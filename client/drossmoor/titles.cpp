#include "drossmoor/titles.h"

#include "engine/command_line.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t titleSize = 4096;
char windowTitle[titleSize] = "Drossmoor";
bool windowTitleDone = false;

constexpr int messageUnits = 4096;

}  // namespace

const char* WindowTitle()
{
    if (windowTitleDone)
        return windowTitle;
    windowTitleDone = true;
    if (Singleplayer)
        std::strncat(windowTitle, " Singleplayer", titleSize - std::strlen(windowTitle) - 1);
    return windowTitle;
}

void ShowUserMessage(const char* text)
{
    char16_t wide[messageUnits];
    if (Platform::Utf8ToUtf16(text, wide, messageUnits) == 0) {
        // Too long for the box's buffer: show the text cut to it, never half a surrogate pair.
        // A UTF-8 text never needs more UTF-16 units than it has bytes.
        std::vector<char16_t> all(std::strlen(text) + 1);
        Platform::Utf8ToUtf16(text, all.data(), static_cast<int>(all.size()));
        size_t keep = messageUnits - 1;
        if (all[keep - 1] >= 0xD800 && all[keep - 1] <= 0xDBFF)
            --keep;
        std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep), wide);
        wide[keep] = u'\0';
    }
    Platform::ShowMessageBoxOk(wide, u"Drossmoor");
}
