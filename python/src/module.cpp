// The extension module _plorvane: the runner's library as seen from Python. Argument checks
// and the pandas tables are the package's Python side; this side takes checked values.
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bindings.h"
#include "options.h"
#include "param_files.h"
#include "output_file.h"

namespace py = pybind11;

bool NoPendingSignal() {
    py::gil_scoped_acquire gil;
    return PyErr_CheckSignals() == 0;
}

void BindOutputFile(py::module_& m) {
    // The runner's way of writing a file: beside the target, renamed over it when complete.
    py::class_<OutputFile>(m, "OutputFile")
        .def(py::init([](const std::string& target) {
            std::string error;
            std::unique_ptr<OutputFile> f = OutputFile::Create(target, &error);
            if (!f) throw py::value_error(error);
            return f;
        }))
        .def("write", [](OutputFile& f, py::bytes data) {
            std::string_view s = data;
            if (!f.Stream()) throw py::value_error("the file is already committed or abandoned");
            errno = 0;
            if (std::fwrite(s.data(), 1, s.size(), f.Stream()) != s.size()) {
                if (errno == 0) errno = EIO;
                PyErr_SetFromErrnoWithFilename(PyExc_OSError, f.Target().c_str());
                throw py::error_already_set();
            }
        })
        .def("commit", [](OutputFile& f) {
            std::string error;
            if (!f.Commit(&error)) throw std::runtime_error(error);
        })
        .def("abandon", &OutputFile::Abandon);
}

PYBIND11_MODULE(_plorvane, m) {
    // The runner's reading of a number on its command line, so that both commands accept the
    // same texts and say the same about the others.
    m.def("parse_whole_number", [](std::string_view text, uint64_t lo, uint64_t hi) {
        std::string problem;
        std::optional<uint64_t> n = ParseWholeNumber(text, lo, hi, &problem);
        if (!n) throw py::value_error(problem);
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
