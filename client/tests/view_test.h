// The view tests' fixtures: a hex manager on a map of the test's own at a chosen real window
// size, with the game options and the real size put back after each test.
#pragma once

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct Window {
    int realWidth, realHeight;
};

// Game options and the real size as a test leaves them; restored after each test.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = GameOpt;
        savedWidth = RealScreenWidth;
        savedHeight = RealScreenHeight;
        SetWindow({2560, 1440});
    }
    void TearDown() override
    {
        hex.reset();
        LogFinish();
        GameOpt = savedOptions;
        RealScreenWidth = savedWidth;
        RealScreenHeight = savedHeight;
    }
    static void SetWindow(Window w, int uiScale = 100)
    {
        RealScreenWidth = w.realWidth;
        RealScreenHeight = w.realHeight;
        GameOpt.ScreenWidth = w.realWidth * 100 / uiScale;
        GameOpt.ScreenHeight = w.realHeight * 100 / uiScale;
    }
    // A map of w x h hexes with a rectangle of scroll blockers on columns x0, x1 and rows
    // y0, y1 (between them); no rectangle when x1 is 0.
    void LoadBoxMap(int w, int h, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0, uint32_t id = 7)
    {
        MapData map;
        map.MapId = id;
        map.Width = static_cast<uint16_t>(w);
        map.Height = static_cast<uint16_t>(h);
        if (x1)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool onColumn = (x == x0 || x == x1) && y >= y0 && y <= y1;
                    bool onRow = (y == y0 || y == y1) && x >= x0 && x <= x1;
                    if (onColumn || onRow)
                        map.Blockers.push_back(static_cast<uint32_t>(y * w + x));
                }
        hex = std::make_unique<HexManager>();
        ASSERT_TRUE(hex->LoadMap(map, {}));
    }
    void Block(int x, int y) { hex->SetScrollBlock(x, y, true); }
    // Blocks every hex that does not lie strictly between columns x0, x1 and rows y0, y1.
    void BlockOutside(int x0, int y0, int x1, int y1)
    {
        for (int y = 0; y < hex->GetMaxHexY(); ++y)
            for (int x = 0; x < hex->GetMaxHexX(); ++x)
                if (x <= x0 || x >= x1 || y <= y0 || y >= y1)
                    Block(x, y);
    }

    GameOptions savedOptions;
    int savedWidth = 0, savedHeight = 0;
    std::unique_ptr<HexManager> hex;
};

class ZoomFitTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(LogToFile("zoomfit.log"));
    }
    std::string Log()
    {
        LogFinish();
        std::string text = ReadTextFile("zoomfit.log");
        LogToFile("zoomfit.log");
        return text;
    }
    static std::string FitLine(const std::string& text)
    {
        size_t at = text.find("Zoom fit on map entry: ");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at + 1);
    }
    // A hexagonal map whose blocker box (hexes 31..90 x 21..120) is narrower and shorter than
    // the view of a wide window at zoom 1.0; the player stands in its middle.
    void EnterSmallBox()
    {
        LoadBoxMap(200, 200);
        BlockOutside(30, 20, 91, 121);
        hex->FindSetCenter(60, 70);
    }
    ScopedWorkFolder folder;
};
