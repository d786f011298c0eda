#include "engine/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Every switch of the client goes through one parser; the word after a switch ends at a blank
// or a tab, as the configuration reader's blanks do.
TEST(SwitchParser, ValueAndWordAfterTheSwitch)
{
    struct Case {
        std::vector<const char*> argv;
        const char* word;
    };
    const Case cases[] = {
        {{"Drossmoor", "-LocalMap", "town", "-X"}, "town"},
        {{"Drossmoor", "-LocalMap=town"}, "town"},
        {{"Drossmoor", "-LocalMap", "\tshot\tone.png"}, "shot"},
        {{"Drossmoor", "-LocalMap"}, ""},
        {{"Drossmoor", "-LocalMap", " "}, ""},
        {{"Drossmoor"}, ""},
    };
    for (const Case& c : cases) {
        SetCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(CommandLineWord("-LocalMap"), c.word) << CommandLine;
    }

    const char* argv[] = {"Drossmoor", "-Light", "-FullScreen"};
    SetCommandLine(3, argv);
    EXPECT_EQ(SwitchValue("-Light"), "-FullScreen ");
    EXPECT_EQ(SwitchValue("-FullScreen"), "");
    EXPECT_EQ(SwitchValue("-VSync"), std::nullopt);
    EXPECT_TRUE(HasSwitch("Light"));
    EXPECT_FALSE(HasSwitch("-light"));
}

}  // namespace
