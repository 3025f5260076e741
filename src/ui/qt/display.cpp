#include "ui/qt/display.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>

namespace {

// Qt's message hook is process-wide and carries no context, so what it needs while the toolkit
// starts lives here. Messages are held back until the start is over: on success they are
// passed on as they came, on failure only our own line is printed.
struct HeldMessage {
    QtMsgType Type;
    const char* Category;  // the categories' names are static
    QString Text;
};
std::vector<HeldMessage> g_held;
QtMessageHandler g_previous = nullptr;
std::string g_program;

void Replay(QtMsgType type, const char* category, const QString& text) {
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (g_previous) g_previous(type, context, text);
    else std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        g_held.push_back({type, context.category, text});
        return;
    }
    bool noDisplay = false;
    for (const HeldMessage& m : g_held)
        if (m.Text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive)) noDisplay = true;
    const QByteArray display = qgetenv("DISPLAY");
    if (noDisplay && display.isEmpty()) {
        std::fprintf(stderr, "%s: cannot open the display: DISPLAY is not set\n", g_program.c_str());
    } else if (noDisplay) {
        std::fprintf(stderr, "%s: cannot open the display \"%s\": is DISPLAY set to a running X server?\n",
                     g_program.c_str(), display.constData());
    } else {
        // Some other reason the toolkit cannot start; its first line says which.
        const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        std::fprintf(stderr, "%s: cannot start the window system: %s\n", g_program.c_str(),
                     first.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    std::_Exit(1);  // the toolkit would abort after this hook returns
}

}  // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, std::string_view program) {
    g_program.assign(program);
    g_previous = qInstallMessageHandler(HoldWhileStarting);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previous);
    for (const HeldMessage& m : g_held) Replay(m.Type, m.Category, m.Text);
    g_held.clear();
    return app;
}

void EndIfDisplayLost() {
    // The toolkit reads the connection on a thread of its own, which marks it failed when the
    // server goes; the main thread hears of it only when it next handles events.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || xcb_connection_has_error(x11->connection()) == 0) return;
    std::fprintf(stderr, "%s: lost the connection to the display (did the X server stop?)\n", g_program.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

WindowGoneWatcher::~WindowGoneWatcher() {
    if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowGoneWatcher::Watch(const QWidget& window) {
    window_ = window.winId();
    if (!installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
}

bool WindowGoneWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || window_ == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window != window_) return false;
    // Nothing to save; the window is gone, so the program is done, as after a close.
    std::fflush(nullptr);
    std::_Exit(0);
}
