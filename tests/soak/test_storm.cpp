// Event storms: random keys and releases delivered where the window delivers them, inside the
// event processing that follows every creature turn and every painted dot, so that handlers
// nest inside turns, inside scatters and inside each other. Every key code 0..65535 comes up at
// least once per storm. The world is checked after every tick and, now and then, in the middle
// of a handler; DrawPause after every event.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "sim/tick.h"
#include "soak/soak_world.h"
#include "soak/storm_driver.h"
#include "sim/world_check.h"

namespace {

// A storm played inside the soak platform's event processing for as long as it lives.
struct HookedStorm : StormDriver {
    SoakWorld& S;
    HookedStorm(SoakWorld& s, uint32_t eventSeed, long events, unsigned rate)
        : StormDriver(s.W, eventSeed, events, rate), S(s) {
        S.Screen.OnEvents = [this] { OnEvents(); };
    }
    ~HookedStorm() { S.Screen.OnEvents = nullptr; }
};

struct StormCase {
    uint32_t WorldSeed, EventSeed;
    // The food budget reopened before every tick: the budget refuses nearly every scatter
    // otherwise, and clicks inside a scatter never get to start one of their own.
    bool OpenBudget = false;
};

void PrintTo(const StormCase& c, std::ostream* os) {
    *os << "world seed " << c.WorldSeed << ", event seed " << c.EventSeed
        << (c.OpenBudget ? ", open budget" : "");
}

class EventStorm : public testing::TestWithParam<StormCase> {};

constexpr long StormEvents = 100'000;
constexpr uint64_t StormTickLimit = 3'000'000;  // a storm that stops delivering is a fault too

TEST_P(EventStorm, HundredThousandEventsKeepTheWorldSound) {
    const StormCase c = GetParam();
    SoakWorld s(c.WorldSeed);
    HookedStorm storm(s, c.EventSeed, StormEvents, 4);
    InvariantTracker tracker;
    uint64_t ticks = 0;
    while (!storm.Done() && ticks < StormTickLimit) {
        if (c.OpenBudget) s.W.Field.FoodCount = 0;
        RunTick(s.W);
        ++ticks;
        ASSERT_EQ(storm.Error(), "") << "seed " << c.WorldSeed << "/" << c.EventSeed << " in tick " << ticks;
        std::string e = tracker.Check(s.W);
        ASSERT_EQ(e, "") << "seed " << c.WorldSeed << "/" << c.EventSeed << " after tick " << ticks;
    }
    std::printf("storm %u/%u: ticks=%llu %s\n", c.WorldSeed, c.EventSeed,
                static_cast<unsigned long long>(ticks), storm.Summary().c_str());
    EXPECT_TRUE(storm.Done()) << storm.Summary();
    EXPECT_EQ(storm.CodesLeft(), 0u) << "every key code 0..65535 once";
}

INSTANTIATE_TEST_SUITE_P(Seeds, EventStorm,
                         testing::Values(StormCase{11, 101}, StormCase{12, 102}, StormCase{13, 103},
                                         StormCase{14, 104}, StormCase{15, 105},
                                         StormCase{16, 106, true}, StormCase{17, 107, true}),
                         [](const testing::TestParamInfo<StormCase>& i) {
                             return "World" + std::to_string(i.param.WorldSeed) + "Events" +
                                    std::to_string(i.param.EventSeed) +
                                    (i.param.OpenBudget ? "OpenBudget" : "");
                         });

// A close request at a random moment of a storm, in a child process: the child must end at
// once with status 0, whatever it was doing, and say beforehand through a pipe that it is
// closing, so that a child that exits 0 for another reason does not pass.
TEST(CloseStorm, EndsTheProcessWithStatusZeroFromAnywhere) {
    std::mt19937 pick(2024);
    constexpr int Children = 12;
    for (int k = 0; k < Children; ++k) {
        const uint32_t worldSeed = 40 + static_cast<uint32_t>(k);
        const long closeAt = std::uniform_int_distribution<long>(1, 60'000)(pick);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            close(fds[0]);
            alarm(300);  // a hang ends in SIGALRM, not in status 0
            SoakWorld s(worldSeed);
            HookedStorm storm(s, worldSeed * 7 + 1, 1'000'000'000, 4);
            storm.CloseAtCall = closeAt;
            storm.CloseMarkerFd = fds[1];
            for (uint64_t t = 0; t < 2'000'000; ++t) {
                RunTick(s.W);
                std::string e = CheckTickEnd(s.W);
                if (!e.empty() || !storm.Error().empty()) {
                    std::fprintf(stderr, "child %d: %s%s\n", k, e.c_str(), storm.Error().c_str());
                    _exit(4);
                }
            }
            _exit(3);  // never closed
        }
        close(fds[1]);
        std::string said;
        char buf[128];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "child " << k << " ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << k << " (3: never closed, 4: invariant)";
        EXPECT_EQ(said, "closing at call " + std::to_string(closeAt) + "\n") << "child " << k;
    }
}

}  // namespace
