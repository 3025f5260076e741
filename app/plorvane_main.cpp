// Plorvane: food, ants and anteaters on a 201 x 201 field, in one window. No command line, no
// files, no settings; it runs until the window is closed.
#include <QApplication>
#include <QLocale>

#include "ui/qt/window.h"
#include "world_state.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    World world;
    world.Settings.Seed.FromClock = true;
    world.Settings.DecimalSeparator = QString(QLocale::system().decimalPoint()).toStdString();

    FrmLife window(world);
    window.ShowCentred();  // its first activation starts the ticks, which never return
    return app.exec();
}
