// The engine log: its tags, line prefixes and closing.
#include "engine/log.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

namespace {

TEST(Log, TaggedLinesPrefixesAndClosing)
{
    ScopedWorkFolder folder;
    ASSERT_TRUE(LogToFile("engine.log"));
    WriteLog("Graphics: %s.\n", "Classic");
    // The tag goes straight before the text with nothing between, so the separating " - " has to
    // be part of the format.
    WriteLogF("SpriteManager::LoadAnimation", " - Extension not found, file<%s>.\n", "x");
    LogWithTime(true);
    WriteLog("timed\n");
    LogWithTime(false);
    LogWithThread(true);
    // The join has to come before the prefix is switched off and the log closed, or the worker's
    // line could lose its prefix or be missing.
    std::thread([] {
        LogSetThreadName("worker");
        WriteLog("threaded\n");
    }).join();
    LogWithThread(false);
    LogFinish();
    EXPECT_FALSE(LogFileOpen());
    // The regex must match the whole file, so this line reaching it after closing would fail the
    // test.
    WriteLog("lost\n");

    std::string text = ReadTextFile("engine.log");
    EXPECT_TRUE(std::regex_match(
        text, std::regex("Graphics: Classic\\.\n"
                         "SpriteManager::LoadAnimation - Extension not found, file<x>\\.\n"
                         "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] timed\n"
                         "\\[worker\\] threaded\n")))
        << text;
}

}  // namespace
