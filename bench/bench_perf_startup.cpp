// The programs started as a user starts them, measured from outside: no hook in either.
//   bench_perf_startup --benchmark_counters_tabular=true       (the window parts need an X
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_perf_startup  server: they skip without one)
// Targets: headless process start to its first tick <= 20 ms; window process start to its
// first painted frame <= 300 ms; peak resident memory of the window <= 80 MB.
//
// "Process start" is the moment before fork. The headless figure is the time until the
// program has run one tick, printed its labels and exited, an upper bound of its first tick.
// The window's first frame is the moment its pixels on the X server show a divider line, which
// only the window's paint draws: found by polling the server with Xlib, as any client can.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ui/window_layout.h"

#ifdef PLORVANE_WINDOW_PATH
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Starts the program with its output thrown away; the Qt platform is named when given.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const char* qpa) {
    std::vector<std::string> copies(args);
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (qpa) setenv("QT_QPA_PLATFORM", qpa, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct Ended {
    bool Exited = false;  // on its own, within the time allowed
    int WaitStatus = 0;
    long PeakKb = 0;
};

// Waits up to limit for the child; kills it when it is not done by then.
Ended Reap(pid_t pid, std::chrono::milliseconds limit) {
    Ended e;
    rusage usage{};
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const pid_t r = wait4(pid, &e.WaitStatus, WNOHANG, &usage);
        if (r == pid) {
            e.Exited = true;
            break;
        }
        if (r < 0) return e;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &e.WaitStatus, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    e.PeakKb = usage.ru_maxrss;  // kilobytes on Linux
    return e;
}

bool ExitedZero(const Ended& e) { return e.Exited && WIFEXITED(e.WaitStatus) && WEXITSTATUS(e.WaitStatus) == 0; }

void Summarise(benchmark::State& state, std::vector<double> ms, double targetMs) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = ms.front();
    state.counters["max_ms"] = ms.back();
    state.counters["target_ms"] = targetMs;
    state.counters["holds"] = median <= targetMs ? 1 : 0;
}

// Arg: ticks to run, 0 to see the cost of starting and ending alone.
void BM_HeadlessStartToFirstTick(benchmark::State& state) {
    const std::string ticks = std::to_string(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const pid_t pid = Spawn(PLORVANE_HEADLESS_PATH, {"--seed", "1", "--ticks", ticks, "--quiet"}, nullptr);
        const Ended e = Reap(pid, std::chrono::seconds(10));
        const double ms = MsSince(t0);
        if (!ExitedZero(e)) {
            state.SkipWithError("plorvane-headless failed");
            return;
        }
        state.SetIterationTime(ms * 1e-3);
        samples.push_back(ms);
    }
    Summarise(state, samples, 20.0);
    state.SetLabel("plorvane-headless --ticks " + ticks + ": fork to exit");
}
BENCHMARK(BM_HeadlessStartToFirstTick)->Arg(0)->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef PLORVANE_WINDOW_PATH

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

class XServer {
public:
    XServer() : d_(XOpenDisplay(nullptr)) {
        if (!d_) return;
        XSetErrorHandler(IgnoreXError);
        pidAtom_ = XInternAtom(d_, "_NET_WM_PID", False);
        protocols_ = XInternAtom(d_, "WM_PROTOCOLS", False);
        deleteWindow_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    }
    ~XServer() {
        if (d_) XCloseDisplay(d_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Open() const { return d_ != nullptr; }

    // The shown top-level window of process pid captioned as the program's, or 0.
    Window FindWindow(pid_t pid) {
        Window root = DefaultRootWindow(d_), parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(d_, root, &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            if (PidOf(children[i]) != static_cast<long>(pid)) continue;
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d_, children[i], &a) || a.map_state != IsViewable) continue;
            char* name = nullptr;
            if (XFetchName(d_, children[i], &name) && name) {
                if (std::string(name) == WindowCaption) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }

    // The first divider line is white along its length and the gap beside it is not: the
    // window has painted (an unpainted window shows whatever the server had there).
    bool LinePainted(Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w, &a) || a.width <= 0) return false;
        const double pxPerTwip = static_cast<double>(a.width) / ClientWidthTwips;
        const auto& line = DividerLines[0];
        const int x = static_cast<int>(line.X1 * pxPerTwip + 0.5);
        const int y0 = static_cast<int>(line.Y1 * pxPerTwip + 0.5) + 2;
        const int y1 = static_cast<int>(line.Y2 * pxPerTwip + 0.5) - 2;
        if (x + 3 >= a.width || y1 >= a.height || y1 <= y0) return false;
        return ColumnWhite(w, x, y0, y1) && !ColumnWhite(w, x + 3, y0, y1);
    }

    // What a window manager sends when the user closes the window.
    void RequestClose(Window w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = protocols_;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(deleteWindow_);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, w, False, NoEventMask, &ev);
        XFlush(d_);
    }

private:
    bool ColumnWhite(Window w, int x, int y0, int y1) {
        XImage* img = XGetImage(d_, w, x, y0, 1, static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
        if (!img) return false;
        bool white = true;
        for (int y = 0; y < y1 - y0 && white; ++y) white = (XGetPixel(img, 0, y) & 0xFFFFFFul) == 0xFFFFFFul;
        XDestroyImage(img);
        return white;
    }

    long PidOf(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(d_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);  // Xlib hands 32-bit items out as longs
        if (data) XFree(data);
        return pid;
    }

    Display* d_;
    Atom pidAtom_ = 0, protocols_ = 0, deleteWindow_ = 0;
};

struct Launch {
    pid_t Pid = -1;
    Window Win = 0;
    double FirstFrameMs = -1;
};

// Starts the window and waits for its first painted frame, polling the server.
Launch StartWindow(XServer& x) {
    Launch l;
    const auto t0 = Clock::now();
    l.Pid = Spawn(PLORVANE_WINDOW_PATH, {}, "xcb");
    const auto deadline = t0 + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (!l.Win) l.Win = x.FindWindow(l.Pid);
        if (l.Win && x.LinePainted(l.Win)) {
            l.FirstFrameMs = MsSince(t0);
            break;
        }
        if (waitpid(l.Pid, nullptr, WNOHANG) == l.Pid) {
            l.Pid = -1;  // died before painting, and reaped
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return l;
}

Ended CloseWindow(XServer& x, Launch& l) {
    if (l.Pid < 0) return {};
    if (l.Win) x.RequestClose(l.Win);
    return Reap(l.Pid, std::chrono::seconds(2));
}

void BM_WindowStartToFirstFrame(benchmark::State& state) {
    XServer x;
    if (!x.Open()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        Launch l = StartWindow(x);
        const Ended e = CloseWindow(x, l);
        if (l.FirstFrameMs < 0 || !ExitedZero(e)) {
            state.SkipWithError("the window did not paint, or did not close with exit code 0");
            return;
        }
        state.SetIterationTime(l.FirstFrameMs * 1e-3);
        samples.push_back(l.FirstFrameMs);
    }
    Summarise(state, samples, 300.0);
    state.SetLabel("plorvane under X: fork to the divider line on screen");
}
BENCHMARK(BM_WindowStartToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: seconds of running at full speed, drawing, between the first frame and the close.
void BM_WindowPeakRss(benchmark::State& state) {
    XServer x;
    if (!x.Open()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    long kb = 0;
    for (auto _ : state) {
        Launch l = StartWindow(x);
        if (l.FirstFrameMs >= 0) std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        const Ended e = CloseWindow(x, l);
        if (l.FirstFrameMs < 0 || !ExitedZero(e)) {
            state.SkipWithError("the window did not paint, or did not close with exit code 0");
            return;
        }
        kb = e.PeakKb;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(kb);
    state.counters["target_kb"] = 80 * 1024;
    state.counters["holds"] = kb <= 80 * 1024 ? 1 : 0;
    state.SetLabel("plorvane under X, running " + std::to_string(state.range(0)) + " s");
}
BENCHMARK(BM_WindowPeakRss)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

#endif  // PLORVANE_WINDOW_PATH

}  // namespace
