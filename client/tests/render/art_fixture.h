// Art files in a game folder of the test's own: loose files under data\ and ZIP data packs.
#pragma once

#include <map>
#include <string>

#include "image_fixtures.h"
#include "render_fixture.h"
#include "work_folder.h"

class ArtTest : public RenderTest {
protected:
    void TearDown() override;

    // `name` is relative to the game folder, with '/'.
    static void WriteLoose(const std::string& name, const Bytes& bytes);
    // A pack data/<packName> holding the entries (names with '/'), registered with the engine.
    static void AddPack(const std::string& packName, const std::map<std::string, Bytes>& entries);
    // The log so far (the test's log file, opened by StartLog).
    static void StartLog();
    static std::string LogText();
    static int Count(const std::string& text, const std::string& what);

    ScopedWorkFolder folder;
};
