#include "engine/StopSignals.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "engine/MainQueue.h"

namespace engine {
namespace {

// Only what a signal handler may touch: a lock-free atomic and a semaphore.
std::atomic<int> received{0};
sem_t signalled;
double grace = STOP_GRACE_SECONDS;

void OnStopSignal(int signo) {
    int none = 0;
    if (received.compare_exchange_strong(none, signo)) {
        sem_post(&signalled);
        return;
    }
    _exit(128 + signo);
}

void Watch() {
    while (sem_wait(&signalled) != 0 && errno == EINTR) {
    }
    // A loop asleep between frames wakes and sees the request in its next frame.
    MainQueue::Post([] {});
    std::this_thread::sleep_for(std::chrono::duration<double>(grace));
    static const char message[] = "quillmoor: still running after the stop signal; ending now\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(128 + received.load());
}

}  // namespace

void InstallStopSignals(double graceSeconds) {
    static std::once_flag once;
    std::call_once(once, [graceSeconds] {
        grace = graceSeconds;
        sem_init(&signalled, 0, 0);
        std::thread(Watch).detach();
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    });
}

bool StopRequested() {
    return received.load() != 0;
}

}  // namespace engine
