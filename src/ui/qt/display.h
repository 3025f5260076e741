#pragma once
// The connection to the display: opening it with a plain message when there is none, and
// ending the program when the window is taken away from outside.
#include <memory>
#include <string_view>

#include <QAbstractNativeEventFilter>
#include <QWidget>

class QApplication;

// Starts the toolkit. argc and argv must outlive the application and should hold the program
// name only: the toolkit acts on options of its own. When no display can be opened, the
// toolkit would abort with six lines of advice; instead one line goes to stderr and the
// program ends with status 1.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, std::string_view program);

// Ends the program with status 1 and one line if the connection to the X server has failed:
// for long work without events (the ticks run ahead), which would not notice otherwise.
void EndIfDisplayLost();

// Ends the program (status 0) when the X window is destroyed by someone else (a window
// manager's destroy, xdotool windowclose): the toolkit does not notice, and the program would
// run on unseen for ever. A lost display connection ends it with status 1 inside the toolkit.
class WindowGoneWatcher final : public QAbstractNativeEventFilter {
public:
    WindowGoneWatcher() = default;
    WindowGoneWatcher(const WindowGoneWatcher&) = delete;
    ~WindowGoneWatcher() override;

    void Watch(const QWidget& window);  // once the window has its native handle
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    WId window_ = 0;
    bool installed_ = false;
};
