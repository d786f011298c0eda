/*
 * Sets up art in the test's work folder and reads back what the engine logged about it. A test
 * writes loose files or zipped packs, which AddPack also registers, and has to call StartLog
 * before the loads whose lines LogText should return. TearDown unregisters the packs and closes
 * the log while `folder` still exists.
 */
#include "art_fixture.h"

#include <filesystem>
#include <fstream>

#include "data_pack.h"
#include "engine/file_manager.h"
#include "engine/log.h"

void ArtTest::TearDown()
{
    RenderTest::TearDown();
    FileManager::ClearDataFiles();
    LogFinish();
}

void ArtTest::WriteLoose(const std::string& name, const Bytes& bytes)
{
    std::filesystem::path path(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void ArtTest::AddPack(const std::string& packName, const std::map<std::string, Bytes>& entries)
{
    std::filesystem::create_directories("data");
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& [name, bytes] : entries)
        files.emplace_back(name, AsText(bytes));
    MakePack("data/" + packName, files);
    ASSERT_TRUE(FileManager::LoadDataFile("data\\" + packName));
}

void ArtTest::StartLog()
{
    ASSERT_TRUE(LogToFile("art.log"));
}

std::string ArtTest::LogText()
{
    return ReadFile("art.log");
}

int ArtTest::Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // Stepping one character past a hit also counts overlapping matches.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
