// Fuzz target: the window program's command line. The input is split at zero bytes into
// arguments. Whatever they are, the parser must not crash, must say exactly one thing (open,
// help, version, or one error line), must hand back only options inside their ranges and
// consistent with each other, and must read back its own options unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "command_line.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "window parser broke its contract: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

WindowCommand Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{WindowProgramName.data()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);  // as main() receives it
    return ParseWindowArguments(static_cast<int>(argv.size() - 1), argv.data());
}

bool SameOptions(const WindowOptions& a, const WindowOptions& b) {
    return a.Seed == b.Seed && a.At == b.At && a.Speed.Unpaced == b.Speed.Unpaced &&
           a.Speed.TicksPerSecond == b.Speed.TicksPerSecond && a.Chart == b.Chart;
}

// The options written back as a command line; parsing it must give them again.
std::vector<std::string> Render(const WindowOptions& o) {
    std::vector<std::string> a;
    if (o.Seed) a.push_back("--seed=" + std::to_string(*o.Seed));
    if (o.At != 0) a.push_back("--at=" + std::to_string(o.At));
    if (o.Speed.Unpaced) a.emplace_back("--fast");
    else if (o.Speed.TicksPerSecond != DefaultTicksPerSecond) a.push_back("--speed=" + std::to_string(o.Speed.TicksPerSecond));
    if (o.Chart) a.emplace_back("--chart");
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = ArgumentsOf(data, size);

    const WindowCommand out = Parse(args);
    if ((out.Action == WindowAction::Error) != !out.Error.empty())
        Fail("an error text without an error, or the other way round");
    if (out.Error.find('\n') != std::string::npos) Fail("an error of more than one line: " + out.Error);
    for (char c : out.Error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Fail("a control character in an error: " + out.Error);
    if (out.Action == WindowAction::Open) {
        const WindowOptions& o = out.Options;
        if (o.At > MaxStartTick) Fail("--at beyond the limit");
        if (o.Speed.TicksPerSecond < MinTicksPerSecond || o.Speed.TicksPerSecond > MaxTicksPerSecond)
            Fail("--speed out of range");
        if (o.Speed.Unpaced && o.Speed.TicksPerSecond != DefaultTicksPerSecond) Fail("--speed together with --fast");
        const WindowCommand again = Parse(Render(o));
        if (again.Action != WindowAction::Open) Fail("its own options refused: " + again.Error);
        if (!SameOptions(again.Options, o)) Fail("its own options read back differently");
    }
    return 0;
}
