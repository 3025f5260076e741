// One world to step and look at from Python, set up as the runner sets up each run.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "sim/labels.h"
#include "sim/state_hash.h"
#include "sim/tick.h"
#include "world_state.h"
#include "ui/headless_platform.h"

namespace py = pybind11;

namespace {

// Between two checks for Ctrl-C: short enough to answer at once, long enough to cost nothing.
constexpr uint64_t TicksPerSignalCheck = 1024;

// State keeps a bare pointer to Screen. Members are destroyed in reverse order, so State goes
// first, while its platform still exists.
struct WorldHandle {
    std::unique_ptr<HeadlessPlatform> Screen = std::make_unique<HeadlessPlatform>();
    std::unique_ptr<World> State = std::make_unique<World>();  // 160 KB of grid: on the heap

    // An empty params leaves the values World starts with. Otherwise it must hold one value for
    // each ParamTable entry, in that order. A value outside Lo..Hi, both ends allowed, throws, and
    // the half-built handle is freed with its members.
    WorldHandle(uint32_t seed, const std::vector<int32_t>& params) {
        if (!params.empty()) {
            if (params.size() != ParamCount) throw py::value_error("params must hold every parameter");
            for (std::size_t k = 0; k < ParamCount; ++k) {
                const ParamInfo& p = ParamTable[k];
                if (params[k] < p.Lo || params[k] > p.Hi) throw py::value_error(std::string(p.Name) + " out of range");
                State->Params.*p.Field = params[k];
            }
        }
        State->Screen = Screen.get();
        // This only stores the seed: SeedAnts passes these settings to ReseedForRun when it seeds
        // a run's first ant.
        State->Settings.Seed.FromClock = false;
        State->Settings.Seed.BaseSeed = seed;
    }

    // A Ctrl-C stops at a tick boundary: the ticks done stay done.
    void Tick(uint64_t n) {
        // Runs n ticks in batches: 2500 goes as 1024, 1024 and 452, with a signal check after the
        // first two only. Zero does nothing.
        while (n > 0) {
            const uint64_t step = std::min(n, TicksPerSignalCheck);
            {
                // Other Python threads can run during a batch. The inner block ends before the
                // check below because PyErr_CheckSignals needs the GIL held again.
                py::gil_scoped_release release;
                for (uint64_t i = 0; i < step; ++i) RunTick(*State);
            }
            n -= step;
            if (n > 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
    }

    py::array_t<int32_t> Grid() const {
        py::array_t<int32_t> out({GridSize, GridSize});
        // Element X + 201 * Y: row-major [Y][X] as it lies.
        std::memcpy(out.mutable_data(), State->Field.Grid.data(), sizeof State->Field.Grid);
        return out;
    }

    // Builds one column per trait, all of length count, so row i describes the same creature in
    // each. With count 3, rows 0 to 2 come from slots 1 to 3; with count 0 the arrays are empty.
    py::dict Creatures(bool anteaters) const {
        const Population& p = State->Pop;
        const std::vector<Creature>& list = anteaters ? p.AntEaters : p.Ants;
        const int count = anteaters ? p.AntEaterCount : p.AntCount;
        // Slot 0 is never a live creature; slots 1..count are, in list order.
        std::vector<std::pair<const char*, int64_t (*)(const Creature&)>> fields = {
            {"pos_x", [](const Creature& c) -> int64_t { return c.PosX; }},
            {"pos_y", [](const Creature& c) -> int64_t { return c.PosY; }},
            {"speed", [](const Creature& c) -> int64_t { return c.Speed; }},
            {"age", [](const Creature& c) -> int64_t { return c.Age; }},
            {"life_span", [](const Creature& c) -> int64_t { return c.LifeSpan; }},
            {"food_eaten", [](const Creature& c) -> int64_t { return c.FoodEaten; }},
            {"prop_level", [](const Creature& c) -> int64_t { return c.PropLevel; }},
            {"direction", [](const Creature& c) -> int64_t { return c.Direction; }},
        };
        py::dict out;
        for (const auto& [name, get] : fields) {
            py::array_t<int64_t> column(count);
            int64_t* v = column.mutable_data();
            for (int i = 0; i < count; ++i) v[i] = get(list[static_cast<std::size_t>(i + 1)]);
            out[name] = column;
        }
        return out;
    }

    std::vector<std::pair<std::string, std::string>> LabelTexts() const {
        std::vector<std::pair<std::string, std::string>> out;
        // One buffer serves each label in turn, so a text is copied into its own string before the
        // next is formatted.
        char text[LabelTextSize];
        for (const LabelLayout& l : Labels)
            out.emplace_back(std::string(l.Name), std::string(FormatLabel(text, *State, l.Id)));
        return out;
    }

    std::string TraceLine() const {
        // The line is copied into a string because buf ends with this call.
        char buf[TraceLineSize];
        return std::string(FormatTraceLine(buf, *State));
    }
};

}  // namespace

// The stl.h casters turn labels() into a list of (name, text) tuples and accept a Python list as
// params; py::value_error reaches the caller as ValueError.
void BindWorld(py::module_& m) {
    py::class_<WorldHandle>(m, "WorldState")
        .def(py::init<uint32_t, const std::vector<int32_t>&>(), py::arg("seed"),
             py::arg("params") = std::vector<int32_t>{})
        .def("tick", &WorldHandle::Tick, py::arg("n"))
        .def_property_readonly("ticks", [](const WorldHandle& h) { return static_cast<uint64_t>(h.State->Loop.Ticks); })
        .def("grid", &WorldHandle::Grid)
        .def("creatures", &WorldHandle::Creatures, py::arg("anteaters"))
        .def("labels", &WorldHandle::LabelTexts)
        .def("trace_line", &WorldHandle::TraceLine);
}
