#pragma once
// The parts of the extension module, each adding its names to the module.
#include <pybind11/pybind11.h>

void BindSeedRuns(pybind11::module_& m);
void BindWorld(pybind11::module_& m);
void BindOutputFile(pybind11::module_& m);

// For the calling thread while it waits on C++ work with the GIL released: false once a signal
// handler has raised (Ctrl-C), with the exception left set for the caller to throw.
bool NoPendingSignal();
