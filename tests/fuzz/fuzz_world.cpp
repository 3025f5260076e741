// Fuzz target: a world and the user's input, decoded from the fuzzer's bytes, checked with the
// invariants after every tick and every few events.
//
// Input layout (all little-endian; a short input simply runs fewer events):
//   byte 0       starting world: 0 a fresh world, 1..3 one of three populous snapshots
//   bytes 1..4   seed: the fresh world's seed setting, or a reseed of the snapshot's source
//   then records of 5 bytes, one event each:
//     2 bytes    delay: event-processing calls to let pass before the event
//     1 byte     kind: low 2 bits 0 key (code = arg), 1 release (button = bits 2..3, pointer
//                from arg: low byte x, high byte y, over the whole client area), 2 digit key
//                ('0' + arg % 10), 3 left release over the field
//     2 bytes    arg
// The events are delivered inside the event processing that follows creature turns and dots,
// where the window delivers them; a release over a label reaches nothing. Closes are left out:
// they end the process, which the close storm covers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/tick.h"
#include "soak/event_storm.h"
#include "soak/soak_world.h"
#include "sim/world_check.h"
#include "world/random.h"

namespace {

constexpr int MaxTicks = 64;          // per input: keeps an execution short
constexpr int FullCheckEvery = 16;    // events between two full checks inside a handler

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Worlds worth starting from, built once per process; every input starts from a copy.
struct Snapshot {
    SoakWorld S;
    explicit Snapshot(uint32_t seed) : S(seed) {}
};

std::unique_ptr<Snapshot> Build(int which) {
    switch (which) {
        case 1: {  // 196 ants, 4 anteaters
            auto s = std::make_unique<Snapshot>(6266);
            for (int t = 0; t < 1750; ++t) RunTick(s->S.W);
            return s;
        }
        case 2: {  // 46 ants, 14 anteaters hunting them
            auto s = std::make_unique<Snapshot>(6266);
            for (int t = 0; t < 2250; ++t) RunTick(s->S.W);
            return s;
        }
        default: {  // 200 ants with life spans far beyond 5000, an open food budget
            auto s = std::make_unique<Snapshot>(1);
            for (uint64_t t = 1; t <= 3000; ++t) {
                HoldAntCap(s->S.W, t);
                RunTick(s->S.W);
            }
            return s;
        }
    }
}

const World& SnapshotWorld(int which) {
    static std::unique_ptr<Snapshot> cache[4];
    if (!cache[which]) cache[which] = Build(which);
    return cache[which]->S.W;
}

struct Pending {
    uint16_t Delay;
    StormEvent Event;
};

std::vector<Pending> Decode(const uint8_t* data, std::size_t size) {
    std::vector<Pending> out;
    for (std::size_t i = 5; i + 5 <= size; i += 5) {
        Pending p;
        p.Delay = static_cast<uint16_t>((data[i] | data[i + 1] << 8) % 2048);
        const uint8_t kind = data[i + 2];
        const auto arg = static_cast<uint16_t>(data[i + 3] | data[i + 4] << 8);
        StormEvent& e = p.Event;
        switch (kind & 3) {
            case 0:
                e.What = StormEvent::Key;
                e.Code = arg;
                break;
            case 1:
                e.What = StormEvent::Release;
                e.Button = static_cast<MouseButton>((kind >> 2) & 3);
                e.XTwips = (arg & 0xFF) * ClientWidthTwips / 256;
                e.YTwips = (arg >> 8) * ClientHeightTwips / 256;
                break;
            case 2:
                e.What = StormEvent::Key;
                e.Code = static_cast<uint16_t>('0' + arg % 10);
                break;
            default:
                e.What = StormEvent::Release;
                e.Button = MouseButton::Left;
                e.XTwips = (arg & 0xFF) * 6000 / 256;  // the field: 201 cells of 30 twips
                e.YTwips = (arg >> 8) * 6000 / 256;
                break;
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int start = data[0] % 4;
    const uint32_t seed = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) |
                          static_cast<uint32_t>(data[4]) << 24;
    const std::vector<Pending> events = Decode(data, size);

    SoakWorld s(seed);
    if (start != 0) {
        s.W = SnapshotWorld(start);
        s.W.Screen = &s.Screen;
        Reseed(s.W.Random, seed);  // the same state, a different future
        SeedRunsFrom(s.W, seed);
    }

    std::size_t next = 0;
    long wait = events.empty() ? 0 : events[0].Delay;
    long delivered = 0;
    s.Screen.OnEvents = [&] {
        while (next < events.size() && wait == 0) {
            const StormEvent e = events[next++].Event;
            if (next < events.size()) wait = events[next].Delay;
            Deliver(s.W, e);  // may nest: this hook runs again inside the handler
            ++delivered;
            const int32_t pause = s.W.Canvas.DrawPause;
            if (pause < 0 || pause > 900) Fail("DrawPause " + std::to_string(pause));
            if (delivered % FullCheckEvery == 0) {
                std::string e2 = CheckInvariants(s.W);
                if (!e2.empty()) Fail("inside event " + std::to_string(delivered) + ": " + e2);
            }
        }
        if (wait > 0) --wait;
    };

    InvariantTracker tracker;
    for (int t = 0; t < MaxTicks && (next < events.size() || t == 0); ++t) {
        RunTick(s.W);
        std::string e = tracker.Check(s.W);
        if (!e.empty()) Fail("after tick " + std::to_string(t + 1) + ": " + e);
    }
    s.Screen.OnEvents = nullptr;
    return 0;
}
