// Time from starting a program to its first top-level window being mapped, told by the X server
// itself: the watcher selects SubstructureNotify on the root window before the program starts and
// blocks on the event queue, so a figure is as fine as the server's event delivery, not a polling
// period. Two programs run in turn, pair after pair; the median of the pairs' ratios is what a
// shared machine's load disturbs least.
//
//   bench_first_window [--pairs N] -- PROGRAM [ARG ...] -- BASELINE [ARG ...]
//
// Needs an X server without a window manager (Xvfb: `xvfb-run -a bench_first_window ...`).
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds from fork to the first map of a non-override-redirect child of the root window; a
// negative figure when the program ended or did not map a window within the time limit.
double TimeToFirstWindow(Display* display, char* const* argv) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True); // start from an empty queue: earlier programs' events are not ours

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The programs' own chatter would bury the figures.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        _exit(127);
    }

    double seconds = -1;
    const Clock::time_point limit = start + std::chrono::seconds(30);
    while (seconds < 0 && Clock::now() < limit) {
        while (seconds < 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (seconds >= 0)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child)
            return -1;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 15;
    std::vector<char*> program;
    std::vector<char*> baseline;
    int part = 0;
    for (int i = 1; i < argc; ++i) {
        if (part == 0 && std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--") == 0 && part < 2) {
            ++part;
        } else if (part == 1) {
            program.push_back(argv[i]);
        } else if (part == 2) {
            baseline.push_back(argv[i]);
        } else {
            std::fprintf(
                stderr, "usage: bench_first_window [--pairs N] -- PROGRAM [ARG ...] -- BASELINE [ARG ...]\n");
            return 2;
        }
    }
    if (program.empty() || baseline.empty()) {
        std::fprintf(stderr,
                     "usage: bench_first_window [--pairs N] -- PROGRAM [ARG ...] -- BASELINE [ARG ...]\n");
        return 2;
    }
    program.push_back(nullptr);
    baseline.push_back(nullptr);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_first_window: no X display (run it under xvfb-run -a)\n");
        return 2;
    }
    // One unmeasured pair first, so both programs start from a warm page cache.
    TimeToFirstWindow(display, program.data());
    TimeToFirstWindow(display, baseline.data());
    std::vector<double> ratios, programTimes, baselineTimes;
    for (int i = 0; i < pairs; ++i) {
        const double a = TimeToFirstWindow(display, program.data());
        const double b = TimeToFirstWindow(display, baseline.data());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bench_first_window: %s showed no window\n",
                         a < 0 ? program[0] : baseline[0]);
            XCloseDisplay(display);
            return 1;
        }
        ratios.push_back(a / b);
        programTimes.push_back(a);
        baselineTimes.push_back(b);
    }
    XCloseDisplay(display);
    std::printf("first window: %.1f ms vs %.1f ms (medians of %d pairs), ratio %.2fx\n",
                Median(programTimes) * 1000, Median(baselineTimes) * 1000, pairs, Median(ratios));
    return 0;
}
