#include "art_fixture.h"

#include <filesystem>
#include <fstream>

#include <zip.h>

#include "file_manager.h"
#include "log.h"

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
    const std::string path = "data/" + packName;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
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
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
