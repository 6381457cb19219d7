#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "sys/Alert.h"

namespace {

// A process that has ended: gone, or a zombie nobody reaped yet.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

// The alert's box may run in a process the video driver forks while the game waits for it. That
// process ends with the game, whether the game is asked to end (SIGTERM, which a game waiting on
// a box must not leave in its queue of events) or killed.
TEST(Alert, TheBoxsProcessEndsWithTheGame) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t game = fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            // The game's loop turns SIGTERM into a request it reads later, as the window library does.
            ::signal(SIGTERM, [](int) {});
            Alert::setHandler([&](const std::string&, const std::string&) {
                const pid_t box = fork();
                if (box == 0)
                    for (;;) pause();
                (void)!write(fds[1], &box, sizeof box);
                for (;;) pause();
            });
            Alert::show("Uncaught Error: null", "Error!");
            _exit(0);
        }
        pid_t box = 0;
        ASSERT_EQ(read(fds[0], &box, sizeof box), ssize_t(sizeof box));
        close(fds[0]);
        close(fds[1]);
        ASSERT_EQ(kill(game, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i) {
            gone = ended(box);
            if (!gone) usleep(10000);
        }
        EXPECT_TRUE(gone) << "the box's process " << box << " outlived the game";
        if (!gone) kill(box, SIGKILL);
    }
}
