#include "run.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>

#include "csv.h"
#include "plot_series.h"
#include "sim/labels.h"
#include "sim/state_hash.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"
#include "world_state.h"

namespace {

// Progress is shared between threads; adding to it every tick would make the cores fight
// over one cache line.
constexpr uint64_t ProgressStep = 256;

// A file's lines gathered and handed to it a piece at a time: a call of fwrite a line, with
// its lock, cost about what making the line did.
struct LineBuffer {
    std::FILE* File = nullptr;  // nothing gathered without one
    std::size_t Size = 0;
    std::array<char, 1 << 15> Text;
};

// False if the file write failed.
bool Flush(LineBuffer& b) {
    const bool ok = std::fwrite(b.Text.data(), 1, b.Size, b.File) == b.Size;
    b.Size = 0;
    return ok;
}

// Where a line of up to size characters goes, after what the buffer holds is written if it has
// not the room; nullptr if that write failed. The line's length is then added to Size.
char* Room(LineBuffer& b, std::size_t size) {
    if (b.Text.size() - b.Size < size && !Flush(b)) return nullptr;
    return b.Text.data() + b.Size;
}

// One CSV row to each sink that takes them; false if the file write failed.
bool PutCsvRow(const RunSinks& sinks, LineBuffer& file, CsvRowTexts& last, uint32_t seed, const World& w) {
    const CsvRow row = CsvRowOf(seed, w);
    if (sinks.OnCsvRow) sinks.OnCsvRow(row);
    if (!sinks.Csv) return true;
    char* at = Room(file, CsvRowSize);
    if (at) file.Size += FormatCsvRow(at, row, last, sinks.Label).size();
    return at != nullptr;
}

// Worlds of the run that have died out: those started, less the one under way.
uint32_t WorldsDiedOut(const World& w) { return w.Settings.Seed.RunsSeeded - (w.Loop.Started ? 1u : 0u); }

std::string Fixed2(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

}  // namespace

RunResult RunOne(uint32_t seed, uint64_t ticks, const RunSinks& sinks, const RunControl& control) {
    RunResult result;
    result.Seed = seed;

    // The world is 160 KB of grid; it lives on the heap so that threads need no large stacks.
    auto world = std::make_unique<World>();
    HeadlessPlatform platform;
    World& w = *world;
    w.Screen = &platform;
    w.Params = control.Params;
    w.Settings.DecimalSeparator = control.DecimalSeparator;
    w.Settings.Seed.FromClock = false;
    w.Settings.Seed.BaseSeed = seed;
    w.Tags.Enabled = static_cast<bool>(sinks.OnBirth);  // the ids cost nothing unless asked for

    double antsSum = 0, eatersSum = 0;
    uint64_t unreported = 0;
    // On the heap with the world, for the threads' stacks.
    auto trace = std::make_unique<LineBuffer>(), rows = std::make_unique<LineBuffer>();
    trace->File = sinks.Trace;
    rows->File = sinks.Csv;
    CsvRowTexts csvTexts;
    uint64_t nextRow = sinks.Every;
    uint64_t done = 0;
    WorldWatch worlds;
    const bool csv = sinks.Csv || sinks.OnCsvRow;
    while (done < ticks) {
        if (control.Stop && control.Stop->load(std::memory_order_relaxed) != 0) {
            result.Interrupted = true;
            break;
        }
        RunTick(w);
        ++done;
        // The run's last tick: the last asked for, or the one that ended the stop rule's world.
        const bool last = done == ticks || (control.StopAfterWorlds != 0 && WorldsDiedOut(w) >= control.StopAfterWorlds);

        const int ants = w.Pop.AntCount;
        const int eaters = w.Pop.AntEaterCount;
        antsSum += ants;
        eatersSum += eaters;
        if (ants > result.AntsMax) result.AntsMax = ants;
        if (eaters > result.EatersMax) result.EatersMax = eaters;

        bool ok = true;
        if (sinks.Trace) {
            char* at = Room(*trace, TraceLineSize + 1);
            if (at) {
                const std::size_t size = FormatTraceLine(at, w).size();
                at[size] = '\n';
                trace->Size += size + 1;
            }
            ok = at != nullptr;
        }
        if (csv && (done == nextRow || last)) {
            if (done == nextRow) nextRow += sinks.Every;
            ok = PutCsvRow(sinks, *rows, csvTexts, seed, w) && ok;
        }
        if (sinks.OnWorld && WatchWorlds(worlds, seed, done, w)) ok = sinks.OnWorld(worlds.Current) && ok;
        if (sinks.OnBirth && !w.Tags.Births.empty()) {
            for (const BirthRecord& b : w.Tags.Births) ok = sinks.OnBirth(BirthRow{seed, b}) && ok;
            w.Tags.Births.clear();
        }
        if (sinks.Plot) sinks.Plot->Add(done, w);
        if (sinks.OnTick) ok = sinks.OnTick(done, w) && ok;
        if (!ok) {
            // A full disk does not get better by running on; what was written is discarded.
            result.WriteError = errno ? errno : EIO;
            break;
        }
        if (control.TicksDone && ++unreported == ProgressStep) {
            control.TicksDone->fetch_add(unreported, std::memory_order_relaxed);
            unreported = 0;
        }
        if (last) break;
    }
    if (control.TicksDone) control.TicksDone->fetch_add(unreported, std::memory_order_relaxed);

    // A stopped run ends like a finished one: its last tick has a row, its world is cut off.
    if (result.Interrupted && result.WriteError == 0) {
        bool ok = true;
        if (csv && done > 0 && done != nextRow - sinks.Every) ok = PutCsvRow(sinks, *rows, csvTexts, seed, w);
        if (!ok) result.WriteError = errno ? errno : EIO;
    }
    for (LineBuffer* b : {trace.get(), rows.get()})
        if (b->File && result.WriteError == 0 && !Flush(*b)) result.WriteError = errno ? errno : EIO;
    if (sinks.OnWorld && worlds.Open && result.WriteError == 0 && !sinks.OnWorld(worlds.Current))
        result.WriteError = errno ? errno : EIO;

    result.TicksDone = done;
    result.RunsStarted = w.Settings.Seed.RunsSeeded;
    result.CellsTested = w.Counters.CellsTested;
    if (done > 0) {
        result.AntsMean = antsSum / static_cast<double>(done);
        result.EatersMean = eatersSum / static_cast<double>(done);
    }
    ShowWrittenLabels(w);
    for (const LabelLayout& l : Labels) result.Labels[static_cast<int>(l.Id)] = platform.LabelText(l.Id);
    return result;
}

std::string FormatLabelLines(const RunResult& r) {
    std::string out;
    for (const LabelLayout& l : Labels) {
        out += "label ";
        out += l.Name;
        out += " [";
        out += r.Labels[static_cast<int>(l.Id)];
        out += "]\n";
    }
    return out;
}

std::string FormatSummaryLine(const RunResult& r) {
    return "seed=" + std::to_string(r.Seed) + " ticks=" + std::to_string(r.TicksDone) +
           " runs=" + std::to_string(r.RunsStarted) + " ants_mean=" + Fixed2(r.AntsMean) +
           " ants_max=" + std::to_string(r.AntsMax) + " eaters_mean=" + Fixed2(r.EatersMean) +
           " eaters_max=" + std::to_string(r.EatersMax) + "\n";
}
