// qm_devservice: the local development service. See README.md for flags.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "DevService.h"

namespace {

void Usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s --content DIR [--port N] [--host H] [--state DIR] [--public-url URL]\n"
                 "          [--fault PATH:key=value,...]... [--force-update] [--no-generate] [--quiet]\n"
                 "          [--clock-offset SECONDS]\n",
                 argv0);
}

}  // namespace

int main(int argc, char** argv) {
    devservice::ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returns the argument after the current flag and moves i onto it, so the loop's own ++i
        // then passes both. With "--port 8080" at i = 1 it returns argv[2] and leaves i at 2; the
        // next flag is read at 3. A flag in last place has no value and ends the process with
        // status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(argv[0]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--content")
            options.contentDir = value();
        else if (arg == "--port")
            options.port = std::atoi(value().c_str());
        else if (arg == "--host")
            options.host = value();
        else if (arg == "--state")
            options.stateDir = value();
        else if (arg == "--public-url")
            options.publicUrl = value();
        else if (arg == "--force-update")
            options.forceUpdate = true;
        else if (arg == "--no-generate")
            options.generateIfEmpty = false;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--clock-offset")
            options.clockOffsetSeconds = std::atoll(value().c_str());
        else if (arg == "--fault") {
            // Rules are kept in command-line order, and the first one that cannot be parsed stops
            // the start.
            std::string error;
            auto rule = devservice::FaultTable::FromFlag(value(), &error);
            if (!rule) {
                std::fprintf(stderr, "devservice: bad --fault: %s\n", error.c_str());
                return 2;
            }
            options.faults.push_back(*rule);
        } else {
            Usage(argv[0]);
            return 2;
        }
    }
    if (options.contentDir.empty() || options.port < 0 || options.port > 65535) {
        Usage(argv[0]);
        return 2;
    }
    // Block the stop signals before any thread starts, then wait for them here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them, so with this done before
    // Start the signals stay pending until sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devservice::DevService service(options);
    std::string error;
    // Status 1 means the service could not start; status 2 is kept for bad arguments.
    if (!service.Start(&error)) {
        std::fprintf(stderr, "devservice: %s\n", error.c_str());
        return 1;
    }
    int received = 0;
    // No signal handler is involved, so Stop runs as ordinary code on the main thread, where
    // locking and allocating are allowed.
    sigwait(&signals, &received);
    std::fprintf(stderr, "devservice: stopping\n");
    service.Stop();
    return 0;
}
