#pragma once
// "Plorvane controls": a third window for what frmLife's own keys and clicks do not offer:
// pause and step, the pace, a new world, a start over from a seed, the model's parameters,
// pictures of the field and of the chart, and films. frmLife's keys and clicks stay as they
// were; everything here goes through the window's requests, carried out between two ticks.
// What it shows follows the window on a timer: the tick, the world, the seed, the pace, the
// parameters in use.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "sim/params.h"
#include "ui/field_recorder.h"

class ChartWindow;
class FrmLife;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
struct World;

class ControlsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 440, ClientHeight = 470;  // fits under frmLife beside the chart
    // The speed slider: 1 to 10,000 ticks a second, SliderPerDecade steps for each factor of 10.
    static constexpr int SliderPerDecade = 100;
    static constexpr uint32_t SlowestTicks = 1, FastestTicks = 10000;

    // folder: where pictures and films go. chart may be null; openRecorder may be empty (no
    // films in this build).
    ControlsWindow(FrmLife& main, World& world, ChartWindow* chart, QString folder, RecorderOpener openRecorder);
    ~ControlsWindow() override;

    // What the window shows, from the window and the world as they stand.
    void Sync();
    // The names of what the last action wrote, and its message.
    QString LastMessage() const;
    QString StatusText() const;  // "tick T · world k · paused", as shown
    bool Recording() const { return recorder_ != nullptr; }

    // Ticks a second at a slider position, and back.
    static uint32_t TicksAt(int position);
    static int PositionOf(uint32_t ticksPerSecond);

    // The actions, as the buttons and shortcuts run them.
    void TogglePause();
    void Step();
    void Restart();
    void StartOverFromSeed();
    void ApplyAtNextWorld();
    void ApplyAndStartOver();
    void SavePicture();
    void ToggleRecord();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    struct Editor {
        const ParamInfo* Info = nullptr;
        QSpinBox* Number = nullptr;
        QComboBox* Words = nullptr;
        int32_t Value() const;
        void Show(int32_t value);
    };

    QPushButton* AddButton(const QString& text, const QString& keys, const QString& tip, void (ControlsWindow::*action)());
    void OnSpeedChanged();
    ModelParams EditedParams() const;
    void Say(const QString& message);
    std::string PathFor(const QString& name) const;

    FrmLife& main_;
    World& world_;
    ChartWindow* chart_;
    QString folder_;
    RecorderOpener openRecorder_;
    std::unique_ptr<FieldRecorder> recorder_;
    QString recordingPath_;
    uint64_t recordedFrames_ = 0;

    QPushButton* pause_ = nullptr;
    QPushButton* record_ = nullptr;
    QSlider* speed_ = nullptr;
    QCheckBox* fastest_ = nullptr;
    QLabel* speedText_ = nullptr;
    QLineEdit* seed_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<Editor> editors_;
    ModelParams shownParams_;  // what the editors showed last from the world
    bool syncing_ = false;     // the window itself is setting the widgets
    QTimer sync_;
};
