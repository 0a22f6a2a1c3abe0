// Start-up to window mapped: Corvana against a bare Qt window with a menu and an edit, started in
// interleaved rounds on the X display in DISPLAY (Xvfb, no window manager). The clock runs from
// the start of the process to the X server's MapNotify for its first top-level window.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

Display connectToDisplay()
{
    Display display;
    int screenNumber = 0;
    display.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display.connection)) {
        std::fprintf(stderr, "bench_startup: cannot open the X display in DISPLAY\n");
        std::exit(2);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display.connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    display.root = it.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.connection, display.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display.connection);
    return display;
}

// Throws away events of earlier runs (their windows' destruction).
void drain(Display &display)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(display.connection))
        std::free(event);
}

bool waitForMap(Display &display, Clock::time_point deadline)
{
    const int fd = xcb_get_file_descriptor(display.connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(display.connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, int(left));
    }
}

// Milliseconds from spawning `program` to its window being mapped; negative on failure.
double startOnce(Display &display, const std::string &program)
{
    drain(display);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    const bool mapped = waitForMap(display, start + std::chrono::seconds(30));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The X server and the kernel tidy up after the killed client; the next start should not
    // share the processors with that.
    usleep(100 * 1000);
    return mapped ? ms : -1;
}

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string besideThisProgram(const char *self, const char *name)
{
    std::string path(self);
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

}

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::vector<std::string> programs = {besideThisProgram(argv[0], "bench_bare_window"),
                                               besideThisProgram(argv[0], "corvana")};
    Display display = connectToDisplay();

    std::vector<std::vector<double>> times(programs.size());
    for (int round = -1; round < rounds; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            // Alternate which one starts first, so neither always meets the warmer caches.
            const size_t which = (round % 2 == 0) ? k : programs.size() - 1 - k;
            const double ms = startOnce(display, programs[which]);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: %s did not map a window\n", programs[which].c_str());
                return 1;
            }
            if (round >= 0)  // round -1 warms the caches up
                times[which].push_back(ms);
        }
    }

    std::printf("start-up to window mapped, %d interleaved rounds (ms)\n", rounds);
    std::printf("%-20s %9s %9s %9s\n", "", "median", "min", "max");
    const char *names[] = {"bare Qt window", "Corvana"};
    std::vector<Summary> summaries;
    for (size_t k = 0; k < programs.size(); ++k) {
        summaries.push_back(summarise(times[k]));
        std::printf("%-20s %9.1f %9.1f %9.1f\n", names[k], summaries[k].median, summaries[k].min, summaries[k].max);
    }
    std::printf("ratio Corvana / bare window (medians): %.2fx\n", summaries[1].median / summaries[0].median);
    // Paired within each round, the ratio does not follow the machine's drift from round to round.
    std::vector<double> ratios;
    for (size_t round = 0; round < times[0].size(); ++round)
        ratios.push_back(times[1][round] / times[0][round]);
    const Summary paired = summarise(ratios);
    std::printf("ratio Corvana / bare window, round by round: median %.2fx [%.2f-%.2f]\n", paired.median, paired.min,
                paired.max);
    xcb_disconnect(display.connection);
    return 0;
}
