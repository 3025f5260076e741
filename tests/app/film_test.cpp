// Films of a run, made by the program as a user starts it: each frame is the field at its
// tick, a video needs ffmpeg and is refused cleanly without it, and a film that fails leaves
// the old file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "film.h"
#include "sim/tick.h"
#include "support/seeded_world.h"
#include "ui/headless_platform.h"
#include "world/grid.h"

namespace {

using Rgb = std::vector<uint8_t>;
constexpr int Side = 402;  // the field's pixels: cells 0..200, two pixels each

// What the window shows for the grid, worked out from the cells alone: food one pixel at
// (2X, 2Y), a creature its 2 x 2 block, the rest black.
Rgb ExpectedField(const WorldGrid& field, int scale) {
    const int side = Side * scale;
    Rgb rgb(static_cast<std::size_t>(side) * side * 3, 0);
    auto put = [&](int px, int py, uint32_t colour) {
        for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i) {
                uint8_t* p = &rgb[(static_cast<std::size_t>(py * scale + j) * side + px * scale + i) * 3];
                p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF;
            }
    };
    for (int Y = 0; Y <= GridMax; ++Y)
        for (int X = 0; X <= GridMax; ++X) {
            const int32_t code = Cell(field, X, Y);
            if (code == CellFood) put(2 * X, 2 * Y, 0x00C000);
            if (code == CellAnt || code == CellAntEater)
                for (int k = 0; k < 4; ++k) put(2 * X + k % 2, 2 * Y + k / 2, code == CellAnt ? 0xFFFFFF : 0xFF00FF);
        }
    return rgb;
}

// The grids of a seed's run after each of the ticks every, 2 every, ..., count every.
std::vector<Rgb> ExpectedFrames(uint32_t seed, uint64_t every, int count, int scale) {
    SeededWorld<HeadlessPlatform> s(seed);
    std::vector<Rgb> frames;
    for (uint64_t t = 1; frames.size() < static_cast<std::size_t>(count); ++t) {
        RunTick(s.W);
        if (t % every == 0) frames.push_back(ExpectedField(s.W.Field, scale));
    }
    return frames;
}

int WrongPixels(const Rgb& got, const Rgb& want) {
    if (got.size() != want.size()) return -1;
    int wrong = 0;
    for (std::size_t i = 0; i < got.size(); i += 3) wrong += std::memcmp(&got[i], &want[i], 3) != 0;
    return wrong;
}

// A PNG's pixels as the runner writes them (8-bit RGB, one IDAT, rows filtered "Sub"),
// decoded here with zlib alone.
Rgb DecodePng(const std::string& png, int* width) {
    uint32_t w = 0, h = 0;
    std::string idat;
    auto big32 = [&](std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = big32(at);
        const std::string kind = png.substr(at + 4, 4);
        if (kind == "IHDR") w = big32(at + 8), h = big32(at + 12);
        if (kind == "IDAT") idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    const std::size_t stride = std::size_t(w) * 3;
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) != Z_OK)
        return {};
    Rgb rgb(stride * h);
    for (std::size_t y = 0; y < h; ++y) {
        if (raw[y * (stride + 1)] != 1) return {};
        for (std::size_t i = 0; i < stride; ++i)
            rgb[y * stride + i] = uint8_t(raw[y * (stride + 1) + 1 + i] + (i >= 3 ? rgb[y * stride + i - 3] : 0));
    }
    *width = int(w);
    return rgb;
}

// Every frame of a video as RGB rows, one after the other, decoded by ffmpeg into scratch.
std::string DecodeVideo(const std::string& ffmpeg, const std::string& film, const std::string& scratch) {
    ChildOptions decoder;
    decoder.Program = ffmpeg;
    const ChildResult decoded =
        RunHeadless({"-v", "error", "-i", film, "-f", "rawvideo", "-pix_fmt", "rgb24", scratch}, decoder);
    EXPECT_EQ(decoded.ExitCode, 0) << decoded.Err;
    return ReadFile(scratch);
}

TEST(Film, LosslessVideoFramesAreTheGridAtTheirTicks) {
    const std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
    ScratchFolder dir;
    const std::string film = dir / "run.mkv";
    const ChildResult r = RunHeadless({"--seed", "3", "--ticks", "1000", "--movie", film, "--movie-every", "40"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string raw = DecodeVideo(ffmpeg, film, dir / "raw");
    const std::size_t frameSize = std::size_t(Side) * Side * 3;
    ASSERT_EQ(raw.size(), 25 * frameSize) << "a frame after the ticks 40, 80, ..., 1000";
    const auto want = ExpectedFrames(3, 40, 25, 1);
    for (std::size_t n = 0; n < want.size(); ++n) {
        const Rgb got(raw.begin() + std::ptrdiff_t(n * frameSize), raw.begin() + std::ptrdiff_t((n + 1) * frameSize));
        EXPECT_EQ(WrongPixels(got, want[n]), 0) << "frame " << n << ", tick " << 40 * (n + 1);
    }
}

// Stopped by a signal, the runner ends the film at the tick under way: the file in place is a
// whole film of the ticks done, each frame that tick's grid.
TEST(Film, AStoppedRunLeavesAWholeFilmOfTheTicksDone) {
    const std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
    ScratchFolder dir;
    const std::string film = dir / "run.mkv";
    Child run({"--seed", "2", "--ticks", "1000000000", "--movie", film, "--movie-every", "7"});
    ASSERT_TRUE(WaitForOpenFile(run.Pid(), dir.Path(), 1 << 20));
    kill(run.Pid(), SIGTERM);
    const ChildResult r = run.Wait();
    ASSERT_EQ(r.ExitCode, 143) << r.Err;
    const std::string raw = DecodeVideo(ffmpeg, film, dir / "raw");
    const std::size_t frameSize = std::size_t(Side) * Side * 3;
    ASSERT_GT(raw.size(), 0u);
    ASSERT_EQ(raw.size() % frameSize, 0u);
    const int frames = int(raw.size() / frameSize);
    const auto want = ExpectedFrames(2, 7, frames, 1);
    const Rgb last(raw.end() - std::ptrdiff_t(frameSize), raw.end());
    EXPECT_EQ(WrongPixels(last, want.back()), 0) << "the last of " << frames << " frames";
}

TEST(Film, PngFramesNeedNoFfmpegAndReplaceAnEarlierFilm) {
    ScratchFolder dir;
    const std::string frames = dir / "frames";
    std::filesystem::create_directory(frames);
    for (const char* old : {"frame-000001.png", "frame-000009.png"}) std::ofstream(frames + "/" + old) << "old";
    ChildOptions noFfmpeg;
    noFfmpeg.Env.emplace_back("PATH", "/nonexistent");
    const ChildResult r = RunHeadless(
        {"--seed", "5", "--ticks", "300", "--movie", frames + "/", "--movie-every", "100", "--movie-scale", "2"}, noFfmpeg);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(frames)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"frames"}) << "no hidden folder left";
    const auto want = ExpectedFrames(5, 100, 3, 2);
    for (std::size_t n = 0; n < want.size(); ++n) {
        int width = 0;
        const Rgb got = DecodePng(ReadFile(frames + "/" + names[n]), &width);
        EXPECT_EQ(width, 2 * Side);
        EXPECT_EQ(WrongPixels(got, want[n]), 0) << names[n];
    }
}

TEST(Film, BadRequestsAreOneLineAndExitTwoBeforeAnyTick) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "notes");
    std::ofstream(dir / "notes/mine.txt") << "keep";
    ChildOptions noFfmpeg;
    noFfmpeg.Env.emplace_back("PATH", "/nonexistent");
    struct Case {
        std::vector<std::string> Args;
        bool WithoutFfmpeg;
        const char* Says;
    };
    const Case cases[] = {
        {{"--movie", dir / "a.mp4"}, true, "--movie: a video needs ffmpeg, which is not on PATH"},
        {{"--movie", dir / "a.mkv"}, true, "--movie: a video needs ffmpeg"},
        {{"--movie", dir / "a.avi"}, false, "ends neither in .mp4 nor in .mkv nor in /"},
        {{"--movie", "-"}, false, "--movie: a film cannot go to standard output"},
        {{"--movie-every", "5"}, false, "--movie-every: only applies with --movie"},
        {{"--movie", dir / "a.mkv", "--movie-scale", "9"}, false, "--movie-scale:"},
        {{"--movie", dir / "a.mkv", "--runs", "2"}, false, "--movie: films one run"},
        {{"--movie", dir / "notes/"}, false, "holds files that are not frames"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--seed", "1", "--ticks", "100"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const ChildResult r = RunHeadless(args, c.WithoutFfmpeg ? noFfmpeg : ChildOptions{});
        EXPECT_EQ(r.ExitCode, 2) << c.Args[0] << " " << (c.Args.size() > 1 ? c.Args[1] : "");
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
        EXPECT_EQ(SplitLines(r.Err).size(), 2u) << "the problem and the usage hint: " << r.Err;
        EXPECT_TRUE(r.Out.empty()) << "nothing run: " << r.Out;
    }
    std::vector<std::string> left = dir.Names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"notes"});
    EXPECT_EQ(ReadFile(dir / "notes/mine.txt"), "keep");
}

TEST(Film, AFailedEncoderLeavesTheOldFileAsItWas) {
    ScratchFolder dir;
    // An "ffmpeg" that reads a little and fails, as a broken or full encoder would.
    const std::string bin = dir / "bin";
    std::filesystem::create_directory(bin);
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nhead -c 1000 >/dev/null\nexit 1\n";
    chmod((bin + "/ffmpeg").c_str(), 0755);
    const std::string film = dir / "run.mp4";
    std::ofstream(film) << "the old film";
    ChildOptions fake;
    fake.Env.emplace_back("PATH", bin + ":/usr/bin:/bin");
    const ChildResult r = RunHeadless({"--seed", "1", "--ticks", "200", "--movie", film}, fake);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_NE(r.Err.find("no file was replaced"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(film), "the old film");
    std::vector<std::string> left = dir.Names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bin", "run.mp4"}));
}

}  // namespace
