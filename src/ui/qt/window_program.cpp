#include "ui/qt/window_program.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLocale>

#include "sim/run_ahead.h"
#include "world_state.h"
#include "ui/chart_samples.h"
#include "ui/headless_platform.h"
#include "ui/qt/chart_window.h"
#include "ui/qt/controls_window.h"
#include "ui/qt/display.h"
#include "ui/qt/window.h"

int RunWindowProgram(std::string_view program, char* argv0, const WindowStart& start) {
    // The toolkit sees the program's name only (it would act on options of its own).
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    // Before the ticks run ahead: a missing display is reported at once, not after them.
    const std::unique_ptr<QApplication> app = OpenDisplay(qtArgc, qtArgv, program);

    auto world = std::make_unique<World>();  // 160 KB of grid
    world->Params = start.Params;
    world->Settings.Seed.FromClock = !start.Seed.has_value();
    world->Settings.Seed.BaseSeed = start.Seed.value_or(0);
    world->Settings.DecimalSeparator = QString(QLocale::system().decimalPoint()).toStdString();

    ChartSamples samples;
    samples.Unpaced = start.Speed.Unpaced;
    HeadlessPlatform ahead;
    if (start.At > 0) {
        // With the chart, the last ticks run ahead one by one and are recorded, so that the
        // chart opens on the span before tick T.
        const uint64_t recorded = start.Chart ? std::min(start.At, ChartSpanTicks) : 0;
        const uint64_t bulk = start.At - recorded;
        RunAhead(*world, ahead, bulk, [&](uint64_t done) {
            EndIfDisplayLost();
            if (start.Progress) start.Progress(done, start.At);
        });
        for (uint64_t i = 0; i < recorded; ++i) {
            RunAhead(*world, ahead, 1);
            RecordChartSample(samples, *world);
        }
        if (start.Progress) start.Progress(start.At, start.At);
    }

    FrmLife window(*world, FrmLife::LoopStart::OnFirstActivation, start.Speed);
    if (start.At > 0) window.ShowWorldAsItStands(ahead);
    std::unique_ptr<ChartWindow> chart;
    if (start.Chart) {
        chart = std::make_unique<ChartWindow>(samples, world->Settings.DecimalSeparator);
        window.RecordChartSamples(&samples);
    }
    std::unique_ptr<ControlsWindow> controls;
    if (start.Controls)
        controls = std::make_unique<ControlsWindow>(window, *world, chart.get(), QDir::currentPath(), start.OpenRecorder);
    window.ShowCentred();  // its first activation starts the ticks, which never return
    if (chart) window.ShowCompanion(*chart);
    if (controls) window.ShowCompanion(*controls);
    return app->exec();
}
