// The engine's network buffers and the messages the client writes into them.
//
// Glossary
//   BufferManager        a growing byte buffer; `<<` appends values little-endian, Push raw
//                        bytes (strings go without terminator)
//   NETMSG_RUN_SERVER_SCRIPT  the run-server-script message's id; its layout is in
//                        DAClient::Net_SendRunScript (engine/net.cpp)
//   NetMaxLength16       the longest name, text or value list a message's 16-bit lengths hold
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t NETMSG_RUN_SERVER_SCRIPT = 0xBD5A7FAA;
constexpr size_t NetMaxLength16 = 0xFFFF;

class BufferManager {
public:
    BufferManager& operator<<(uint8_t value) { return Put(value, 1); }
    BufferManager& operator<<(bool value) { return Put(value ? 1 : 0, 1); }
    BufferManager& operator<<(uint16_t value) { return Put(value, 2); }
    BufferManager& operator<<(uint32_t value) { return Put(value, 4); }
    BufferManager& operator<<(int32_t value) { return Put(static_cast<uint32_t>(value), 4); }
    void Push(const void* bytes, size_t size);

    const uint8_t* Data() const { return data.data(); }
    size_t Size() const { return data.size(); }
    bool IsEmpty() const { return data.empty(); }
    void Reset() { data.clear(); }

private:
    BufferManager& Put(uint32_t value, int bytes);
    std::vector<uint8_t> data;
};
