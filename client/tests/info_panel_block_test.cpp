// The information panel's text, line for line, with its frame-rate notes and the 32-bit total.
#include "drossmoor/info_panel_block.h"
#include "engine/game_options.h"
#include "named_cases.h"

#include <gtest/gtest.h>

namespace {

using case_printing::operator<<;

// Each row sets the four inputs and gives only the two stretches of text that depend on them; the
// rest of the panel is spelled out once in the test body.
struct PanelCase {
    const char* name;
    bool vsync;
    // The sign picks the wording: 100 reads "limit 100", -60 reads "limit 60, sleep" with the
    // minus dropped, and 0 reads "limit 0". With vsync on, the row's 100 reads as 0.
    int fixedFps;
    // The total is summed in 32 bits: 4000000000 + 500000000 = 4500000000, less 4294967296, reads
    // 205032704.
    uint32_t sent, received;
    const char* fpsLine;
    const char* traffic;
};

class InfoPanelText : public ::testing::TestWithParam<PanelCase> {};

TEST_P(InfoPanelText, ReadsLineForLine)
{
    const PanelCase& c = GetParam();
    GameOpt.Ping = 35;
    GameOpt.FPS = 60;
    GameOpt.VSync = c.vsync;
    GameOpt.FixedFPS = c.fixedFps;
    GameOpt.SoundVolume = 100;
    GameOpt.MusicVolume = 80;
    // The leading :: is needed because the fixture class of the same name hides the function here.
    EXPECT_EQ(::InfoPanelText(c.sent, c.received),
              std::string("|0xFFBBBBBB Drossmoor\nby Wanderers for Wanderers\nProofrun 2\n"
                          "Client version 0438\n\nPing: 35 ms\n") +
                  c.fpsLine + "\n\nTraffic, bytes:\n" + c.traffic + "\n\nSound: 100\nMusic: 80\n");
}

// clang-format off
const PanelCase panelCases[] = {
    {"Defaults", false, 100, 1000, 2500, "FPS: 60 (limit 100)",
     "Sent: 1000\nReceived: 2500\nTotal: 3500"},
    {"VSyncHidesTheLimit", true, 100, 0, 0, "FPS: 60 (limit 0, VSync)",
     "Sent: 0\nReceived: 0\nTotal: 0"},
    {"NegativeLimitSleeps", false, -60, 0, 0, "FPS: 60 (limit 60, sleep)",
     "Sent: 0\nReceived: 0\nTotal: 0"},
    {"NoLimit", false, 0, 0, 0, "FPS: 60 (limit 0)", "Sent: 0\nReceived: 0\nTotal: 0"},
    {"TotalWrapsAt32Bits", false, 100, 4000000000u, 500000000u, "FPS: 60 (limit 100)",
     "Sent: 4000000000\nReceived: 500000000\nTotal: 205032704"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Values, InfoPanelText, ::testing::ValuesIn(panelCases),
                         CaseName());

TEST(InfoPanelVolumes, ReadAsSigned)
{
    GameOpt.SoundVolume = 0;
    // Read as a signed byte, 200 is 200 - 256 = -56.
    GameOpt.MusicVolume = 200;
    std::string text = ::InfoPanelText(0, 0);
    EXPECT_NE(text.find("\nSound: 0\nMusic: -56\n"), std::string::npos) << text;
}

}  // namespace
