/*
 * Lays out rows of widgets and ties them to actions that write into the main window's requests and
 * pace; the world itself is only read here. What is shown comes back the other way: Sync copies
 * requests, pace and world into the widgets, on a timer and after several of the actions. Two
 * members keep the directions apart: syncing_ stops Sync's own changes from counting as the
 * user's, and shownParams_ tells an edited parameter from an untouched one. Pictures are written
 * at once, while a film is fed by a callback that the main window runs each tick until it is
 * replaced.
 */
#include "ui/qt/controls_window.h"

#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/pacing.h"
#include "ui/qt/chart_window.h"
#include "ui/qt/window.h"
#include "world_state.h"

namespace {
constexpr int SyncIntervalMs = 100;  // what the window shows is at most this old
constexpr int PictureScale = 4;      // the larger of the field's two pictures
constexpr int ParamsHeight = 250;    // pixels of the scrolled parameter table

// QSaveFile writes to a temporary file and puts it in the place of path only in commit(), so a
// failed open, encode or write leaves an older picture as it was. error must not be null: it is
// written on every failure.
bool SavePng(const QImage& image, const QString& path, QString* error) {
    QSaveFile file(path);  // whole or not at all
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit()) return true;
    *error = path + QStringLiteral(": ") + file.errorString();
    return false;
}
}  // namespace

// One of Number and Words is set, never both. For a parameter with words the stored value is the
// word's index in the list, so the order of the words is part of the value's meaning.
int32_t ControlsWindow::Editor::Value() const { return Number ? Number->value() : Words->currentIndex(); }

// A spin box clamps to its range, so a value outside Lo to Hi would show as the nearer bound and
// then read back from Value() as that bound.
void ControlsWindow::Editor::Show(int32_t value) {
    if (Number) Number->setValue(value);
    else Words->setCurrentIndex(value);
}

// Position 0 gives 1 tick a second, 100 gives 10, 250 gives 316 (10 to the power 2.5, rounded) and
// 400 gives 10,000.
uint32_t ControlsWindow::TicksAt(int position) {
    return static_cast<uint32_t>(std::lround(std::pow(10.0, static_cast<double>(position) / SliderPerDecade)));
}

// The nearest position, not an exact inverse, as rates are whole numbers: positions 0 to 17 all
// give 1 tick a second, and 1 maps back to 0. Higher up the steps separate: 126 maps to 210, and
// 210 back to 126.
int ControlsWindow::PositionOf(uint32_t ticksPerSecond) {
    return static_cast<int>(std::lround(std::log10(static_cast<double>(ticksPerSecond)) * SliderPerDecade));
}

// The button and its shortcut run the same member function, so a click and a key cannot drift
// apart. Both are children of this window, which deletes them; the caller only places the button
// in a layout.
QPushButton* ControlsWindow::AddButton(const QString& text, const QString& keys, const QString& tip,
                                       void (ControlsWindow::*action)()) {
    auto* button = new QPushButton(text, this);
    button->setToolTip(tip + QStringLiteral(" (") + QKeySequence(keys).toString(QKeySequence::NativeText) +
                       QStringLiteral(")"));
    button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the shortcuts and the fields
    connect(button, &QPushButton::clicked, this, action);
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, action);
    return button;
}

// main and world are held by reference and must outlive this window, whose destructor still calls
// main. The closing Sync touches nearly every widget, so it has to come after all of them are
// made.
ControlsWindow::ControlsWindow(FrmLife& main, World& world, ChartWindow* chart, QString folder,
                               RecorderOpener openRecorder)
    : main_(main), world_(world), chart_(chart), folder_(std::move(folder)), openRecorder_(std::move(openRecorder)) {
    setWindowTitle(QStringLiteral("Plorvane controls"));
    setAttribute(Qt::WA_ShowWithoutActivating);  // frmLife keeps the focus and its keys
    setAttribute(Qt::WA_QuitOnClose, false);     // only frmLife's close ends the program
    setFixedSize(ClientWidth, ClientHeight);
    auto* layout = new QVBoxLayout(this);

    auto* run = new QHBoxLayout;
    pause_ = AddButton(QStringLiteral("Pause"), QStringLiteral("Space"),
                       QStringLiteral("Stop the ticks, or go on"), &ControlsWindow::TogglePause);
    run->addWidget(pause_);
    run->addWidget(AddButton(QStringLiteral("Step"), QStringLiteral("S"), QStringLiteral("One tick, while paused"),
                             &ControlsWindow::Step));
    run->addWidget(AddButton(QStringLiteral("Restart"), QStringLiteral("R"),
                             QStringLiteral("A new world now, as when the last ant dies"), &ControlsWindow::Restart));
    layout->addLayout(run);

    auto* pace = new QHBoxLayout;
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setRange(PositionOf(SlowestTicks), PositionOf(FastestTicks));
    // A tenth of a decade, 10 positions or a factor of about 1.26: from 100 ticks a second
    // (position 200) to 126 (position 210).
    speed_->setPageStep(SliderPerDecade / 10);
    speed_->setToolTip(QStringLiteral("Ticks a second, 1 to 10,000 (Ctrl+Up / Ctrl+Down)"));
    speed_->setFocusPolicy(Qt::NoFocus);
    fastest_ = new QCheckBox(QStringLiteral("as fast as possible"), this);
    fastest_->setToolTip(QStringLiteral("No pace: ticks as fast as the machine allows (F)"));
    fastest_->setFocusPolicy(Qt::NoFocus);
    speedText_ = new QLabel(this);
    speedText_->setMinimumWidth(90);
    pace->addWidget(new QLabel(QStringLiteral("Speed"), this));
    pace->addWidget(speed_, 1);
    pace->addWidget(speedText_);
    pace->addWidget(fastest_);
    layout->addLayout(pace);
    // Slider and box share one slot, which takes no argument and reads both widgets, whichever of
    // them changed.
    connect(speed_, &QSlider::valueChanged, this, &ControlsWindow::OnSpeedChanged);
    connect(fastest_, &QCheckBox::toggled, this, &ControlsWindow::OnSpeedChanged);
    auto* faster = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Up")), this);
    connect(faster, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() + speed_->pageStep()); });
    auto* slower = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Down")), this);
    connect(slower, &QShortcut::activated, this, [this] { speed_->setValue(speed_->value() - speed_->pageStep()); });
    auto* fast = new QShortcut(QKeySequence(Qt::Key_F), this);
    connect(fast, &QShortcut::activated, this, [this] { fastest_->toggle(); });

    auto* seedRow = new QHBoxLayout;
    seed_ = new QLineEdit(this);
    seed_->setObjectName(QStringLiteral("seed"));
    // This limits the length, not the value: 9999999999 can be typed, so the actions that read the
    // seed check its range. Empty is allowed because Sync shows a seed from the clock as an empty
    // field.
    seed_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), seed_));
    seed_->setToolTip(QStringLiteral("A seed, 0 to 4294967295 (Ctrl+L to type one)"));
    auto* focusSeed = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    connect(focusSeed, &QShortcut::activated, seed_, [this] { seed_->setFocus(), seed_->selectAll(); });
    seedRow->addWidget(new QLabel(QStringLiteral("Seed"), this));
    seedRow->addWidget(seed_, 1);
    seedRow->addWidget(AddButton(QStringLiteral("Start over from this seed"), QStringLiteral("Ctrl+Return"),
                                 QStringLiteral("The program again from tick 0, as plorvane --seed S starts it"),
                                 &ControlsWindow::StartOverFromSeed));
    layout->addLayout(seedRow);

    // The parameters: one editor each, with its range, unit and meaning in the tooltip.
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(2, 2, 2, 2);
    int row = 0;
    for (const ParamInfo& p : ParamTable) {
        Editor e;
        // The editor keeps this pointer for the window's life, so the loop must bind to the
        // table's own entry; a copy in the loop would be gone after each pass.
        e.Info = &p;
        const QString tip = QString::fromUtf8(p.Meaning.data(), qsizetype(p.Meaning.size())) + QStringLiteral(" (") +
                            QString::fromStdString(ParamRangeText(p)) + QStringLiteral(", ") +
                            QString::fromUtf8(p.Unit.data(), qsizetype(p.Unit.size())) + QStringLiteral("; default ") +
                            QString::fromStdString(ParamValueText(p, p.Default)) + QStringLiteral(")");
        QWidget* editor;
        if (p.Words.empty()) {
            e.Number = new QSpinBox;
            // Set before any value is shown: a new spin box stops at 99 and would cut larger
            // values down.
            e.Number->setRange(p.Lo, p.Hi);
            editor = e.Number;
        } else {
            e.Words = new QComboBox;
            for (std::string_view w : p.Words) e.Words->addItem(QString::fromUtf8(w.data(), qsizetype(w.size())));
            editor = e.Words;
        }
        editor->setToolTip(tip);
        editor->setObjectName(QString::fromUtf8(p.Name.data(), qsizetype(p.Name.size())));
        auto* name = new QLabel(QString::fromUtf8(p.Name.data(), qsizetype(p.Name.size())));
        name->setToolTip(tip);
        grid->addWidget(name, row, 0);
        grid->addWidget(editor, row, 1);
        ++row;
        // Stored as a copy, so every pointer in e must be set by now. The widgets themselves
        // belong to Qt's parent chain, not to editors_.
        editors_.push_back(e);
    }
    // Ctrl+P to the table's first editor; Tab and Shift+Tab from one to the next.
    auto* focusTable = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this);
    // Relies on ParamTable having at least one entry, as front() of an empty vector is undefined.
    connect(focusTable, &QShortcut::activated, this, [this] {
        QWidget* first = editors_.front().Number ? static_cast<QWidget*>(editors_.front().Number) : editors_.front().Words;
        first->setFocus();
    });
    auto* scroll = new QScrollArea(this);
    scroll->setToolTip(QStringLiteral("The model's parameters (Ctrl+P, then Tab)"));
    // The scroll area takes ownership of the table, which was made without a parent. Qt requires
    // the table's layout to be in place before this call, or the table stays invisible.
    scroll->setWidget(table);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(ParamsHeight);
    layout->addWidget(scroll);
    auto* apply = new QHBoxLayout;
    apply->addWidget(AddButton(QStringLiteral("Apply at the next world"), QStringLiteral("Ctrl+N"),
                               QStringLiteral("These parameters from the next world on"), &ControlsWindow::ApplyAtNextWorld));
    apply->addWidget(AddButton(QStringLiteral("Apply and start over"), QStringLiteral("Ctrl+Shift+N"),
                               QStringLiteral("These parameters, and the program again from tick 0 with the seed above"),
                               &ControlsWindow::ApplyAndStartOver));
    layout->addLayout(apply);

    auto* output = new QHBoxLayout;
    output->addWidget(AddButton(QStringLiteral("Save picture"), QStringLiteral("Ctrl+S"),
                                QStringLiteral("The field as PNG at 1x and 4x, and the chart as PNG and SVG, into ") +
                                    QDir::toNativeSeparators(folder_),
                                &ControlsWindow::SavePicture));
    record_ = AddButton(QStringLiteral("Record"), QStringLiteral("Ctrl+R"),
                        QStringLiteral("Start or stop a film of the field (MP4, one frame a tick), into ") +
                            QDir::toNativeSeparators(folder_),
                        &ControlsWindow::ToggleRecord);
    output->addWidget(record_);
    layout->addLayout(output);

    status_ = new QLabel(this);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);
    // The message takes the height left over, so a long wrapped text has room without the window
    // growing.
    layout->addWidget(message_, 1);

    // Every frame's tick is not needed here: a tenth of a second behind is still "now".
    sync_.setInterval(SyncIntervalMs);
    connect(&sync_, &QTimer::timeout, this, &ControlsWindow::Sync);
    sync_.start();
    // shownParams_ and the editors must both start from the world's values. Sync takes an editor
    // that differs from shownParams_ for one the user has changed, and would never update it.
    shownParams_ = world_.Params;
    for (Editor& e : editors_) e.Show(world_.Params.*e.Info->Field);
    Sync();
}

// The callback set in ToggleRecord captures this, so it is taken out before the members it uses
// are destroyed.
ControlsWindow::~ControlsWindow() { main_.OnEveryTick({}); }

// Setting a slider or a box emits its signal at once, within the call. While syncing_ is true
// OnSpeedChanged ignores that, so showing a pace does not set it again.
void ControlsWindow::Sync() {
    syncing_ = true;
    const RunRequests& r = main_.Requests();
    const Pace& pace = main_.CurrentPace();
    pause_->setText(r.Paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // Positions are compared, not rates, so showing a rate between two positions does not round
    // it: 127 shares position 210 with 126, the slider rests there and the pace stays 127. A rate
    // beyond the slider's range leaves the slider where it is; the label still shows the number.
    if (speed_->value() != PositionOf(pace.TicksPerSecond) && pace.TicksPerSecond >= SlowestTicks &&
        pace.TicksPerSecond <= FastestTicks)
        speed_->setValue(PositionOf(pace.TicksPerSecond));
    fastest_->setChecked(pace.Unpaced);
    speedText_->setText(QStringLiteral("%1 ticks/s").arg(pace.TicksPerSecond));
    speed_->setEnabled(!pace.Unpaced);
    const SeedSetting& seed = world_.Settings.Seed;
    // Text being typed is left alone as long as the field has the focus; once the focus goes
    // elsewhere, the next Sync puts the world's seed back. The buttons take no focus, so clicking
    // one does not lose a typed seed before the action reads it.
    if (!seed_->hasFocus()) seed_->setText(seed.FromClock ? QString() : QString::number(seed.BaseSeed));
    seed_->setPlaceholderText(seed.FromClock ? QStringLiteral("from the clock") : QString());
    // The editors follow the parameters in use until the user changes one.
    if (!(world_.Params == shownParams_)) {
        // Decided editor by editor. If the world goes from 5 to 7, an editor still at 5 moves to
        // 7, while one the user set to 6 keeps 6 and waits for an Apply.
        for (Editor& e : editors_)
            if (e.Value() == shownParams_.*e.Info->Field) e.Show(world_.Params.*e.Info->Field);
        shownParams_ = world_.Params;
    }
    // The number shown counts from 0: after three seedings it is world 2. Zero is handled apart
    // because the unsigned subtraction would wrap round.
    const uint32_t worlds = seed.RunsSeeded;
    QString state = r.Paused ? QStringLiteral("paused") : pace.Unpaced ? QStringLiteral("running as fast as possible")
                                                                       : QStringLiteral("running");
    if (r.NextWorld) state += QStringLiteral(", new parameters at the next world");
    status_->setText(QStringLiteral("tick %1 · world %2 · %3")
                         .arg(static_cast<qulonglong>(world_.Loop.Ticks))
                         .arg(worlds == 0 ? 0 : worlds - 1)
                         .arg(state));
    record_->setText(recorder_ ? QStringLiteral("Stop recording") : QStringLiteral("Record"));
    record_->setEnabled(static_cast<bool>(openRecorder_));
    syncing_ = false;
}

void ControlsWindow::OnSpeedChanged() {
    if (syncing_) return;
    // Starts from a copy of the current pace, so whatever else it holds is passed back unchanged.
    Pace pace = main_.CurrentPace();
    pace.Unpaced = fastest_->isChecked();
    pace.TicksPerSecond = TicksAt(speed_->value());
    main_.SetPace(pace);
    // Brings the label and the slider's enabled state up to date now and not at the next timer
    // tick.
    Sync();
}

void ControlsWindow::TogglePause() {
    RunRequests& r = main_.Requests();
    r.Paused = !r.Paused;
    // Steps asked for but not yet run are dropped, so they cannot run on after a resume or turn up
    // at the next pause.
    r.Steps = 0;
    Sync();
}

// Pressed three times while running, the first press only pauses and the other two ask for one
// tick each. Steps is a count, so quick presses add up.
void ControlsWindow::Step() {
    RunRequests& r = main_.Requests();
    if (!r.Paused) {
        r.Paused = true;  // a step is one tick and then a halt
    } else {
        ++r.Steps;
    }
    Sync();
}

void ControlsWindow::Restart() {
    main_.Requests().Restart = true;
    Say(QStringLiteral("a new world at the next tick"));
}

// Empty text fails to parse, so a seed from the clock, shown as an empty field, is refused here.
// Parsing in 64 bits lets the range check see the real number; 4294967296 would otherwise be cut
// to seed 0.
void ControlsWindow::StartOverFromSeed() {
    bool ok = false;
    const qulonglong seed = seed_->text().trimmed().toULongLong(&ok);
    if (!ok || seed > 4294967295ull) {
        Say(QStringLiteral("the seed must be a whole number, 0 to 4294967295"));
        return;
    }
    main_.Requests().StartOverSeed = static_cast<uint32_t>(seed);
    // With the focus gone, Sync may write the field again and shows the seed in use.
    seed_->clearFocus();
    Say(QStringLiteral("started over from seed %1").arg(seed));
}

// Starts from the parameters in use and lays each editor's value over them, so a field without an
// editor would keep its present value.
ModelParams ControlsWindow::EditedParams() const {
    ModelParams p = world_.Params;
    for (const Editor& e : editors_) p.*e.Info->Field = e.Value();
    return p;
}

void ControlsWindow::ApplyAtNextWorld() {
    // Replaces a set that is still waiting: applying twice within one world leaves only the
    // second. Sync then adds the waiting parameters to the status line.
    main_.Requests().NextWorld = EditedParams();
    Say(QStringLiteral("the parameters apply from the next world on"));
    Sync();
}

// The seed is checked before any request is written, so a refused seed leaves no half of the pair
// behind.
void ControlsWindow::ApplyAndStartOver() {
    RunRequests& r = main_.Requests();
    bool ok = false;
    const qulonglong typed = seed_->text().trimmed().toULongLong(&ok);
    if (!ok || typed > 4294967295ull) {
        // A world seeded from the clock cannot be had again: starting over needs a seed.
        Say(QStringLiteral("type a seed, 0 to 4294967295, to start over from"));
        return;
    }
    r.StartOverSeed = static_cast<uint32_t>(typed);
    r.StartOverParams = EditedParams();
    Say(QStringLiteral("started over from seed %1 with these parameters").arg(*r.StartOverSeed));
}

// Returns the path as UTF-8, which is how the callers turn it back into a QString.
std::string ControlsWindow::PathFor(const QString& name) const {
    return QDir(folder_).filePath(name).toStdString();
}

// The files of one call share the tick in their names, so saving again at the same tick number
// replaces them. The first failure stops the rest; files already written stay, though the message
// then gives only the error.
void ControlsWindow::SavePicture() {
    const auto tick = static_cast<qulonglong>(world_.Loop.Ticks);
    const QString base = QStringLiteral("plorvane-tick-%1").arg(tick);
    // Taken once, so both sizes show the same field.
    const QImage field = main_.FieldImage();
    QStringList written;
    QString error;
    const QString one = QString::fromStdString(PathFor(base + QStringLiteral(".png")));
    const QString four = QString::fromStdString(PathFor(base + QStringLiteral("-4x.png")));
    bool ok = SavePng(field, one, &error);
    if (ok) written << one;
    // Fast transformation repeats pixels without blending, so cells keep hard edges: pixel (3, 2)
    // becomes the block x 12 to 15, y 8 to 11.
    const QImage larger = field.scaled(field.size() * PictureScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ok = ok && SavePng(larger, four, &error);
    if (ok) written << four;
    // A missing or hidden chart is no failure; its two files are just left out.
    if (ok && chart_ && chart_->isVisible()) {
        const QString png = QString::fromStdString(PathFor(base + QStringLiteral("-chart.png")));
        const QString svg = QString::fromStdString(PathFor(base + QStringLiteral("-chart.svg")));
        // The chart redraws at its own limited rate and saves what it drew last, so without this
        // its picture could be older than the field's.
        chart_->Redraw();
        ok = chart_->SavePictures(png, svg, &error);
        if (ok) written << png << svg;
    }
    Say(ok ? QStringLiteral("saved ") + written.join(QStringLiteral(", ")) : QStringLiteral("not saved: ") + error);
}

// The presence of recorder_ is the whole recording state: set, this call ends the film; null, it
// starts one.
void ControlsWindow::ToggleRecord() {
    if (!openRecorder_) return;
    if (recorder_) {
        // Disconnected first, so no tick can add a frame to a film that is being finished.
        main_.OnEveryTick({});
        std::string error;
        const bool ok = recorder_->Finish(&error);
        recorder_.reset();
        Say(ok ? QStringLiteral("recorded %1 frames into %2").arg(recordedFrames_).arg(recordingPath_)
               : QStringLiteral("the film failed: ") + QString::fromStdString(error));
        Sync();
        return;
    }
    const QString path = QString::fromStdString(
        PathFor(QStringLiteral("plorvane-tick-%1.mp4").arg(static_cast<qulonglong>(world_.Loop.Ticks))));
    std::string error;
    // A null recorder means the film could not be opened, and error says why. recorder_ is then
    // null as before, so the window still counts as not recording.
    recorder_ = openRecorder_(path.toStdString(), &error);
    if (!recorder_) {
        Say(QStringLiteral("cannot record: ") + QString::fromStdString(error));
        return;
    }
    // Kept for the closing message, as the name holds the tick at the start and could not be
    // rebuilt from a later one.
    recordingPath_ = path;
    recordedFrames_ = 0;
    // Installed only once the recorder, path and count are ready. Each call adds one tick's field,
    // and only frames the recorder accepted are counted.
    main_.OnEveryTick([this](const World& w) {
        if (!recorder_) return;
        if (recorder_->Add(w.Field)) {
            ++recordedFrames_;
            return;
        }
        // A failed write ends the film at once; the old file, if any, is kept.
        recorder_.reset();
        main_.OnEveryTick({});
        Say(QStringLiteral("the film failed while recording; nothing was written"));
    });
    Say(QStringLiteral("recording into ") + path);
    Sync();
}

QString ControlsWindow::LastMessage() const { return message_->text(); }
QString ControlsWindow::StatusText() const { return status_->text(); }

void ControlsWindow::Say(const QString& message) { message_->setText(message); }

void ControlsWindow::closeEvent(QCloseEvent* e) {
    // A film under way is finished, not lost, when the controls go.
    if (recorder_) ToggleRecord();
    // Accepting only hides the window; the object and its timer live on, as this class does not
    // ask Qt to delete it on close.
    e->accept();
}
