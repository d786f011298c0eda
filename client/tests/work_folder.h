// A fresh working folder for one test: created under the system's temporary folder, made the
// current folder, and removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class ScopedWorkFolder {
public:
    ScopedWorkFolder()
    {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("drossmoor-client-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~ScopedWorkFolder()
    {
        std::error_code error;
        std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(path, error);
    }
    ScopedWorkFolder(const ScopedWorkFolder&) = delete;
    ScopedWorkFolder& operator=(const ScopedWorkFolder&) = delete;

private:
    std::filesystem::path path;
    std::filesystem::path previous;
};

inline void WriteTextFile(const std::filesystem::path& name, const std::string& text)
{
    if (name.has_parent_path())
        std::filesystem::create_directories(name.parent_path());
    std::ofstream(name, std::ios::binary) << text;
}

inline std::string ReadTextFile(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
