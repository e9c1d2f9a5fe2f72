#include "platform/desktop/stop_requests.h"

#include <atomic>
#include <csignal>

#include <allegro.h>

#include "platform/desktop/allegro_platform.h"

namespace {

// The signals the game ends on, each with status 128 + its number.
const int stop_signals[3] = {SIGINT, SIGTERM, SIGHUP};

// The handler only stores into an atomic: safe in a signal handler only if
// the atomic needs no lock.
static_assert(std::atomic<int>::is_always_lock_free,
              "platform_request_stop must be async-signal-safe");

bool ignored[3];

void on_signal(int number)
{
    platform_request_stop(128 + number);
}

void on_close_button()
{
    // Runs on the library's input thread: only record the request.
    platform_request_stop(0);
}

} // namespace

void remember_ignored_signals()
{
    for (int i = 0; i < 3; ++i) {
        struct sigaction old;
        ignored[i] = sigaction(stop_signals[i], nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
    }
}

void install_stop_requests()
{
    for (int i = 0; i < 3; ++i) {
        struct sigaction action {};
        // Whoever started us with the signal ignored keeps it ignored.
        action.sa_handler = ignored[i] ? SIG_IGN : on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(stop_signals[i], &action, nullptr);
    }
    // Ctrl+Alt+End would raise a signal inside the library's keyboard code;
    // the display checks those keys itself and asks for a clean stop.
    three_finger_flag = FALSE;
    set_close_button_callback(on_close_button);
}
