// One world to step and look at from Python, set up as the runner sets up each run.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "csv.h"
#include "sim/labels.h"
#include "sim/params.h"
#include "sim/state_hash.h"
#include "sim/tick.h"
#include "world_state.h"
#include "ui/headless_platform.h"
#include "world_bytes.h"

namespace py = pybind11;

namespace {

// Between two checks for Ctrl-C: short enough to answer at once, long enough to cost nothing.
constexpr uint64_t TicksPerSignalCheck = 1024;

struct WorldHandle {
    std::unique_ptr<HeadlessPlatform> Screen = std::make_unique<HeadlessPlatform>();
    std::unique_ptr<World> State = std::make_unique<World>();  // 160 KB of grid: on the heap
    // The ticks run without the GIL, so two Python threads could reach one world at once: each
    // call holds the world's lock, waited for with the GIL released (whoever holds the lock
    // may need the GIL to check for Ctrl-C). Recursive: a signal handler run at that check may
    // look at the world itself, between two ticks.
    mutable std::recursive_mutex Busy;

    std::unique_lock<std::recursive_mutex> Lock() const {
        py::gil_scoped_release release;
        return std::unique_lock<std::recursive_mutex>(Busy);
    }
    // The label texts a world read from bytes views; shared by its copies, never changed.
    std::shared_ptr<const LabelTextStore> Texts;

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
        State->Settings.Seed.FromClock = false;
        State->Settings.Seed.BaseSeed = seed;
        State->Tags.Enabled = true;  // a world to look at: every creature with its id and parent
    }

    // A world of its own with the same state, and so the same future.
    WorldHandle(const WorldHandle& other)
        : Screen(std::make_unique<HeadlessPlatform>(*other.Screen)),
          State(std::make_unique<World>(*other.State)),
          Texts(other.Texts) {
        State->Screen = Screen.get();
        ReserveLists(*State);
    }
    WorldHandle& operator=(const WorldHandle&) = delete;

    static std::unique_ptr<WorldHandle> FromBytes(std::string_view bytes) {
        auto h = std::make_unique<WorldHandle>(0, std::vector<int32_t>{});
        auto texts = std::make_shared<LabelTextStore>();
        std::string error;
        if (!LoadWorld(bytes, *h->State, *texts, &error)) throw py::value_error(error);
        h->State->Screen = h->Screen.get();
        h->Texts = std::move(texts);
        return h;
    }

    // The CSV row of the tick last run, as the runner computes it.
    py::dict Row(const py::sequence& names) const {
        const CsvRow row = [&] {
            const auto lock = Lock();
            return CsvRowOf(State->Settings.Seed.BaseSeed, *State);
        }();
        py::dict out;
        std::size_t c = 0;
        VisitCsvRow(row, [&](auto v) { out[names[c++]] = v; });
        return out;
    }

    // A Ctrl-C stops at a tick boundary: the ticks done stay done.
    void Tick(uint64_t n) {
        const auto lock = Lock();
        while (n > 0) {
            const uint64_t step = std::min(n, TicksPerSignalCheck);
            {
                py::gil_scoped_release release;
                for (uint64_t i = 0; i < step; ++i) RunTick(*State);
            }
            n -= step;
            if (n > 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
    }

    py::array_t<int32_t> Grid() const {
        const auto lock = Lock();
        py::array_t<int32_t> out({GridSize, GridSize});
        // Element X + 201 * Y: row-major [Y][X] as it lies.
        std::memcpy(out.mutable_data(), State->Field.Grid.data(), sizeof State->Field.Grid);
        return out;
    }

    py::dict Creatures(bool anteaters) const {
        const auto lock = Lock();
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
        // The tags beside the records, slot for slot.
        const std::vector<CreatureTag>& tags = anteaters ? State->Tags.AntEaters : State->Tags.Ants;
        if (tags.size() != list.size()) throw std::logic_error("the tags have lost step with the list");
        std::vector<std::pair<const char*, int64_t (*)(const CreatureTag&)>> tagFields = {
            {"id", [](const CreatureTag& t) -> int64_t { return t.Id; }},
            {"parent", [](const CreatureTag& t) -> int64_t { return t.Parent; }},
            {"born", [](const CreatureTag& t) -> int64_t { return static_cast<int64_t>(t.Born); }},
        };
        for (const auto& [name, get] : tagFields) {
            py::array_t<int64_t> column(count);
            int64_t* v = column.mutable_data();
            for (int i = 0; i < count; ++i) v[i] = get(tags[static_cast<std::size_t>(i + 1)]);
            out[name] = column;
        }
        return out;
    }

    std::vector<std::pair<std::string, std::string>> LabelTexts() const {
        const auto lock = Lock();
        std::vector<std::pair<std::string, std::string>> out;
        char text[LabelTextSize];
        for (const LabelLayout& l : Labels)
            out.emplace_back(std::string(l.Name), std::string(FormatLabel(text, *State, l.Id)));
        return out;
    }

    std::string TraceLine() const {
        const auto lock = Lock();
        char buf[TraceLineSize];
        return std::string(FormatTraceLine(buf, *State));
    }
};

}  // namespace

void BindWorld(py::module_& m) {
    py::class_<WorldHandle>(m, "WorldState")
        .def(py::init<uint32_t, const std::vector<int32_t>&>(), py::arg("seed"),
             py::arg("params") = std::vector<int32_t>{})
        // Every reader takes the lock too: another thread may be ticking the world.
        .def("copy",
             [](const WorldHandle& h) {
                 const auto lock = h.Lock();
                 return std::make_unique<WorldHandle>(h);
             })
        .def("to_bytes",
             [](const WorldHandle& h) {
                 const auto lock = h.Lock();
                 return py::bytes(SaveWorld(*h.State));
             })
        .def_static("from_bytes", [](py::bytes b) { return WorldHandle::FromBytes(std::string_view(b)); })
        .def_property_readonly("seed", [](const WorldHandle& h) { return h.State->Settings.Seed.BaseSeed; })
        .def_property_readonly("ants_alive",
                               [](const WorldHandle& h) {
                                   const auto lock = h.Lock();
                                   return h.State->Pop.AntCount;
                               })
        .def_property_readonly("anteaters_alive",
                               [](const WorldHandle& h) {
                                   const auto lock = h.Lock();
                                   return h.State->Pop.AntEaterCount;
                               })
        .def("row", &WorldHandle::Row, py::arg("names"))
        .def("tick", &WorldHandle::Tick, py::arg("n"))
        .def_property_readonly("ticks",
                               [](const WorldHandle& h) {
                                   const auto lock = h.Lock();
                                   return static_cast<uint64_t>(h.State->Loop.Ticks);
                               })
        .def("grid", &WorldHandle::Grid)
        .def("creatures", &WorldHandle::Creatures, py::arg("anteaters"))
        .def("labels", &WorldHandle::LabelTexts)
        .def("trace_line", &WorldHandle::TraceLine);
}
