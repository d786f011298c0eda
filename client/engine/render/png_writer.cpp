/*
 * Streams pixel rows through zlib into a PNG file, holding one row and one buffer of compressed
 * bytes. Open comes first, then WriteRows until the promised rows are in, then Finish. A failure
 * clears the shared ok flag, which stays down until the next Open, and closing removes a file that
 * was not finished with ok still set.
 */
#include "engine/render/png_writer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace {

// Compressed bytes are written out as IDAT chunks of this size.
constexpr size_t kChunkBytes = 1 << 16;

// PNG stores its integers with the high byte first, whatever the machine's order.
void PutU32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

}  // namespace

PngFileWriter::~PngFileWriter()
{
    Close();
}

void PngFileWriter::Close()
{
    if (streamOpen)
        deflateEnd(&stream);
    streamOpen = false;
    if (!file)
        return;
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    if (std::fclose(file) != 0)
        ok = false;
    file = nullptr;
    if (!finished || !ok) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::u8path(path), ignored);
    }
}

bool PngFileWriter::PutChunk(const char* type, const uint8_t* data, size_t size)
{
    uint8_t head[8];
    PutU32(head, static_cast<uint32_t>(size));
    std::copy(type, type + 4, head + 4);
    // The checksum covers the type and the data but not the length.
    uLong crc = crc32(0L, head + 4, 4);
    // For a null buffer crc32 returns its initial value, which would discard the type's checksum
    // in the empty IEND chunk.
    if (size)
        crc = crc32(crc, data, static_cast<uInt>(size));
    uint8_t tail[4];
    PutU32(tail, static_cast<uint32_t>(crc));
    ok = ok && std::fwrite(head, 1, sizeof(head), file) == sizeof(head) &&
         (!size || std::fwrite(data, 1, size, file) == size) &&
         std::fwrite(tail, 1, sizeof(tail), file) == sizeof(tail);
    return ok;
}

bool PngFileWriter::Open(const std::string& hostPath, int w, int h)
{
    // An unfinished earlier image is closed while path still names it, so the right file is
    // removed.
    Close();
    ok = false;
    finished = false;
    path = hostPath;
    // The bound keeps the row length, w * 4 + 1, within a signed 32-bit integer.
    if (w <= 0 || h <= 0 || w > (0x7FFFFFFF - 1) / 4)
        return false;
    file = Platform::OpenFile(hostPath, "wb");
    if (!file)
        return false;
    if (deflateInit(&stream, 6) != Z_OK) {
        Close();
        return false;
    }
    streamOpen = true;
    ok = true;
    width = w;
    rowsLeft = h;
    row.assign(static_cast<size_t>(w) * 4 + 1, 0);  // filter byte 0 (none), then R, G, B, A
    packed.assign(kChunkBytes, 0);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ok = std::fwrite(signature, 1, sizeof(signature), file) == sizeof(signature);
    uint8_t header[13];
    PutU32(header, static_cast<uint32_t>(w));
    PutU32(header + 4, static_cast<uint32_t>(h));
    const uint8_t format[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter, no interlace
    std::copy(format, format + 5, header + 8);
    return PutChunk("IHDR", header, sizeof(header));
}

bool PngFileWriter::Deflate(int flush)
{
    for (;;) {
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        int result = deflate(&stream, flush);
        // Z_BUF_ERROR is not a failure: it comes when a full buffer forces another turn and
        // nothing is left to do.
        if (result == Z_STREAM_ERROR)
            return ok = false;
        size_t produced = packed.size() - stream.avail_out;
        if (produced && !PutChunk("IDAT", packed.data(), produced))
            return false;
        // With room left over, the compressor has taken all its input (and ended the stream
        // when asked to finish).
        if (stream.avail_out != 0 && (flush != Z_FINISH || result == Z_STREAM_END))
            return true;
    }
}

bool PngFileWriter::WriteRows(const uint32_t* pixels, int rows, bool opaque)
{
    // Too many rows spoil the whole image, not just this call.
    if (!ok || !streamOpen || rows < 0 || rows > rowsLeft)
        return ok = false;
    const uint32_t alpha = opaque ? 0xFF000000 : 0;
    for (int y = 0; y < rows; y++) {
        uint8_t* out = row.data() + 1;
        for (int x = 0; x < width; x++, out += 4) {
            // With opaque set, 0x80112233 becomes 0xFF112233 and is stored as 11 22 33 FF.
            uint32_t p = pixels[static_cast<size_t>(y) * width + x] | alpha;
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
        }
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        // Deflate takes in the whole row before it returns, so the buffer can be refilled for the
        // next one.
        if (!Deflate(Z_NO_FLUSH))
            return false;
    }
    rowsLeft -= rows;
    return true;
}

bool PngFileWriter::Finish()
{
    if (ok && streamOpen && rowsLeft == 0 && Deflate(Z_FINISH))
        PutChunk("IEND", nullptr, 0);
    else
        ok = false;
    finished = true;
    // Closing comes before the return because it can still clear ok.
    Close();
    return ok;
}

bool SavePng(const std::string& hostPath, int width, int height,
             const std::vector<uint32_t>& pixels)
{
    // The product is taken in size_t so that large sizes do not overflow int.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    PngFileWriter png;
    // If a step fails, the later ones are skipped and the writer's destructor removes the partial
    // file.
    return png.Open(hostPath, width, height) && png.WriteRows(pixels.data(), height, false) &&
           png.Finish();
}
