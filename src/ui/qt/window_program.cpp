#include "ui/qt/window_program.h"

#include <memory>

#include <QApplication>
#include <QLocale>

#include "sim/run_ahead.h"
#include "world_state.h"
#include "ui/headless_platform.h"
#include "ui/qt/display.h"
#include "ui/qt/window.h"

int RunWindowProgram(std::string_view program, char* argv0, const WindowStart& start) {
    // The toolkit sees the program's name only (it would act on options of its own).
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    // Before the ticks run ahead: a missing display is reported at once, not after them.
    const std::unique_ptr<QApplication> app = OpenDisplay(qtArgc, qtArgv, program);

    auto world = std::make_unique<World>();  // 160 KB of grid
    world->Settings.Seed.FromClock = !start.Seed.has_value();
    world->Settings.Seed.BaseSeed = start.Seed.value_or(0);
    world->Settings.DecimalSeparator = QString(QLocale::system().decimalPoint()).toStdString();

    HeadlessPlatform ahead;
    if (start.At > 0) {
        RunAhead(*world, ahead, start.At, [&](uint64_t done) {
            if (start.Progress) start.Progress(done, start.At);
        });
        if (start.Progress) start.Progress(start.At, start.At);
    }

    FrmLife window(*world, FrmLife::LoopStart::OnFirstActivation, start.Speed);
    if (start.At > 0) window.ShowWorldAsItStands(ahead);
    window.ShowCentred();  // its first activation starts the ticks, which never return
    return app->exec();
}
