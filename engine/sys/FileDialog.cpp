/*
 * Shows the desktop's file dialog by running a chooser program as a child process and reading the
 * chosen path from its output. FileDialog::backend() hands out the installed backend or, without
 * one, a DesktopChooser. Its show() turns the request into arguments and starts a detached thread,
 * where runChooser() waits for the program and the result goes to `done`. That callback therefore
 * runs off the calling thread and has to bring the answer back itself.
 */
#include "sys/FileDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

// Keeps only the last path component: the suggestion is a file name, and one that came from
// content must not pre-fill a folder of its own choosing.
std::string baseName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // These two name folders rather than files, so they count as no suggestion.
    if (base == "." || base == "..") base.clear();
    return base;
}

// Turns "Pictures" with "png;*.jpg" into "--file-filter=Pictures | *.png *.jpg". Empty pieces are
// skipped, and a list with none left offers every file as "*".
std::string filterArgument(const FileFilter& filter) {
    std::string patterns;
    size_t start = 0;
    while (start <= filter.extension.size()) {
        size_t end = filter.extension.find(';', start);
        if (end == std::string::npos) end = filter.extension.size();
        std::string ext = filter.extension.substr(start, end - start);
        while (!ext.empty() && (ext.front() == '*' || ext.front() == '.')) ext.erase(ext.begin());
        if (!ext.empty()) patterns += (patterns.empty() ? "*." : " *.") + ext;
        start = end + 1;
    }
    // Appended rather than assigned: GCC 12 misreads the assignment of a literal here as an overlap.
    if (patterns.empty()) patterns.push_back('*');
    return "--file-filter=" + (filter.description.empty() ? patterns : filter.description) + " | " + patterns;
}

// Runs the chooser and waits for it; on its own thread, so the game loop never waits.
FileDialogResult runChooser(const std::vector<std::string>& args) {
    FileDialogResult result;
    int out[2];
    // Close-on-exec keeps the original pipe ends out of the chooser and of other programs started
    // meanwhile; the copy that adddup2 puts on its standard output does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.kind = FileDialogResult::Kind::Failed;
        result.error = std::string("no pipe for the file dialog: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into `args`, which has to stay unchanged until the spawn is done.
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading, or read() would not report the
    // end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        result.kind = FileDialogResult::Kind::Failed;
        result.error = "the file dialog program " + args[0] + " could not be started: " + std::strerror(spawned);
        return result;
    }
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the exit: a child blocked on a full pipe would not get
    // to exit.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) text.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // -1 stands for a chooser ended by a signal, which lands in the Failed branch.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (code == 0 && !text.empty()) {
        result.kind = FileDialogResult::Kind::Chosen;
        result.path = text;
    } else if (code == 1 || (code == 0 && text.empty())) {
        // Exit code 1 is the chooser's answer for a cancelled or closed dialog; success without a
        // path is treated alike.
        result.kind = FileDialogResult::Kind::Cancelled;
    } else {
        result.kind = FileDialogResult::Kind::Failed;
        result.error = code == 127
                           ? "the file dialog program " + args[0] + " is not installed"
                           : "the file dialog program " + args[0] + " failed (status " + std::to_string(code) + ")";
    }
    return result;
}

class DesktopChooser : public FileDialogBackend {
public:
    void show(const FileDialogRequest& request, std::function<void(FileDialogResult)> done) override {
        std::vector<std::string> args = FileDialog::chooserArguments(request);
        // The thread only reads its own copies; the answer goes back through `done`.
        std::thread([args = std::move(args), done = std::move(done)]() { done(runChooser(args)); }).detach();
    }
};

std::mutex backendMutex;

std::shared_ptr<FileDialogBackend>& installed() {
    static auto* backend = new std::shared_ptr<FileDialogBackend>();
    return *backend;
}

}  // namespace

FileDialogBackend& FileDialog::backend() {
    std::lock_guard<std::mutex> lock(backendMutex);
    static auto* desktop = new DesktopChooser();
    auto& current = installed();
    return current ? *current : *desktop;
}

void FileDialog::setBackend(std::shared_ptr<FileDialogBackend> backend) {
    std::lock_guard<std::mutex> lock(backendMutex);
    installed() = std::move(backend);
}

// Saving "a/b.json" in "/tmp" adds "--filename=/tmp/b.json". Each value is one element of the
// vector, so spaces and quotes in it need no escaping. An Open request uses the filters alone and
// ignores folder and name.
std::vector<std::string> FileDialog::chooserArguments(const FileDialogRequest& request) {
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (request.mode == FileDialogRequest::Mode::Save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        const std::string name = baseName(request.suggestedName);
        // The chooser opens in the folder of the path it is given; one ending in '/' names the
        // folder alone.
        std::string folder = request.folder;
        if (!folder.empty() && folder.back() != '/') folder += '/';
        if (!folder.empty() || !name.empty()) args.push_back("--filename=" + folder + name);
    } else {
        for (auto& filter : request.filters) args.push_back(filterArgument(filter));
    }
    return args;
}
