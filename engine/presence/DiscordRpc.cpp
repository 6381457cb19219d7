/*
 * Publishes presence records over a Unix socket, through one State that the entry points share
 * under its mutex; helpers whose names end in Locked expect the caller to hold it. Nothing runs in
 * the background: start() only stores the options, and repeated process() calls connect, read,
 * send and deliver events. A connection goes from closed to handshake sent to ready, and presence
 * goes out only in the last stage. Losing the socket leads back to closed, from where the next
 * process() tries the paths again.
 */
#include "presence/DiscordRpc.h"

#include "core/Json.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
struct Event {
    enum Kind { READY, ERROR, DISCONNECTED } kind;
    int code = 0;
    std::string message;
};

// fd is -1 while there is no connection, and ready turns true only after the peer's READY on that
// fd. inbox holds received bytes not yet handled as whole frames; pending holds at most one unsent
// presence, so a newer one replaces it. events waits for process() to deliver it outside the lock.
struct State {
    std::mutex mutex;
    bool started = false;
    DiscordRpcOptions options;
    int fd = -1;
    bool ready = false;
    std::string inbox;
    std::optional<DiscordPresence> pending;
    std::deque<Event> events;
    uint64_t nonce = 0;
};

State& state() {
    static State s;
    return s;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer show up as an error here instead of a SIGPIPE that
        // could end the process. A short send is normal for a stream, so the loop goes on from the
        // first unsent byte.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Frames are small; a full socket buffer means the peer stopped reading.
                return false;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Leftover inbox bytes would be read as the start of the next connection's first frame, so they go
// with the socket. Calling this with no socket open is harmless.
void closeLocked(State& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.ready = false;
    s.inbox.clear();
}

bool sendFrameLocked(State& s, uint32_t opcode, const std::string& payload) {
    if (s.fd < 0) return false;
    // The header is two 32-bit little-endian numbers, opcode then payload length. Opcode 1 with
    // 300 bytes gives 01 00 00 00 2C 01 00 00, whatever the byte order of the machine.
    std::string frame(8, '\0');
    uint32_t len = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<char>((opcode >> (8 * i)) & 0xff);
        frame[4 + i] = static_cast<char>((len >> (8 * i)) & 0xff);
    }
    frame += payload;
    // A failed write may have sent part of the frame, after which the peer could no longer find
    // the frame boundaries, so the connection is dropped.
    if (!writeAll(s.fd, frame.data(), frame.size())) {
        closeLocked(s);
        s.events.push_back({Event::DISCONNECTED, 0, "pipe closed"});
        return false;
    }
    return true;
}

Dynamic record(std::initializer_list<std::pair<const char*, Dynamic>> members) {
    Dynamic out = Dynamic::object();
    for (const auto& [key, value] : members) out.asObject().set(key, value);
    return out;
}

void setText(Dynamic& object, const char* key, const std::string& text) {
    if (!text.empty()) object.asObject().set(key, text);
}

// Timestamps are seconds since the epoch; a Float carries them exactly past the 32-bit range.
Dynamic timestamp(int64_t seconds) { return static_cast<double>(seconds); }

std::string activityJson(State& s, const DiscordPresence& p) {
    Dynamic activity = Dynamic::object();
    setText(activity, "state", p.state);
    setText(activity, "details", p.details);
    // Zero means no time set: a presence with only a start of 1700000000 yields timestamps with
    // start alone, and with both at zero the member is left out.
    if (p.startTimestamp != 0 || p.endTimestamp != 0) {
        Dynamic ts = Dynamic::object();
        if (p.startTimestamp != 0) ts.asObject().set("start", timestamp(p.startTimestamp));
        if (p.endTimestamp != 0) ts.asObject().set("end", timestamp(p.endTimestamp));
        activity.asObject().set("timestamps", ts);
    }
    Dynamic assets = Dynamic::object();
    setText(assets, "large_image", p.largeImageKey);
    setText(assets, "large_text", p.largeImageText);
    setText(assets, "small_image", p.smallImageKey);
    setText(assets, "small_text", p.smallImageText);
    if (!assets.asObject().empty()) activity.asObject().set("assets", assets);
    activity.asObject().set("instance", false);

    Dynamic msg = record({
        {"cmd", "SET_ACTIVITY"},
        {"args", record({{"pid", static_cast<int>(::getpid())}, {"activity", activity}})},
        {"nonce", std::to_string(++s.nonce)},
    });
    return Json::stringify(msg);
}

// The peer is another program: a field of the wrong kind reads as absent instead of throwing.
void readCodeAndMessage(const Dynamic& from, int& code, std::string& message) {
    if (!from.isObject()) return;
    const Dynamic& c = from.asObject().get("code");
    if (c.isInt()) code = c.asInt();
    const Dynamic& m = from.asObject().get("message");
    if (m.isString()) message = m.asString();
}

void flushPendingLocked(State& s) {
    if (s.fd >= 0 && s.ready && s.pending) {
        std::string payload = activityJson(s, *s.pending);
        // Cleared only on a successful send; after a failure the record stays and goes out once a
        // later connection is ready.
        if (sendFrameLocked(s, DiscordRpc::FRAME, payload)) s.pending.reset();
    }
}

bool connectLocked(State& s) {
    for (const std::string& path : DiscordRpc::candidatePaths()) {
        // sun_path must also hold the closing NUL, which the memcpy below copies, so a path that
        // just fills it is skipped.
        if (path.size() >= sizeof(sockaddr_un::sun_path)) continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            // The socket is non-blocking from here on, which lets readLocked stop when no data is
            // left instead of hanging process().
            s.fd = fd;
            s.ready = false;
            s.inbox.clear();
            Dynamic hello = record({{"v", 1}, {"client_id", s.options.clientID}});
            return sendFrameLocked(s, DiscordRpc::HANDSHAKE, Json::stringify(hello));
        }
        ::close(fd);
    }
    return false;
}

// May close the connection, either on a CLOSE frame or when the PONG cannot be sent, so the caller
// must look at s.fd again afterwards.
void handleFrameLocked(State& s, uint32_t opcode, const std::string& payload) {
    JsonResult parsed = Json::parse(payload);
    const Dynamic& msg = parsed.value;
    switch (opcode) {
        case DiscordRpc::PING:
            sendFrameLocked(s, DiscordRpc::PONG, payload);
            break;
        case DiscordRpc::CLOSE: {
            int code = 0;
            std::string message;
            readCodeAndMessage(msg, code, message);
            closeLocked(s);
            s.events.push_back({Event::DISCONNECTED, code, message});
            break;
        }
        case DiscordRpc::FRAME: {
            if (!msg.isObject()) break;
            const Dynamic& evtValue = msg.asObject().get("evt");
            std::string evt = evtValue.isString() ? evtValue.asString() : "";
            if (evt == "READY") {
                s.ready = true;
                s.events.push_back({Event::READY, 0, ""});
            } else if (evt == "ERROR") {
                int code = 0;
                std::string message;
                readCodeAndMessage(msg.asObject().get("data"), code, message);
                s.events.push_back({Event::ERROR, code, message});
            }
            break;
        }
        default:
            break;
    }
}

// First drains the socket into inbox, then cuts whole frames out of it; a frame split over several
// reads stays there until a later call brings the rest.
void readLocked(State& s) {
    char buf[4096];
    while (s.fd >= 0) {
        ssize_t n = ::recv(s.fd, buf, sizeof(buf), 0);
        if (n > 0) {
            s.inbox.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closeLocked(s);
        s.events.push_back({Event::DISCONNECTED, 0, "pipe closed"});
        return;
    }
    // A frame larger than this is not something the peer sends; drop the link rather than buffer it.
    constexpr uint32_t MAX_FRAME = 1u << 20;
    while (s.inbox.size() >= 8) {
        // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended: 0xFF
        // must give 255, not 0xFFFFFFFF.
        auto byteAt = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s.inbox[i])); };
        uint32_t opcode = byteAt(0) | byteAt(1) << 8 | byteAt(2) << 16 | byteAt(3) << 24;
        uint32_t len = byteAt(4) | byteAt(5) << 8 | byteAt(6) << 16 | byteAt(7) << 24;
        if (len > MAX_FRAME) {
            closeLocked(s);
            s.events.push_back({Event::DISCONNECTED, 0, "frame too large"});
            return;
        }
        // A payload length of 20 needs 28 bytes in all; with 27 the loop stops and leaves the
        // inbox untouched.
        if (s.inbox.size() < 8 + static_cast<size_t>(len)) break;
        std::string payload = s.inbox.substr(8, len);
        s.inbox.erase(0, 8 + static_cast<size_t>(len));
        handleFrameLocked(s, opcode, payload);
        if (s.fd < 0) return;
    }
}
}  // namespace

std::vector<std::string> DiscordRpc::candidatePaths() {
    std::vector<std::string> dirs;
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && *v) dirs.emplace_back(v);
    }
    dirs.emplace_back("/tmp");
    std::vector<std::string> out;
    for (const std::string& d : dirs) {
        std::string base = d;
        // One trailing slash is dropped, so /tmp/ gives /tmp/discord-ipc-0.
        if (!base.empty() && base.back() == '/') base.pop_back();
        for (int i = 0; i < 10; ++i) out.push_back(base + "/discord-ipc-" + std::to_string(i));
    }
    return out;
}

void DiscordRpc::start(const DiscordRpcOptions& options) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    closeLocked(s);
    s.options = options;
    s.started = true;
    s.pending.reset();
    s.events.clear();
}

void DiscordRpc::process() {
    State& s = state();
    std::deque<Event> events;
    DiscordRpcOptions options;
    {
        std::lock_guard lock(s.mutex);
        if (!s.started) return;
        if (s.fd < 0) connectLocked(s);
        // Reading before flushing lets a READY that arrives in this pass release the pending
        // presence at once.
        readLocked(s);
        flushPendingLocked(s);
        // Taking the events and a copy of the options lets a handler call start() or shutdown()
        // without changing what the loop below walks.
        events.swap(s.events);
        options = s.options;
    }
    // Handlers run unlocked: the ready handler publishes presence, which takes the lock itself.
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::READY:
                if (options.onReady) options.onReady();
                break;
            case Event::ERROR:
                if (options.onError) options.onError(e.code, e.message);
                break;
            case Event::DISCONNECTED:
                if (options.onDisconnected) options.onDisconnected(e.code, e.message);
                break;
        }
    }
}

void DiscordRpc::presence(const DiscordPresence& presence) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.started) return;
    s.pending = presence;
    flushPendingLocked(s);
}

void DiscordRpc::shutdown() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The result is ignored, and a DISCONNECTED event queued by a failed send is dropped by the
    // clear below.
    if (s.fd >= 0) sendFrameLocked(s, CLOSE, Json::stringify(record({{"code", 1000}, {"message", "shutdown"}})));
    closeLocked(s);
    s.started = false;
    s.pending.reset();
    s.events.clear();
}

bool DiscordRpc::isConnected() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.fd >= 0 && s.ready;
}
