#include "platform/ProcessLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

extern char** environ;

namespace {

std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A socket rather than a pipe: a child that exits early gives an error, not SIGPIPE.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

pid_t ProcessLauncher::Spawn(const std::vector<std::string>& argv, const std::string& stdinText) {
    ReapFinished();
    if (argv.empty() || argv[0].empty()) return -1;

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    const bool feed = !stdinText.empty();
    if (feed) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            engine::LogError("[Launcher] socketpair failed: " + std::string(std::strerror(errno)));
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (feed) close(pipeFds[0]);
    if (rc != 0) {
        if (feed) close(pipeFds[1]);
        engine::LogWarning("[Launcher] cannot start " + argv[0] + ": " + std::strerror(rc));
        return -1;
    }
    if (feed) {
        WriteAll(pipeFds[1], stdinText);
        close(pipeFds[1]);
    }
    Children().push_back(pid);
    return pid;
}

size_t ProcessLauncher::ReapFinished() {
    auto& children = Children();
    for (auto it = children.begin(); it != children.end();) {
        int status = 0;
        pid_t r = waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = children.erase(it);
        else
            ++it;
    }
    return children.size();
}

void ProcessLauncher::WaitAll() {
    for (pid_t pid : Children()) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Children().clear();
}
