// Writes 0xAARRGGBB pixels, rows top first, as an 8-bit RGBA PNG file (host path).
//
// PngFileWriter takes the rows in bands as they come and compresses them straight into the
// file, so an image of any size costs one band and the compressor's state; SavePng writes a
// whole image held in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

class PngFileWriter {
public:
    PngFileWriter() = default;
    ~PngFileWriter();
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

    // Creates the file and writes the header; false when it cannot or the size is not positive.
    bool Open(const std::string& hostPath, int width, int height);
    // The next `rows` rows, `width` pixels each; `opaque` writes alpha 255 whatever it holds.
    bool WriteRows(const uint32_t* pixels, int rows, bool opaque);
    // After the last row: ends the image and closes the file; false on any failure since Open.
    // A file that fails, or whose writer goes before Finish, is removed: no half image stays.
    bool Finish();

private:
    bool Deflate(int flush);
    bool PutChunk(const char* type, const uint8_t* data, size_t size);
    void Close();

    std::string path;
    std::FILE* file = nullptr;
    bool finished = false;
    z_stream stream = {};
    bool streamOpen = false;
    bool ok = false;
    int width = 0;
    int rowsLeft = 0;
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
};

bool SavePng(const std::string& hostPath, int width, int height,
             const std::vector<uint32_t>& pixels);
