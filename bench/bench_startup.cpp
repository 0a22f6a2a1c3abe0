// Start-up: Corvana against a bare Qt window with a menu and an edit, started in interleaved
// rounds on the X display in DISPLAY (Xvfb, no window manager). Two clocks run from the start of
// the process: to the X server's MapNotify for its first top-level window, and to the moment the
// process falls idle, after which it uses less than IdleCpuMs of processor time, all its threads
// together, over IdleSpan.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// A focused editor's caret blinks twice a second at well under a millisecond each time; a load
// keeps a processor busy throughout. The window is a second long: the dictionaries are read a
// while after the window is up, a pause a shorter window would take for the end.
constexpr double IdleCpuMs = 2.0;
constexpr auto IdleSpan = std::chrono::milliseconds(1000);
constexpr auto Sampling = std::chrono::milliseconds(2);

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

// The processor time the threads of `pid` have used, in nanoseconds. A thread that has ended
// keeps the time last seen for it in `threads`.
long long processorTime(pid_t pid, std::map<long, long long> &threads)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *folder = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            if (FILE *file = std::fopen((tasks + '/' + entry->d_name + "/schedstat").c_str(), "r")) {
                long long ns = 0;
                if (std::fscanf(file, "%lld", &ns) == 1)
                    threads[std::atol(entry->d_name)] = ns;
                std::fclose(file);
            }
        }
        closedir(folder);
    }
    long long total = 0;
    for (const auto &thread : threads)
        total += thread.second;
    return total;
}

// Milliseconds from `start` to the moment after which `pid` uses less than IdleCpuMs over
// IdleSpan, looking from now on; negative if that does not come before `deadline`.
double waitForIdle(pid_t pid, Clock::time_point start, Clock::time_point deadline)
{
    struct Sample {
        Clock::time_point at;
        long long cpu;
    };
    std::map<long, long long> threads;
    std::vector<Sample> samples;
    size_t candidate = 0;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        samples.push_back({now, processorTime(pid, threads)});
        while (candidate < samples.size() && samples.back().cpu - samples[candidate].cpu >= IdleCpuMs * 1e6)
            ++candidate;
        if (samples.back().at - samples[candidate].at >= IdleSpan)
            return std::chrono::duration<double, std::milli>(samples[candidate].at - start).count();
        std::this_thread::sleep_for(Sampling);
    }
    return -1;
}

struct Times {
    double mapped = -1;
    double idle = -1;
};

// From spawning `program` to its window being mapped and to its falling idle, in milliseconds;
// negative on failure.
Times startOnce(Display &display, const std::string &program)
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
    Times times;
    if (failed)
        return times;
    const auto deadline = start + std::chrono::seconds(30);
    if (waitForMap(display, deadline)) {
        const auto mapped = Clock::now();
        times.mapped = std::chrono::duration<double, std::milli>(mapped - start).count();
        times.idle = waitForIdle(pid, start, deadline);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The X server and the kernel tidy up after the killed client; the next start should not
    // share the processors with that.
    usleep(100 * 1000);
    return times;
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

void report(const char *what, int rounds, const std::vector<std::string> &names,
            const std::vector<std::vector<double>> &times)
{
    int width = 0;
    for (const std::string &name : names)
        width = std::max(width, int(name.size()));
    std::printf("start-up to %s, %d interleaved rounds (ms)\n", what, rounds);
    std::printf("%-*s %9s %9s %9s\n", width, "", "median", "min", "max");
    std::vector<Summary> summaries;
    for (size_t k = 0; k < times.size(); ++k) {
        summaries.push_back(summarise(times[k]));
        std::printf("%-*s %9.1f %9.1f %9.1f\n", width, names[k].c_str(), summaries[k].median, summaries[k].min,
                    summaries[k].max);
    }
    for (size_t k = 1; k < times.size(); ++k) {
        // Paired within each round, the ratio does not follow the machine's drift from round to round.
        std::vector<double> ratios;
        for (size_t round = 0; round < times[0].size(); ++round)
            ratios.push_back(times[k][round] / times[0][round]);
        const Summary paired = summarise(ratios);
        std::printf("%s / %s: medians %.2fx, round by round median %.2fx [%.2f-%.2f]\n", names[k].c_str(),
                    names[0].c_str(), summaries[k].median / summaries[0].median, paired.median, paired.min,
                    paired.max);
    }
}

}

// bench_startup [rounds] [program...]: the programs named are started in the same rounds, beside
// Corvana (another build of it, say).
int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<std::string> programs = {besideThisProgram(argv[0], "bench_bare_window"),
                                         besideThisProgram(argv[0], "corvana")};
    std::vector<std::string> names = {"bare Qt window", "Corvana"};
    for (int i = 2; i < argc; ++i) {
        programs.push_back(argv[i]);
        names.push_back(argv[i]);
    }
    Display display = connectToDisplay();

    std::vector<std::vector<double>> mapped(programs.size()), idle(programs.size());
    for (int round = -1; round < rounds; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            // Rotate which one starts first, so none always meets the warmer caches.
            const size_t which = (k + size_t(round + 1)) % programs.size();
            const Times times = startOnce(display, programs[which]);
            if (times.mapped < 0 || times.idle < 0) {
                std::fprintf(stderr, "bench_startup: %s did not %s\n", programs[which].c_str(),
                             times.mapped < 0 ? "map a window" : "fall idle");
                return 1;
            }
            if (round >= 0) {  // round -1 warms the caches up
                mapped[which].push_back(times.mapped);
                idle[which].push_back(times.idle);
            }
        }
    }

    report("window mapped", rounds, names, mapped);
    std::printf("\n");
    report("idle", rounds, names, idle);
    xcb_disconnect(display.connection);
    return 0;
}
