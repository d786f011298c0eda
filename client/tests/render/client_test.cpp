// The client object's set-up in a game folder: the font it draws its texts with comes from the
// client's own data through the file manager, loose or from a data pack.
#include "render_fixture.h"

#include <filesystem>
#include <string>

#include "../data_pack.h"
#include "../named_cases.h"
#include "../work_folder.h"
#include "engine/client.h"
#include "engine/log.h"
#include "engine/render/font.h"

namespace {

using case_printing::operator<<;

// Missing puts no font in the folder, so set-up has to cope without one.
enum class FontPlace { Loose, InPack, Missing };

struct FontCase {
    const char* name;
    FontPlace place;
};

class ClientFont : public RenderTest, public ::testing::WithParamInterface<FontCase> {
protected:
    ScopedWorkFolder folder;
};

TEST_P(ClientFont, ComesFromTheClientsData)
{
    const FontCase& c = GetParam();
    if (c.place == FontPlace::Loose) {
        CopyShippedFont();
    } else if (c.place == FontPlace::InPack) {
        std::filesystem::create_directories("data");
        // The entry's name inside the pack is relative to the data folder and matches the loose
        // file's path there.
        MakePack("data/client.zip", {{"fonts/DejaVuSans.ttf", ReadFile(kShippedFont)}});
    }
    // The log is opened before Init, so that a message about the font lands in the file read
    // below.
    LogToFile("client.log");
    Open({800, 600, 100});
    DAClient client;
    // Init must succeed in all three cases: a missing font costs the texts, not the start.
    ASSERT_TRUE(client.Init());
    LogFinish();

    const bool missing = c.place == FontPlace::Missing;
    EXPECT_EQ(SprMngr.GetFont(0) == nullptr, missing);
    // The message has to appear exactly when the font is missing, so a needless warning fails the
    // test as much as an absent one.
    EXPECT_EQ(ReadFile("client.log")
                      .find("Font<fonts\\DejaVuSans.ttf> not loaded, the frame "
                            "shows no text.\n") != std::string::npos,
              missing);
    // Without a font there is no line height to ask for; with one, a height above 0 shows that it
    // was really loaded.
    if (!missing) {
        EXPECT_GT(SprMngr.FontLineHeight(SprMngr.GetFont(0)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ClientFont,
                         ::testing::Values(FontCase{"Loose", FontPlace::Loose},
                                           FontCase{"InPack", FontPlace::InPack},
                                           FontCase{"Missing", FontPlace::Missing}),
                         CaseName());

}  // namespace
