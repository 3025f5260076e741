// Fuzz target: the headless runner's command line. The input is split at zero bytes into
// arguments. Whatever they are, the parser must not crash, must say exactly one thing (run,
// help, version, or one error line), must hand back only options inside their ranges and
// consistent with each other, and must read back its own options unchanged. The first argument
// is also fed to ParseWholeNumber with bounds from the input's last bytes, and every argument
// to Quoted, which must keep messages on one line and free of control characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "options.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "parser broke its contract: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool SameOptions(const RunnerOptions& a, const RunnerOptions& b) {
    return a.Seed == b.Seed && a.Ticks == b.Ticks && a.Trace == b.Trace && a.CsvPath == b.CsvPath &&
           a.Every == b.Every && a.WorldsPath == b.WorldsPath && a.PlotPath == b.PlotPath && a.Runs == b.Runs && a.Jobs == b.Jobs &&
           a.Quiet == b.Quiet;
}

ParseOutcome Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{ProgramName.data()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);  // as main() receives it
    return ParseArguments(static_cast<int>(argv.size() - 1), argv.data());
}

void CheckRunOptions(const RunnerOptions& o) {
    if (o.Ticks > MaxTicks) Fail("ticks beyond the limit");
    if (o.Every < 1 || o.Every > MaxTicks) Fail("every out of range");
    if (o.Runs < 1 || o.Runs > MaxRuns) Fail("runs out of range");
    if (o.Jobs > MaxJobs) Fail("jobs out of range");
    if (o.Trace && o.Runs > 1) Fail("trace with several runs");
    if (o.Trace && o.CsvPath == "-") Fail("trace and CSV both on standard output");
    if (!o.PlotPath.empty()) {
        // Two outputs naming one file are caught where the files are opened, by device and
        // inode, so that two spellings of one file are caught too; the parser lets them pass.
        if (o.PlotPath == "-") Fail("plot to standard output");
        std::string_view p = o.PlotPath;
        if (p.size() < 4 || p[p.size() - 4] != '.') Fail("plot path without .png");
    }
}

// The options written back as a command line; parsing it must give them again.
std::vector<std::string> Render(const RunnerOptions& o) {
    std::vector<std::string> a{"--seed=" + std::to_string(o.Seed), "--ticks=" + std::to_string(o.Ticks)};
    if (o.Trace) a.emplace_back("--trace");
    if (!o.CsvPath.empty()) a.push_back("--csv=" + o.CsvPath);
    if (!o.CsvPath.empty() && o.Every != 1) a.push_back("--every=" + std::to_string(o.Every));
    if (!o.WorldsPath.empty()) a.push_back("--worlds=" + o.WorldsPath);
    if (!o.PlotPath.empty()) a.push_back("--plot=" + o.PlotPath);
    if (o.Runs != 1) a.push_back("--runs=" + std::to_string(o.Runs));
    if (o.Jobs != 0) a.push_back("--jobs=" + std::to_string(o.Jobs));
    if (o.Quiet) a.emplace_back("--quiet");
    return a;
}

void CheckWholeNumber(std::string_view text, uint64_t lo, uint64_t hi) {
    std::string problem;
    std::optional<uint64_t> n = ParseWholeNumber(text, lo, hi, &problem);
    if (!n) {
        if (problem.empty()) Fail("a refused number without a reason");
        return;
    }
    if (*n < lo || *n > hi) Fail("a number outside its bounds");
    std::string_view digits = text;
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    if (std::to_string(*n) != digits) Fail("the number read is not the text given");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = ArgumentsOf(data, size);

    const ParseOutcome out = Parse(args);
    if ((out.Action == ParseAction::Error) != !out.Error.empty())
        Fail("an error text without an error, or the other way round");
    if (out.Error.find('\n') != std::string::npos) Fail("an error of more than one line: " + out.Error);
    if (out.Action == ParseAction::Run) {
        CheckRunOptions(out.Options);
        const ParseOutcome again = Parse(Render(out.Options));
        if (again.Action != ParseAction::Run) Fail("its own options refused: " + again.Error);
        if (!SameOptions(again.Options, out.Options)) Fail("its own options read back differently");
    }

    for (const std::string& a : args) {
        const std::string q = Quoted(a);
        for (char c : q)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Fail("a control character quoted raw: " + q);
        if (q.size() < a.size() + 2) Fail("quoting lost characters");
    }

    if (!args.empty() && size >= 2) {
        const uint64_t lo = data[size - 2] % 16;
        const uint64_t hi = data[size - 1] % 2 ? MaxTicks : UINT64_MAX - data[size - 1];
        CheckWholeNumber(args[0], lo, hi);
    }
    return 0;
}
