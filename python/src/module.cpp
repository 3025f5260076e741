// The extension module _plorvane: the runner's library as seen from Python. Argument checks
// and the pandas tables are the package's Python side; this side takes checked values.
#include <pybind11/pybind11.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "bindings.h"
#include "options.h"
#include "param_files.h"
#include "output_file.h"
#include "world_rows.h"

namespace py = pybind11;

bool NoPendingSignal() {
    py::gil_scoped_acquire gil;
    return PyErr_CheckSignals() == 0;
}

void BindOutputFile(py::module_& m) {
    // The runner's way of writing a file: beside the target, renamed over it when complete.
    py::class_<OutputFile>(m, "OutputFile")
        // A FIFO target waits for its reader. A signal may land on any thread (numpy's own among
        // them), where it would not end that wait: wakeup, the read end of the descriptor that
        // Python's signal handling writes to wherever the signal lands, ends it, and the
        // handler runs as the call returns.
        .def(py::init([](const std::string& target, int wakeup) {
                 std::string error;
                 std::unique_ptr<OutputFile> f;
                 std::atomic<int> stop{0};
                 {
                     std::atomic<bool> opened{false};
                     std::thread watch;
                     if (wakeup >= 0) {
                         watch = std::thread([&] {
                             pollfd p{wakeup, POLLIN, 0};
                             while (!opened.load())
                                 if (poll(&p, 1, 10) > 0) return stop.store(1);
                         });
                     }
                     py::gil_scoped_release release;
                     f = OutputFile::Create(target, &error, wakeup >= 0 ? &stop : nullptr);
                     opened.store(true);
                     if (watch.joinable()) watch.join();
                 }
                 if (!f && PyErr_CheckSignals() != 0) throw py::error_already_set();
                 if (!f) throw py::value_error(error);
                 return f;
             }),
             py::arg("target"), py::arg("wakeup") = -1)
        .def("write", [](OutputFile& f, py::bytes data) {
            std::string_view s = data;
            if (!f.Stream()) throw py::value_error("the file is already committed or abandoned");
            errno = 0;
            std::size_t written;
            {
                // A streamed batch writes while its parts arrive on other threads: let them run.
                // data stays alive (the caller holds it), so its bytes do too.
                py::gil_scoped_release release;
                written = std::fwrite(s.data(), 1, s.size(), f.Stream());
            }
            if (written != s.size()) {
                if (errno == 0) errno = EIO;
                PyErr_SetFromErrnoWithFilename(PyExc_OSError, f.Target().c_str());
                throw py::error_already_set();
            }
        })
        .def("commit", [](OutputFile& f) {
            std::string error;
            if (!f.Commit(&error)) throw std::runtime_error(error);
        })
        .def("same_target", &OutputFile::SameTarget)
        .def("abandon", &OutputFile::Abandon);
}

PYBIND11_MODULE(_plorvane, m) {
    // The CMake project's version, as the programs' --version prints it after their name.
    m.attr("VERSION") = PLORVANE_VERSION;
    // The words of the world table's "ended", died out first.
    m.attr("ENDED_WORDS") = py::make_tuple(std::string(EndedText(true)), std::string(EndedText(false)));
    // The runner's reading of a number on its command line, so that both commands accept the
    // same texts and say the same about the others.
    m.def("parse_whole_number", [](std::string_view text, uint64_t lo, uint64_t hi) {
        std::string problem;
        std::optional<uint64_t> n = ParseWholeNumber(text, lo, hi, &problem);
        if (!n) {
            // The text is quoted as given, and may not be UTF-8 (--seed $'\xff').
            PyObject* message = PyUnicode_DecodeUTF8(problem.data(), static_cast<Py_ssize_t>(problem.size()),
                                                     "backslashreplace");
            if (message) {
                PyErr_SetObject(PyExc_ValueError, message);
                Py_DECREF(message);
            }
            throw py::error_already_set();
        }
        return *n;
    });
    // The runner's reading of parameter and sweep files, so that both say the same about them.
    // A value comes back as Python has it: an int, or a parameter's word.
    auto value = [](const ParamInfo& p, int32_t v) -> py::object {
        if (p.Words.empty()) return py::int_(v);
        return py::str(std::string(p.Words[static_cast<std::size_t>(v)]));
    };
    auto named = [value](const ParamChoice& c) {
        py::dict out;
        for (const ParamInfo& p : ParamTable)
            if (c.Named[ParamIndex(p)]) out[py::str(std::string(p.Name))] = value(p, c.Values.*p.Field);
        return out;
    };
    // "NAME=VALUE" read as --set reads it: (name, value), or ValueError with the runner's words.
    m.def("parse_param_assignment", [value](std::string_view text) {
        ParamChoice choice;
        std::string problem;
        if (!ApplyParamAssignment(choice, text, &problem)) throw py::value_error(problem);
        for (const ParamInfo& p : ParamTable)
            if (choice.Named[ParamIndex(p)]) return py::make_tuple(std::string(p.Name), value(p, choice.Values.*p.Field));
        throw std::logic_error("an assignment that names nothing");
    });
    m.def("read_params_file", [named](const std::string& path) {
        ParamChoice choice;
        std::string problem;
        if (!ReadParamsFile(path, choice, &problem)) throw py::value_error(problem);
        return named(choice);
    });
    m.def("read_sweep_file", [named, value](const std::string& path) {
        SweepFile sweep;
        std::string problem;
        if (!ReadSweepFile(path, sweep, &problem)) throw py::value_error(problem);
        py::dict axes;
        for (const SweepAxis& a : sweep.Axes) {
            py::list values;
            for (int32_t v : a.Values) values.append(value(*a.Param, v));
            axes[py::str(std::string(a.Param->Name))] = values;
        }
        py::dict out;
        out["ticks"] = sweep.Ticks;
        out["every"] = sweep.Every;
        out["replicates"] = sweep.Replicates;
        out["seed"] = sweep.Seed;
        out["params"] = named(sweep.Fixed);
        out["sweep"] = axes;
        return out;
    });
    BindSeedRuns(m);
    BindWorld(m);
    BindOutputFile(m);
}
