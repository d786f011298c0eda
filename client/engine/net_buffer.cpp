/*
 * Appends raw bytes or integers to one vector; Put emits the low byte first, so 0x1234 becomes 34
 * 12.
 */
#include "engine/net_buffer.h"

void BufferManager::Push(const void* bytes, size_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), from, from + size);
}

BufferManager& BufferManager::Put(uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
}
