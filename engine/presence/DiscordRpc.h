#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Client side of the local chat application's rich-presence IPC: length-prefixed JSON frames over
// a Unix domain socket. All operations are safe to call from any thread; handlers run on the
// thread that calls process().
struct DiscordPresence {
    std::string details;
    std::string state;
    std::string largeImageKey;
    std::string largeImageText;
    std::string smallImageKey;
    std::string smallImageText;
    int64_t startTimestamp = 0;
    int64_t endTimestamp = 0;
};

struct DiscordRpcOptions {
    std::string clientID;
    std::function<void()> onReady;
    std::function<void(int, const std::string&)> onError;
    std::function<void(int, const std::string&)> onDisconnected;
};

class DiscordRpc {
public:
    enum Opcode : uint32_t { HANDSHAKE = 0, FRAME = 1, CLOSE = 2, PING = 3, PONG = 4 };

    static void start(const DiscordRpcOptions& options);
    // Connects when needed, reads what the peer sent, runs pending handlers, sends pending presence.
    static void process();
    // Keeps only the latest record while not connected; it is sent once the peer is ready.
    static void presence(const DiscordPresence& presence);
    // After this every call does nothing until the next start().
    static void shutdown();

    static bool isConnected();

    // Socket paths tried in order: discord-ipc-0..9 under $XDG_RUNTIME_DIR, then $TMPDIR, then /tmp.
    static std::vector<std::string> candidatePaths();
};
