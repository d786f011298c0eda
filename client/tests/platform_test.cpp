// Runs against the platform layer of the host it is built for: POSIX natively, Win32 under Wine.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include "named_cases.h"
#include "work_folder.h"

#include <filesystem>
#include <string>

namespace {

using case_printing::operator<<;

// UTF-8 input and the UTF-16 text expected, without its terminator.
struct ConversionCase {
    const char* name;
    const char* utf8;
    std::u16string utf16;
};

class Utf8ToUtf16Table : public ::testing::TestWithParam<ConversionCase> {};

// The returned count includes the terminator: "Drossmoor" gives 10, and the single character
// outside the basic plane gives 3, as it takes two units. In malformed input a cut-off sequence
// becomes one replacement character, while the two bytes C0 AF become two.
TEST_P(Utf8ToUtf16Table, ConvertsLikeWindows)
{
    const ConversionCase& c = GetParam();
    char16_t out[64];
    int units = Platform::Utf8ToUtf16(c.utf8, out, 64);
    ASSERT_EQ(units, static_cast<int>(c.utf16.size()) + 1);
    EXPECT_EQ(std::u16string(out), c.utf16);
}

// clang-format off
const ConversionCase conversionCases[] = {
    {"Ascii", "Drossmoor", u"Drossmoor"},
    {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
    {"OutsideBasicPlane", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"Empty", "", u""},
    {"LoneContinuationByte", "a\x80" "b", u"a\uFFFDb"},
    {"TruncatedSequenceIsOneReplacement", "a\xE2\x82" "b", u"a\uFFFDb"},
    {"OverlongLeadByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Table, ::testing::ValuesIn(conversionCases),
                         CaseName());

// The terminator needs room too: "abcd" would take 5 units, "abc" fills the 4 exactly.
TEST(Utf8ToUtf16, TextThatDoesNotFitGivesZero)
{
    char16_t out[4];
    EXPECT_EQ(Platform::Utf8ToUtf16("abcd", out, 4), 0);
    EXPECT_EQ(Platform::Utf8ToUtf16("abc", out, 4), 4);
}

#if defined(_WIN32)
const char* systemLibrary = "kernel32.dll";
const char* systemExport = "GetTickCount";
const char* missingLibrary = "no-such-library-drossmoor.dll";
#else
const char* systemLibrary = "libm.so.6";
const char* systemExport = "cos";
const char* missingLibrary = "./no-such-library-drossmoor.so";
#endif

TEST(Library, FindsExportsOfALoadedLibrary)
{
    Platform::Library library = Platform::Library::Open(systemLibrary);
    ASSERT_TRUE(library);
    EXPECT_NE(library.Find(systemExport), nullptr);
    EXPECT_EQ(library.Find("NoSuchExportOfDrossmoor"), nullptr);

    // Moving hands the open library over: the source turns false, and the new owner still finds
    // exports.
    Platform::Library moved = std::move(library);
    EXPECT_FALSE(library);
    EXPECT_NE(moved.Find(systemExport), nullptr);
}

TEST(Library, MissingLibraryFailsWithTheSystemsError)
{
    Platform::Library library = Platform::Library::Open(missingLibrary);
    EXPECT_FALSE(library);
    // Looking in a library that never opened gives null. The error is read after this, so the
    // lookup must leave the one from Open in place.
    EXPECT_EQ(library.Find(systemExport), nullptr);
#if defined(_WIN32)
    EXPECT_EQ(Platform::LastLibraryError(), "126");  // ERROR_MOD_NOT_FOUND
#else
    // The wording is the system's own, so only the file name in it is checked.
    EXPECT_NE(Platform::LastLibraryError().find("no-such-library-drossmoor"), std::string::npos);
#endif
}

// Ties the test to its program name: renaming the build target breaks it.
TEST(ProgramFilePath, NamesThisTestProgram)
{
    std::string path = Platform::ProgramFilePath();
    EXPECT_NE(path.find("client_platform_test"), std::string::npos) << path;
}

TEST(OpenFile, NonAsciiNamesKeepTheirLetters)
{
    ScopedWorkFolder folder;
    const std::string name = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.cfg";  // "Igra" in Cyrillic
    std::FILE* file = Platform::OpenFile(name, "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("Light = 1\n", file), 0);
    // Closed before the folder is listed and the file opened again.
    std::fclose(file);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().u8string());
    // The exact list shows that the bytes of the name survived and that no second file appeared
    // under a mangled name.
    EXPECT_EQ(names, std::vector<std::string>{name});
    file = Platform::OpenFile(name, "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

}  // namespace
