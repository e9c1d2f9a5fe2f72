#include "platform/desktop/stop_requests.h"

#include <atomic>
#include <csignal>

#include "platform/desktop/sdl_platform.h"

namespace {

// The signals the game ends on, each with status 128 + its number.
const int stop_signals[3] = {SIGINT, SIGTERM, SIGHUP};

// The handler only stores into an atomic and posts a semaphore: safe in a
// signal handler only if the atomic needs no lock.
static_assert(std::atomic<int>::is_always_lock_free,
              "platform_request_stop must be async-signal-safe");

void on_signal(int number)
{
    platform_request_stop(128 + number);
}

} // namespace

void install_stop_requests()
{
    for (int number : stop_signals) {
        struct sigaction old {};
        if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN ||
            old.sa_handler == on_signal)
            continue;   // whoever started us with it ignored keeps it ignored
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

namespace {

// Before main, as soon as the game's code runs at all: a signal while the
// command line is read or the libraries start is a clean stop too.
[[gnu::constructor]] void install_before_main()
{
    install_stop_requests();
}

} // namespace
