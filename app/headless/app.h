#pragma once
// The whole runner behind main(): parse, check the outputs, run, report, commit the files.
// Returns the exit status: 0 done, 1 error while running, 2 bad usage, 128 + signal number
// when stopped by SIGINT or SIGTERM.
int RunnerMain(int argc, char** argv);

inline constexpr int ExitOk = 0;
inline constexpr int ExitRunError = 1;
inline constexpr int ExitUsage = 2;
