#pragma once
// The application and a shown window for the window benchmarks, offscreen unless the caller
// chose a platform.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "ui/qt/window.h"

inline QApplication& BenchApp() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "plorvane-bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return *app;
}

// Shows the window and lets the platform expose it before anything is measured.
inline void ShowAndExpose(FrmLife& window) {
    window.ShowCentred();
    QElapsedTimer t;
    t.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
