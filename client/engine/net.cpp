// The client's network side: the connection to the game server and its end (also Escape's
// step in the game), the transport of the outgoing buffer, and the messages that the scripts
// and plug-ins send.
#include "engine/client.h"

#include "engine/log.h"

#include <cstring>

bool DAClient::NetConnect(const std::string& host, uint16_t port)
{
    netSocket = Platform::Socket::Connect(host, port);
    if (!netSocket) {
        WriteLogF("DAClient::NetConnect", " - Can't connect to<%s:%u>.\n", host.c_str(),
                  static_cast<unsigned>(port));
        return false;
    }
    IsConnected = true;
    return true;
}

void DAClient::NetOutput()
{
    if (!IsConnected || !netSocket || Bout.IsEmpty())
        return;
    if (!netSocket.Send(Bout.Data(), Bout.Size())) {
        WriteLogF("DAClient::NetOutput", " - Send fail, connection closed.\n");
        NetDisconnect();
        return;
    }
    BytesSend += static_cast<uint32_t>(Bout.Size());
    Bout.Reset();
}

// Message: id, length (of all of it), unsafe, name length and name, p0, p1, p2, text length
// and text, value count and values; lengths 16-bit, strings without terminator.
bool DAClient::Net_SendRunScript(bool unsafe, const char* funcName, int p0, int p1, int p2,
                                 const char* p3, const uint32_t* p4, size_t count)
{
    const size_t nameLength = std::strlen(funcName);
    const size_t textLength = p3 ? std::strlen(p3) : 0;
    if (nameLength > NetMaxLength16 || textLength > NetMaxLength16 || count > NetMaxLength16) {
        WriteLogF("DAClient::Net_SendRunScript",
                  " - Message not sent, name<%u> text<%u> values<%u>, at most 65535 each.\n",
                  static_cast<unsigned>(nameLength), static_cast<unsigned>(textLength),
                  static_cast<unsigned>(count));
        return false;
    }
    const uint16_t name16 = static_cast<uint16_t>(nameLength);
    const uint16_t text16 = static_cast<uint16_t>(textLength);
    const uint16_t count16 = p4 ? static_cast<uint16_t>(count) : 0;
    const uint32_t length = 27 + name16 + text16 + 4u * count16;
    Bout << NETMSG_RUN_SERVER_SCRIPT << length << unsafe << name16;
    Bout.Push(funcName, name16);
    Bout << static_cast<int32_t>(p0) << static_cast<int32_t>(p1) << static_cast<int32_t>(p2)
         << text16;
    Bout.Push(p3, text16);
    Bout << count16;
    for (uint16_t i = 0; i < count16; ++i)
        Bout << p4[i];
    return true;
}

void DAClient::NetDisconnect()
{
    if (!IsConnected)
        return;
    WriteLog("Disconnect.\n");
    IsConnected = false;
    netSocket = Platform::Socket();
}

void DAClient::TryExit()
{
    if (IsConnected)
        NetDisconnect();
    else
        quitRequested = true;
}
