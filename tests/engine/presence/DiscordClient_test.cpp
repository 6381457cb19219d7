/*
 * Drives the Discord presence client against a fake IPC peer whose socket path lies in a private
 * runtime directory, and checks the frames that peer receives. DiscordRpc::process() steps the
 * client, peer->pump() collects what it wrote, and the assertions then read peer->frames, so the
 * order of process, pump and sendReady matters. A faked wall clock makes timestamps exact. Two
 * tests do without the peer: one has no listener at all, the other ends a child process while the
 * service thread is running.
 */
#include "support/FakeIpcPeer.h"

#include "DiscordClient.h"
#include "MainMenuState.h"
#include "editors/EditorLua.h"
#include "presence/DiscordRpc.h"
#include "support/TraceCapture.h"
#include "sys/FileSystem.h"
#include "sys/WallClock.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

class PresenceTest : public ::testing::Test {
protected:
    // The environment variable, the fake clock and the peer are set up before startClient(), so
    // that what the client looks up from then on is the test's own. The process id in the folder
    // name keeps test processes running side by side apart.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("grimtune-ipc-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        WallClock::setFake([this] { return nowMs; });
        peer = std::make_unique<FakeIpcPeer>((dir / "discord-ipc-0").string());
        DiscordClient::startClient();
    }
    // The client shuts down while its peer still exists. The clock fake has to be cleared here
    // because its lambda captures this fixture, which is destroyed right after TearDown.
    void TearDown() override {
        DiscordRpc::shutdown();
        peer.reset();
        WallClock::clearFake();
        fs::remove_all(dir);
    }

    // Runs both sides until the client has handshaken and the peer has said it is ready.
    void connect() {
        DiscordRpc::process();
        peer->pump();
        ASSERT_FALSE(peer->frames.empty());
        peer->sendReady();
        DiscordRpc::process();
        peer->pump();
    }

    // Searches from the newest frame back, so later presences hide earlier ones, and returns null
    // when no SET_ACTIVITY has arrived. The pointer refers into peer->frames, so fetch it again
    // after each pump.
    const nlohmann::json* lastActivity() {
        for (auto it = peer->frames.rbegin(); it != peer->frames.rend(); ++it)
            if (it->opcode == DiscordRpc::FRAME && it->body.value("cmd", "") == "SET_ACTIVITY")
                return &it->body["args"]["activity"];
        return nullptr;
    }

    fs::path dir;
    // Lies 123 ms past a whole second, so expected values also cover the truncation to seconds:
    // 1700000000123 / 1000 gives 1700000000.
    int64_t nowMs = 1700000000123;
    std::unique_ptr<FakeIpcPeer> peer;
};

TEST_F(PresenceTest, HandshakeThenMenuPresenceOnReady) {
    connect();
    const auto& hello = peer->frames.front();
    EXPECT_EQ(hello.opcode, DiscordRpc::HANDSHAKE);
    EXPECT_EQ(hello.body["v"], 1);
    EXPECT_EQ(hello.body["client_id"], DiscordClient::clientID);

    // The test itself sets no presence; what is read here was sent in answer to the peer's ready
    // message.
    const nlohmann::json* a = lastActivity();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)["details"], "In the Menus");
    EXPECT_FALSE(a->contains("state"));
    EXPECT_FALSE(a->contains("timestamps"));
    EXPECT_EQ((*a)["assets"]["large_image"], "icon");
    EXPECT_EQ((*a)["assets"]["large_text"], "Vexel Engine");
}

TEST_F(PresenceTest, PublishedFieldsAndTimestamps) {
    connect();
    // The end field is a remaining time in milliseconds, while wantStart and wantEnd are Unix
    // seconds: 90000 from now is expected as now + 90. A wanted 0 means that the key is absent.
    struct Case {
        const char* name;
        std::string smallKey;
        bool hasStart;
        std::optional<double> end;
        int64_t wantStart, wantEnd;
    };
    const int64_t now = nowMs / 1000;
    const Case cases[] = {
        {"defaults", "", false, std::nullopt, 0, 0},
        {"start and remaining time", "", true, 90000.0, now, now + 90},
        // Without a start time the remaining time still counts from now.
        {"remaining time only", "", false, 90000.0, 0, (nowMs + 90000) / 1000},
        {"negative end is not shifted", "", false, -500.0, 0, 0},
        // A script's number no clock can show is no end time.
        {"endless", "", false, HUGE_VAL, 0, 0},
        {"endless before", "", false, -HUGE_VAL, 0, 0},
        {"not a number", "", false, std::nan(""), 0, 0},
        {"past any date", "", false, 1e300, 0, 0},
        {"before any date", "", false, -1e300, 0, 0},
        {"small image", "pause", false, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscordClient::changePresence("Playing", "Hard", c.smallKey, c.hasStart, c.end);
        peer->pump();
        const nlohmann::json* a = lastActivity();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ((*a)["details"], "Playing");
        EXPECT_EQ((*a)["state"], "Hard");
        EXPECT_EQ((*a)["assets"]["large_image"], "icon");
        EXPECT_EQ((*a)["assets"]["large_text"], "Engine Version: " + MainMenuState::vexelEngineVersion);
        EXPECT_EQ(a->at("assets").contains("small_image"), !c.smallKey.empty());
        // The default of 0 folds a missing timestamps object and a missing key into one value,
        // which the table's zeros stand for.
        int64_t start = a->contains("timestamps") ? (*a)["timestamps"].value("start", int64_t(0)) : 0;
        int64_t end = a->contains("timestamps") ? (*a)["timestamps"].value("end", int64_t(0)) : 0;
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
}

TEST_F(PresenceTest, ANoteTypeScriptInTheTestPlaySetsThePresence) {
    connect();
    const fs::path script = dir / "presence.lua";
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before it is loaded.
    std::ofstream(script)
        << "function onCreate() changePresence('Testing a chart', 'Ember notes', 'gf', true, 5000) end";
    // The script was written with a plain stream, which FileSystem knows nothing of, so any
    // listing it kept is dropped first.
    FileSystem::invalidateCache();
    // Constructing the object is enough to run onCreate; the test makes no further call before it
    // pumps the peer.
    EditorLua lua(script.string());
    peer->pump();
    const nlohmann::json* a = lastActivity();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)["details"], "Testing a chart");
    EXPECT_EQ((*a)["state"], "Ember notes");
    EXPECT_EQ((*a)["assets"]["small_image"], "gf");
    EXPECT_EQ((*a)["timestamps"]["start"], nowMs / 1000);
    EXPECT_EQ((*a)["timestamps"]["end"], (nowMs + 5000) / 1000);
}

TEST_F(PresenceTest, PresenceBeforeReadyIsSentOnceReady) {
    DiscordClient::changePresence("Early", "");
    DiscordRpc::process();
    peer->pump();
    // The handshake has been exchanged by now, yet the early presence must still be held back
    // until the peer says it is ready.
    EXPECT_EQ(lastActivity(), nullptr);
    peer->sendReady();
    DiscordRpc::process();
    peer->pump();
    // The ready handler's menu presence replaces the queued one as the latest.
    const nlohmann::json* a = lastActivity();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)["details"], "In the Menus");
}

TEST_F(PresenceTest, NothingAfterShutdown) {
    connect();
    size_t before = peer->frames.size();
    DiscordClient::shutdown();
    DiscordClient::changePresence("After", "shutdown");
    DiscordRpc::process();
    peer->pump();
    // Other opcodes may still arrive after the shutdown, so only the frames past the old count are
    // checked, and only for not being FRAME.
    for (size_t i = before; i < peer->frames.size(); ++i) EXPECT_NE(peer->frames[i].opcode, DiscordRpc::FRAME);
    EXPECT_FALSE(DiscordRpc::isConnected());
}

TEST(PresenceWithoutPeer, GameGoesOnWhenNoClientListens) {
    auto dir = fs::temp_directory_path() / ("grimtune-nopeer-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the same
    // variable.
    std::string savedTmp = oldTmp ? oldTmp : "";
    // Both variables lead to a folder without a socket, so a Discord client running on the machine
    // is not reached through either.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    DiscordClient::startClient();
    DiscordRpc::process();
    DiscordClient::changePresence("Alone", "");
    DiscordRpc::process();
    EXPECT_FALSE(DiscordRpc::isConnected());
    DiscordRpc::shutdown();
    if (oldTmp) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    fs::remove_all(dir);
}

TEST_F(PresenceTest, FieldsOfTheWrongKindFromThePeerAreReadAsAbsent) {
    connect();
    TraceCapture capture;
    // The three messages carry a string, a number, an array and a null where other kinds are
    // expected. Each such code has to read as 0 and each such message as empty text, which gives
    // "Error! 0 : " below.
    peer->send(DiscordRpc::FRAME, {{"evt", "ERROR"}, {"data", {{"code", "four"}, {"message", 12}}}});
    peer->send(DiscordRpc::FRAME, {{"evt", 5}});
    peer->send(DiscordRpc::CLOSE, {{"code", {1, 2}}, {"message", nullptr}});
    EXPECT_NO_THROW(DiscordRpc::process());
    const std::string out = capture.text();
    EXPECT_NE(out.find("Error! 0 : \n"), std::string::npos) << out;
    EXPECT_NE(out.find("Disconnected! 0 : \n"), std::string::npos) << out;
    EXPECT_FALSE(DiscordRpc::isConnected());
}

namespace {
// Linux lists one entry per thread of the process in this folder.
int threadCount() {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

int baselineThreads = 0;

// Runs after the presence client's statics are gone, since it was registered before they existed.
void checkThreadsJoined() {
    // Polls for about one second, since a finished thread may linger briefly in the listing. That
    // is shorter than the service thread's two-second wait, so a thread left sleeping is still
    // counted at the end and gives exit code 3.
    for (int i = 0; i < 100; ++i) {
        if (threadCount() == baselineThreads) std::_Exit(0);
        ::usleep(10000);
    }
    std::_Exit(3);
}
}  // namespace

TEST(PresenceThreadDeathTest, TheServiceThreadIsJoinedBeforeTheProgramsStaticsGo) {
    auto dir = fs::temp_directory_path() / ("grimtune-exit-" + std::to_string(::getpid()));
    // The block runs in a child process, so its environment changes and its exit leave the test
    // runner alone. The status comes from checkThreadsJoined, which ends the process itself: 0
    // once the thread count is back at the baseline, 3 otherwise.
    EXPECT_EXIT(
        {
            fs::create_directories(dir);
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            setenv("TMPDIR", dir.c_str(), 1);
            baselineThreads = threadCount();
            std::atexit(checkThreadsJoined);
            DiscordClient::initialize();
            // Let the thread start its two-second wait before the program ends.
            ::usleep(100000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove_all(dir);
}
