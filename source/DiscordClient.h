#pragma once

#include <optional>
#include <string>

struct lua_State;

// Publishes what the player is doing to a locally running chat client as rich presence.
class DiscordClient {
public:
    static inline bool isInitialized = false;
    // The application under which the presence shows; a setting so that forks can use their own.
    static std::string clientID;

    static void initialize();
    static void shutdown();
    // endTimestamp is the remaining time in milliseconds; it becomes an absolute time.
    static void changePresence(const std::string& details, const std::string& state,
                               const std::string& smallImageKey = "", bool hasStartTimestamp = false,
                               std::optional<double> endTimestamp = std::nullopt);
    static void addLuaCallbacks(lua_State* lua);

    static void onReady();
    static void onError(int code, const std::string& message);
    static void onDisconnected(int code, const std::string& message);

    // The background thread's body: connects, then services the connection every 2 s until the
    // program ends.
    DiscordClient();

    // Connection set-up without the endless loop; the thread body and tests use it.
    static void startClient();
};
