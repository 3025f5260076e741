// plorvane-headless: the simulation without a window, for seeded, reproducible runs.
#include "app.h"

int main(int argc, char** argv) { return RunnerMain(argc, argv); }
