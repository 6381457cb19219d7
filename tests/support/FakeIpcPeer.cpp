/*
 * Plays the listening end of a Unix socket without blocking, so a test can drive both ends from
 * one thread. Each pump call takes at most one client, drains its bytes into a buffer kept between
 * calls, and cuts that buffer into frames of opcode, length and JSON; send builds the same layout
 * in the other direction.
 */
#include "support/FakeIpcPeer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A socket file left at this path would make bind fail, so it is removed first.
FakeIpcPeer::FakeIpcPeer(const std::string& p) : path(p) {
    ::unlink(path.c_str());
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener, 4) != 0)
        throw std::runtime_error("fake peer cannot listen on " + path);
}

FakeIpcPeer::~FakeIpcPeer() {
    dropClient();
    if (listener >= 0) ::close(listener);
    ::unlink(path.c_str());
}

void FakeIpcPeer::pump() {
    if (client < 0) {
        client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(client, buf, sizeof(buf), 0);
        if (n > 0) {
            inbox.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            ::close(client);
            client = -1;
        }
        break;
    }
    // An incomplete frame stays in the inbox for a later pump: with length 20, nothing is taken
    // until 28 bytes are there.
    while (inbox.size() >= 8) {
        uint32_t op, len;
        std::memcpy(&op, inbox.data(), 4);
        std::memcpy(&len, inbox.data() + 4, 4);
        if (inbox.size() < 8 + len) break;
        // With exceptions off, malformed JSON is recorded as a discarded value.
        frames.push_back({op, nlohmann::json::parse(inbox.substr(8, len), nullptr, false)});
        inbox.erase(0, 8 + len);
    }
}

void FakeIpcPeer::send(uint32_t opcode, const nlohmann::json& body) {
    std::string payload = body.dump();
    uint32_t len = static_cast<uint32_t>(payload.size());
    std::string frame(8, '\0');
    std::memcpy(frame.data(), &opcode, 4);
    std::memcpy(frame.data() + 4, &len, 4);
    frame += payload;
    if (client >= 0) (void)!::send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
}

void FakeIpcPeer::sendReady() { send(1, {{"cmd", "DISPATCH"}, {"evt", "READY"}, {"data", {{"v", 1}}}}); }

void FakeIpcPeer::dropClient() {
    if (client >= 0) ::close(client);
    client = -1;
}
