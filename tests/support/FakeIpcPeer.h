#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// A stand-in for the local chat application: listens on a Unix socket and records the frames
// the client sends, so tests can check what would have been published.
class FakeIpcPeer {
public:
    struct Frame {
        uint32_t opcode;
        nlohmann::json body;
    };

    explicit FakeIpcPeer(const std::string& path);
    ~FakeIpcPeer();

    // Accepts a pending connection if there is none yet, then reads every complete frame.
    void pump();
    void send(uint32_t opcode, const nlohmann::json& body);
    void sendReady();
    void dropClient();

    bool hasClient() const { return client >= 0; }
    std::vector<Frame> frames;

private:
    std::string path;
    int listener = -1;
    int client = -1;
    std::string inbox;
};
