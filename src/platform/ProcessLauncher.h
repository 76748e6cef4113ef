#pragma once
// Starts a helper program (the system URL opener, the clipboard tool) by
// exec, never through a shell: each argument reaches the program as given.
// Finished children are reaped on later calls; nothing waits for them.
#include <sys/types.h>

#include <string>
#include <vector>

class ProcessLauncher {
public:
    ProcessLauncher() = delete;

    // argv[0] is looked up on PATH. stdinText, when not empty, is written to
    // the child's standard input, which is then closed. Returns the child's
    // pid, or -1 when it could not be started (logged).
    static pid_t Spawn(const std::vector<std::string>& argv, const std::string& stdinText = "");
    // Reaps children that have finished; returns how many are still running.
    static size_t ReapFinished();
    // Waits for every child started here (tests, shutdown).
    static void WaitAll();
};
