#include "DiscordClient.h"

#include <cmath>

#include "Main.h"
#include "MainMenuState.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "presence/DiscordRpc.h"
#include "sys/CrashSignals.h"
#include "sys/WallClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
std::string defaultClientID() {
    if (const char* env = std::getenv("GRIMTUNE_DISCORD_CLIENT_ID"); env && *env) return env;
    return "104218736521440256";
}
// The servicing threads live until the program's statics go: they are stopped and joined here,
// before the connection state they use is destroyed.
struct ServiceThreads {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<std::thread> threads;

    ~ServiceThreads() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }

    // False once the program is ending.
    bool sleepFor(std::chrono::seconds duration) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, duration, [this] { return stopping; });
    }
};

ServiceThreads& serviceThreads() {
    // Statics go in the reverse order of their making: the connection state is made first, so
    // that it outlives the threads that use it.
    DiscordRpc::isConnected();
    static ServiceThreads threads;
    return threads;
}
}  // namespace

std::string DiscordClient::clientID = defaultClientID();

void DiscordClient::initialize() {
    ServiceThreads& service = serviceThreads();
    std::lock_guard lock(service.mutex);
    service.threads.emplace_back([] {
        CrashSignals::prepareThread();
        try {
            DiscordClient client;
        } catch (...) {
            Main::onCrash(std::current_exception());
        }
    });
    trace("Discord Client initialized");
    isInitialized = true;
}

void DiscordClient::startClient() {
    trace("Discord Client starting...");
    DiscordRpcOptions options;
    options.clientID = clientID;
    options.onReady = &DiscordClient::onReady;
    options.onError = &DiscordClient::onError;
    options.onDisconnected = &DiscordClient::onDisconnected;
    DiscordRpc::start(options);
    trace("Discord Client started.");
}

DiscordClient::DiscordClient() {
    startClient();
    do DiscordRpc::process();
    while (serviceThreads().sleepFor(std::chrono::seconds(2)));
}

void DiscordClient::shutdown() { DiscordRpc::shutdown(); }

void DiscordClient::onReady() {
    DiscordPresence p;
    p.details = "In the Menus";
    p.largeImageKey = "icon";
    p.largeImageText = "Vexel Engine";
    DiscordRpc::presence(p);
}

void DiscordClient::onError(int code, const std::string& message) {
    trace("Error! " + std::to_string(code) + " : " + message);
}

void DiscordClient::onDisconnected(int code, const std::string& message) {
    trace("Disconnected! " + std::to_string(code) + " : " + message);
}

void DiscordClient::changePresence(const std::string& details, const std::string& state,
                                   const std::string& smallImageKey, bool hasStartTimestamp,
                                   std::optional<double> endTimestamp) {
    double now = static_cast<double>(WallClock::nowMs());
    double start = hasStartTimestamp ? now : 0.0;
    double end = endTimestamp.value_or(0.0);
    // A remaining time is counted from now even without a start time: sent as it stands it would
    // be a moment in 1970 and the client would show the song as long over. One no clock can show
    // (not a number, endless, or tens of thousands of years) is no end time.
    if (!std::isfinite(end) || std::fabs(end) > 1e15) end = 0;
    if (end > 0) end = now + end;

    DiscordPresence p;
    p.details = details;
    p.state = state;
    p.smallImageKey = smallImageKey;
    p.largeImageKey = "icon";
    p.largeImageText = "Engine Version: " + MainMenuState::vexelEngineVersion;
    p.startTimestamp = static_cast<int64_t>(start / 1000.0);
    p.endTimestamp = static_cast<int64_t>(end / 1000.0);
    DiscordRpc::presence(p);
}

namespace {

// The song scripts' own row, for the hosts that add the presence alone (the test play's scripts).
constexpr HostRow PRESENCE_ROWS[] = {{"changePresence", RhymbaLuaThisScript::changePresence}};

}  // namespace

void DiscordClient::addLuaCallbacks(lua_State* lua) { registerHostFunctions(lua, PRESENCE_ROWS); }

// Not creatable by name: the constructor is the service loop, which never returns, and made by
// a script it would hold the game thread for good.
REFLECT_CLASS(DiscordClient, "DiscordClient")
    .staticField(REFLECTED(DiscordClient::isInitialized))
    .staticMethod(REFLECTED(DiscordClient::initialize))
    .staticMethod(REFLECTED(DiscordClient::shutdown))
    .staticMethodFn("changePresence", 5,
                    [](std::vector<Dynamic>& args) {
                        std::optional<double> end;
                        if (!argAt(args, 4).isNull()) end = argAt(args, 4).toFloat();
                        DiscordClient::changePresence(textOr(args, 0), textOr(args, 1), textOr(args, 2),
                                                      boolOr(args, 3, false), end);
                        return Dynamic();
                    })
    // A Lua state cannot travel by name; the script hosts register the function themselves.
    .staticMethodFn("addLuaCallbacks", 1, [](std::vector<Dynamic>&) { return Dynamic(); })
    .staticMethod(REFLECTED(DiscordClient::onReady))
    .staticMethod(REFLECTED(DiscordClient::onError))
    .staticMethod(REFLECTED(DiscordClient::onDisconnected));
