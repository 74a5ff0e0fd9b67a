/*
 * Implements the setup screen, a main window that lists the stored test sequences, shows the
 * selected sequence's steps in a grid and edits the screen's options. Choosing a list row runs
 * selectSequence, which applies the sequence's rotor-bob code through chooseRotorBob. That reloads
 * the steps, refills the grid and updates which commands are enabled. Database work goes through
 * commands_, which reports store errors itself. Options are written into the shared ProgramState
 * and announced through unitsChanged and plottingMethodChanged. The screen is shown through
 * showFromMain, which loads controls and settings once; a close through the window frame clears
 * loaded_ so the next showing loads afresh.
 */
#include "sequence/frmSetup.h"

#include "common/AppContext.h"
#include "common/NumberText.h"
#include "common/ProgramInfo.h"
#include "common/ProgramState.h"
#include "common/RotorBobTable.h"
#include "common/SettingsFile.h"
#include "link/SequenceDownload.h"
#include "platform/Clock.h"
#include "platform/FormBuilder.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/ProportionalResizer.h"
#include "platform/ScreenKeys.h"
#include "sequence/StepListPrinter.h"
#include "sequence/StepNumbering.h"
#include "sequence/StepTable.h"
#include "sequence/frmAddEditStep.h"
#include "sequence/frmCopyPaste.h"
#include "sequence/frmDel.h"
#include "sequence/frmInsertStep.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

using namespace FormBuilder;

namespace {

// The port combo offers Comm 1 to Comm 20; CommPortNumber is the chosen entry's index plus one.
constexpr int kPortCount = 20;
// Design size of the central area: control rectangles are given in these coordinates, and the
// resizer scales from this size.
const QSize kDesignSize(900, 520);

// The main chart's plotting methods (ProgramState::PlottingMethod, which the main chart keeps).
enum PlottingMethod { PlotLinear = 0, PlotSpline = 1, PlotBestFitLinear = 2, PlotBestFitPower = 3 };

QString commText(int number)
{
    return QStringLiteral("Comm ") + QString::number(number);
}

} // namespace

frmSetup::frmSetup(AppContext &context, QWidget *parent)
    : QMainWindow(parent), ctx_(context), state_(*context.state), library_(context.database->connection()),
      commands_(library_, *context.prompts)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(ProgramInfo::name() + QStringLiteral(" Setup"));
    // Dialogs opened from this screen are run through runDialog; by default it runs them modally
    // and returns true only on Accept.
    runDialog = [](QDialog &d) { return d.exec() == QDialog::Accepted; };
    buildControls();
    buildMenus();
    ScreenKeys::install(this);
}

frmSetup::~frmSetup() = default;

void frmSetup::buildControls()
{
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("SetupArea"));
    setCentralWidget(area_);
    QWidget *a = area_;

    List1_ = place<QListWidget>(a, QStringLiteral("List1"), QRect(10, 32, 200, 228));
    label(a, QStringLiteral("Saved test sequences:"), QRect(10, 8, 200, 22), List1_);

    // Rows are selected whole, one at a time, and are read-only. selectedRow and selectRow convert
    // its 0-based rows to the 1-based step numbers the commands use.
    grid_ = place<QTableWidget>(a, QStringLiteral("MSFlexGrid1"), QRect(225, 10, 665, 300));
    grid_->setColumnCount(StepTable::ColumnCount);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setToolTip(QStringLiteral("Select the desired test step by clicking on it"));
    grid_->setAccessibleName(QStringLiteral("Steps of the selected test sequence"));

    cmdNew_ = button<QPushButton>(a, QStringLiteral("cmdNew"), QStringLiteral("&New"), QRect(10, 270, 95, 30),
                                  QStringLiteral("Click here to create a new test sequence"));
    cmdSaveAs_ =
        button<QPushButton>(a, QStringLiteral("cmdSaveAs"), QStringLiteral("Save &As"), QRect(115, 270, 95, 30),
                            QStringLiteral("Click here to save the selected test sequence with a new name"));
    cmdDelete_ = button<QPushButton>(a, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), QRect(10, 306, 95, 30),
                                     QStringLiteral("Click here to delete the selected test sequence"));

    cmdEditStep_ =
        button<QPushButton>(a, QStringLiteral("cmdEditStep"), QStringLiteral("Ed&it current step"),
                            QRect(225, 320, 155, 30), QStringLiteral("Click here to edit the seleted test step"));
    cmdInsertStep_ = button<QPushButton>(
        a, QStringLiteral("cmdInsertStep"), QStringLiteral("&Insert new step"), QRect(395, 320, 155, 30),
        QStringLiteral("Click here to insert a new test step into the current test sequence"));
    cmdDeleteStep_ = button<QPushButton>(
        a, QStringLiteral("cmdDeleteStep"), QStringLiteral("De&lete step"), QRect(565, 320, 155, 30),
        QStringLiteral("Click here to delete the selected test step from the current test sequence"));
    cmdCopyPaste_ =
        button<QPushButton>(a, QStringLiteral("cmdCopyPaste"), QStringLiteral("Copy && P&aste"),
                            QRect(735, 320, 155, 30), QStringLiteral("Click here to copy & paste test steps"));

    cmbRbselect_ = place<QComboBox>(a, QStringLiteral("cmbRbselect"), QRect(10, 392, 150, 26));
    cmbRbselect_->addItems(RotorBobTable::texts());
    cmbRbselect_->setToolTip(QStringLiteral("Use this drop-down menu to specify correct rotor and bob information"));
    label(a, QStringLiteral("Rotor Bob Selection"), QRect(10, 368, 150, 22), cmbRbselect_);

    cmbComm_ = place<QComboBox>(a, QStringLiteral("cmbComm"), QRect(10, 456, 150, 26));
    for (int n = 1; n <= kPortCount; ++n)
        cmbComm_->addItem(commText(n));
    label(a, QStringLiteral("Comm Port No."), QRect(10, 432, 150, 22), cmbComm_);

    auto *units = place<QGroupBox>(a, QStringLiteral("FrameUnits"), QRect(180, 368, 150, 100));
    units->setTitle(QStringLiteral("Unit Selection"));
    // Each group box holds auto-exclusive radio buttons, so only one unit option and only one
    // charting option can be checked at a time.
    Option1_ = button<QRadioButton>(units, QStringLiteral("Option1"), QStringLiteral("EI"), QRect(15, 28, 120, 24),
                                    QStringLiteral("Click here to select English Units"));
    Option2_ = button<QRadioButton>(units, QStringLiteral("Option2"), QStringLiteral("SI"), QRect(15, 60, 120, 24),
                                    QStringLiteral("Click here to select Metric Units"));

    auto *charting = place<QGroupBox>(a, QStringLiteral("FrameCharting"), QRect(345, 368, 190, 140));
    charting->setTitle(QStringLiteral("Charting Type"));
    radBfc_ = button<QRadioButton>(charting, QStringLiteral("radBfc"), QStringLiteral("Best Fit Power"),
                                   QRect(15, 26, 160, 24));
    radBfl_ = button<QRadioButton>(charting, QStringLiteral("radBfl"), QStringLiteral("Best Fit Linear"),
                                   QRect(15, 53, 160, 24));
    radSpline_ =
        button<QRadioButton>(charting, QStringLiteral("radSpline"), QStringLiteral("Spline"), QRect(15, 80, 160, 24));
    radLinear_ =
        button<QRadioButton>(charting, QStringLiteral("radLinear"), QStringLiteral("Linear"), QRect(15, 107, 160, 24));

    txtSF_ = place<QLineEdit>(a, QStringLiteral("txtSF"), QRect(555, 392, 90, 26));
    label(a, QStringLiteral("Adjust Screen size * "), QRect(555, 368, 140, 22), txtSF_);

    cmdPrint_ = button<QPushButton>(a, QStringLiteral("cmdPrint"), QStringLiteral("&Print steps"),
                                    QRect(710, 370, 180, 32), QStringLiteral("Click here to print sequence steps"));
    cmdSend_ =
        button<QPushButton>(a, QStringLiteral("cmdSend"), QStringLiteral("Send to &K7100"), QRect(710, 416, 180, 32),
                            QStringLiteral("Click here to send the selected test sequence to K7100"));
    cmdReturn_ = button<QPushButton>(a, QStringLiteral("cmdReturn"), QStringLiteral("&Return"),
                                     QRect(710, 462, 180, 32), QStringLiteral("Click here to return to main menu"));

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    statusPanel_ = new QLabel(bar);
    statusPanel_->setObjectName(QStringLiteral("Status"));
    valueLabel(statusPanel_, QStringLiteral("Status"));
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setAccessibleName(QStringLiteral("Sending progress"));
    progress_->setVisible(false);
    timePanel_ = new QLabel(bar);
    timePanel_->setObjectName(QStringLiteral("Time"));
    valueLabel(timePanel_, QStringLiteral("Time"));
    bar->addWidget(statusPanel_, 1);
    bar->addWidget(progress_, 1);
    bar->addPermanentWidget(timePanel_);
    // The time panel is a clock, as on the main window; it ticks only while the screen is shown.
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("tmrClock"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &frmSetup::updateClock);

    // Records the design rectangle of every direct child of the area and of each child inside a
    // group box, which load puts back. Widgets nested deeper are not recorded.
    for (QWidget *w : a->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        designRects_.insert(w, w->geometry());
        if (qobject_cast<QGroupBox *>(w)) {
            for (QWidget *inner : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                designRects_.insert(inner, inner->geometry());
        }
    }

    // currentRowChanged also fires when code changes the row, which is why loadSequenceList blocks
    // the list's signals while it refills the list.
    connect(List1_, &QListWidget::currentRowChanged, this, [this] { selectSequence(); });
    connect(cmdNew_, &QPushButton::clicked, this, &frmSetup::newSequence);
    connect(cmdSaveAs_, &QPushButton::clicked, this, &frmSetup::saveSequenceAs);
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { deleteSequence(true); });
    connect(cmdEditStep_, &QPushButton::clicked, this, &frmSetup::editStep);
    connect(cmdInsertStep_, &QPushButton::clicked, this, &frmSetup::insertStep);
    connect(cmdDeleteStep_, &QPushButton::clicked, this, &frmSetup::deleteSteps);
    connect(cmdCopyPaste_, &QPushButton::clicked, this, &frmSetup::copyPasteSteps);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmSetup::printSteps);
    connect(cmdSend_, &QPushButton::clicked, this, &frmSetup::send);
    // The Return button saves the settings before leaving, while the File menu's Return leaves
    // without saving.
    connect(cmdReturn_, &QPushButton::clicked, this, [this] { returnToMain(true); });
    // activated fires only when the user chooses an entry, not on setCurrentIndex. Setting these
    // combos from code therefore calls neither chooseRotorBob nor choosePort, so the code that
    // sets them calls those itself where needed.
    connect(cmbRbselect_, &QComboBox::activated, this, &frmSetup::chooseRotorBob);
    connect(cmbComm_, &QComboBox::activated, this, &frmSetup::choosePort);
    // toggled fires for the option turned off as well as the one turned on, and only the one
    // turned on is acted upon.
    connect(Option1_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseUnits(UnitsEI);
    });
    connect(Option2_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseUnits(UnitsSI);
    });
    // The method numbers are the PlottingMethod values, and load uses the same values as indices
    // into its own button array.
    const std::pair<QRadioButton *, int> plotting[] = {
        {radLinear_, PlotLinear}, {radSpline_, PlotSpline}, {radBfl_, PlotBestFitLinear}, {radBfc_, PlotBestFitPower}};
    for (const auto &[radio, method] : plotting) {
        // Copied because a structured binding cannot be captured by a lambda before C++20.
        const int m = method;
        connect(radio, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on)
                choosePlotting(m);
        });
    }
}

void frmSetup::buildMenus()
{
    // Each action gets an object name, so it can be found by name like the controls.
    auto action = [this](QMenu *menu, const QString &name, const QString &caption) {
        QAction *act = menu->addAction(caption);
        act->setObjectName(name);
        return act;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuFile"));
    MenuFilenew_ = action(file, QStringLiteral("MenuFilenew"), QStringLiteral("&New Sequence"));
    MenuFilesaveas_ = action(file, QStringLiteral("MenuFilesaveas"), QStringLiteral("Save Sequence &As"));
    MenuFileDelete_ = action(file, QStringLiteral("MenuFileDelete"), QStringLiteral("&Delete Sequence"));
    file->addSeparator();
    MenuReturn_ = action(file, QStringLiteral("MenuReturn"), QStringLiteral("&Return"));

    QMenu *unit = menuBar()->addMenu(QStringLiteral("&Unit"));
    unit->setObjectName(QStringLiteral("MenuUnit"));
    MenuUnitEI_ = action(unit, QStringLiteral("MenuUnitEI"), QStringLiteral("&EI Unit"));
    MenuUnitSI_ = action(unit, QStringLiteral("MenuUnitSI"), QStringLiteral("&SI Unit"));

    QMenu *sequence = menuBar()->addMenu(QStringLiteral("&Sequence"));
    sequence->setObjectName(QStringLiteral("MenuSequence"));
    MenuAddStep_ = action(sequence, QStringLiteral("MenuAddStep"), QStringLiteral("&Add Step"));
    MenuDeleteStep_ = action(sequence, QStringLiteral("MenuDeleteStep"), QStringLiteral("&Delete Step"));
    sequence->addSeparator();
    MenuSend_ = action(sequence, QStringLiteral("MenuSend"), QStringLiteral("&Send "));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&About"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    MenuHelpAbout_ = action(help, QStringLiteral("MenuHelpAbout"), QStringLiteral("&About"));

    connect(MenuFilenew_, &QAction::triggered, this, &frmSetup::newSequence);
    connect(MenuFilesaveas_, &QAction::triggered, this, &frmSetup::saveSequenceAs);
    connect(MenuFileDelete_, &QAction::triggered, this, [this] { deleteSequence(false); });
    connect(MenuReturn_, &QAction::triggered, this, [this] { returnToMain(false); });
    // The unit menu items go through setUnitOption, which also checks the matching option button.
    connect(MenuUnitEI_, &QAction::triggered, this, [this] { setUnitOption(UnitsEI); });
    connect(MenuUnitSI_, &QAction::triggered, this, [this] { setUnitOption(UnitsSI); });
    connect(MenuAddStep_, &QAction::triggered, this, &frmSetup::insertStep);
    connect(MenuDeleteStep_, &QAction::triggered, this, &frmSetup::deleteSteps);
    connect(MenuSend_, &QAction::triggered, this, &frmSetup::send);
    connect(MenuHelpAbout_, &QAction::triggered, this, &frmSetup::showAbout);
}

QString frmSetup::settingsPath() const
{
    // An empty working directory falls back to the process's current directory.
    return QDir(ctx_.workDir.isEmpty() ? QDir::currentPath() : ctx_.workDir).filePath(SettingsFile::fileName());
}

void frmSetup::showFromMain(Qt::WindowStates mainWindowState)
{
    // load runs before the first show, and the sequence list is read after it. Later calls only
    // apply the main window's state and show the screen, keeping the current selection.
    if (!loaded_)
        load();
    setWindowState(mainWindowState);
    show();
    if (!loaded_) {
        loaded_ = true;
        loadSequenceList();
    }
}

void frmSetup::load()
{
    // Controls back at their design places (a reload after a close through the frame records afresh).
    for (auto it = designRects_.cbegin(); it != designRects_.cend(); ++it)
        it.key()->setGeometry(it.value());
    // The area goes back to its design size before the resizer records it further down.
    area_->resize(kDesignSize);

    updateClock();
    statusPanel_->clear();
    progress_->setVisible(false);

    // The options as the program runs now, then as the settings file has them.
    setUnitOption(state_.UnitSystem);
    {
        QRadioButton *plotting[] = {radLinear_, radSpline_, radBfl_, radBfc_};
        const int m = state_.PlottingMethod;
        // The stored method indexes this array in PlottingMethod order; a value outside 0..3
        // checks Linear, so 7 gives index 0.
        plotting[(m >= 0 && m < 4) ? m : 0]->setChecked(true);
    }
    // An out-of-range number is clamped into the list: 0 selects Comm 1 and 25 selects Comm 20.
    cmbComm_->setCurrentIndex(std::clamp(state_.CommPortNumber - 1, 0, kPortCount - 1));
    const SettingsValues settings = SettingsFile::read(settingsPath());
    if (settings.linesRead >= 1) {
        cmbComm_->setCurrentIndex(settings.portIndex);
        // choosePort is called directly, since setCurrentIndex does not emit activated.
        choosePort(settings.portIndex);
        if (state_.DebugMode)
            ctx_.prompts->message(QStringLiteral("Comm port added OK"), ProgramInfo::name());
    }
    // A line 2 that is neither 1 nor 2 leaves the unit options as they are.
    if (settings.unitSystemRead)
        setUnitOption(settings.unitSystem);
    // A file with one or two lines read resets the factor to 1.0, and three or more lines supply
    // it. When no line is read, the factor stays as it is.
    if (settings.linesRead >= 1)
        state_.ScreenFactor = settings.linesRead >= 3 ? settings.screenFactor : 1.0;
    txtSF_->setText(NumberText::Text(state_.ScreenFactor));
    updatePortToolTip();
    writeHeader();

    // The window is the design area plus the heights of the menu bar and the status bar, so the
    // area itself starts at its design size.
    const QSize frame(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    resize(kDesignSize + frame);
    // The resizer is made on the first load only; later loads give it the current factor and
    // record the design size again.
    if (!resizer_) {
        resizer_ =
            new ProportionalResizer(area_, ProportionalResizer::Variant::SetupScreen, state_.ScreenFactor, kDesignSize);
        // Single-line entry boxes keep the height their font gives them, like combo boxes.
        resizer_->markPositionOnly(txtSF_);
        resizer_->record(kDesignSize);
    } else {
        resizer_->setScreenFactor(state_.ScreenFactor);
        resizer_->record(kDesignSize);
    }
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        // Centers the window on the available screen area: a 900 by 560 window on a 1920 by 1040
        // area moves to 510, 240.
        move(avail.left() + (avail.width() - width()) / 2, avail.top() + (avail.height() - height()) / 2);
    }
}

void frmSetup::loadSequenceList(int selectId)
{
    QList<SequenceEntry> entries;
    // When the store read fails, guarded shows its message and entries stays empty, so the list
    // and grid are emptied rather than left stale.
    commands_.guarded([&] { entries = library_.sequences(); });
    entries_ = entries;
    int row = 0;
    {
        const QSignalBlocker block(List1_);
        List1_->clear();
        for (int i = 0; i < entries_.size(); ++i) {
            List1_->addItem(entries_[i].name);
            // The row whose id is selectId gets selected. When no entry has that id, the first row
            // is selected; an empty list selects none.
            if (entries_[i].id == selectId)
                row = i;
        }
        List1_->setCurrentRow(entries_.isEmpty() ? -1 : row);
    }
    // Called once after the signals are unblocked, whatever the list now holds.
    selectSequence();
}

QString frmSetup::currentSequenceName() const
{
    const int row = List1_->currentRow();
    // A null name when no valid row is current.
    return row >= 0 && row < entries_.size() ? entries_[row].name : QString();
}

void frmSetup::selectSequence()
{
    const int row = List1_->currentRow();
    // With no valid row, the current sequence, its steps and the shared state's sequence name are
    // cleared, and updateCommands disables the sequence commands.
    if (row < 0 || row >= entries_.size()) {
        curSeqId_ = 0;
        state_.CurrentSequence.clear();
        steps_.clear();
        fillStepGrid();
        updateCommands();
        return;
    }
    curSeqId_ = entries_[row].id;
    // Stored codes are 1-based table entries: code 3 selects combo index 2, and a code not in the
    // table falls back to the first entry.
    const int position = RotorBobTable::isTableCode(entries_[row].rotorBob) ? entries_[row].rotorBob - 1 : 0;
    cmbRbselect_->setCurrentIndex(position);
    chooseRotorBob(position); // sets the factors and reloads the steps
    updateCommands();
}

void frmSetup::loadSteps()
{
    QList<SequenceStep> steps;
    // Sequence id 0 means none is selected, so nothing is read; a failed read leaves the steps
    // empty after guarded's message.
    if (curSeqId_ != 0)
        commands_.guarded([&] { steps = library_.steps(curSeqId_); });
    steps_ = steps;
    state_.CurrentSequence = currentSequenceName();
    fillStepGrid();
    updateCommands();
}

void frmSetup::writeHeader()
{
    const bool si = state_.isSI();
    QStringList titles = StepTable::headerTitles(si);
    for (QString &t : titles)
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setProperty("FormatString", StepTable::headerFormat(si));
}

void frmSetup::fillStepGrid()
{
    writeHeader();
    // Setting zero rows first removes the previous items before the new rows are created.
    grid_->setRowCount(0);
    grid_->setRowCount(int(steps_.size()));
    const bool si = state_.isSI();
    for (int r = 0; r < steps_.size(); ++r) {
        // Cell texts depend on the unit system and on the RateFactor that the rotor-bob choice put
        // into the state.
        const QStringList cells = StepTable::cells(steps_[r], si, state_.RateFactor);
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Each row is made current as it is added: the last one is current at the end (Edit and Insert act on
    // it until another row is chosen).
    if (!steps_.isEmpty())
        selectRow(int(steps_.size()));
}

int frmSetup::selectedRow() const
{
    // Returns a 1-based step number, or 0 when no row is current; current row index 2 gives step
    // 3.
    const int r = grid_->currentRow();
    return r >= 0 && r < grid_->rowCount() ? r + 1 : 0;
}

void frmSetup::selectRow(int row)
{
    // Takes a 1-based number and ignores any number outside 1..rowCount.
    if (row >= 1 && row <= grid_->rowCount())
        grid_->setCurrentCell(row - 1, 0);
}

// Returns the grid's text as shown, one list per row, with an empty string for any cell that has
// no item.
QList<QStringList> frmSetup::tableRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_->columnCount(); ++c)
            cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        rows << cells;
    }
    return rows;
}

void frmSetup::updateCommands()
{
    // Edit and Copy & Paste need at least one step; the other commands need only a selected
    // sequence.
    const bool haveSequence = curSeqId_ != 0;
    const bool haveSteps = haveSequence && !steps_.isEmpty();
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmdDelete_, cmdSaveAs_, cmdInsertStep_, cmdDeleteStep_, cmdPrint_, cmdSend_})
        w->setEnabled(haveSequence);
    for (QAction *act : {MenuFileDelete_, MenuFilesaveas_, MenuAddStep_, MenuDeleteStep_, MenuSend_})
        act->setEnabled(haveSequence);
    cmdEditStep_->setEnabled(haveSteps);
    cmdCopyPaste_->setEnabled(haveSteps);
}

void frmSetup::updatePortToolTip()
{
    // Each port item's tooltip shows its device; without a port map in the context, the default
    // device for that number is used.
    for (int i = 0; i < cmbComm_->count(); ++i) {
        const QString device = ctx_.ports ? ctx_.ports->device(i + 1) : PortMap::defaultDevice(i + 1);
        cmbComm_->setItemData(i, device, Qt::ToolTipRole);
    }
    const int n = cmbComm_->currentIndex() + 1;
    const QString device = ctx_.ports ? ctx_.ports->device(n) : PortMap::defaultDevice(n);
    cmbComm_->setToolTip(QStringLiteral("Use this drop-down menu to select a software communications port")
                         + QStringLiteral("\n") + commText(n) + QStringLiteral(" is ") + device);
}

// ---- options

void frmSetup::chooseRotorBob(int position)
{
    // The steps are reloaded after the state takes the choice's factors, since the grid's cells
    // are computed with RateFactor.
    RotorBobTable::select(position, state_);
    loadSteps();
}

void frmSetup::choosePort(int position)
{
    state_.CommPortNumber = position + 1;
    updatePortToolTip();
}

void frmSetup::chooseUnits(int unitSystem)
{
    // Choosing the unit system already in force does nothing: there is no reload and no
    // unitsChanged.
    if (state_.UnitSystem == unitSystem)
        return;
    state_.UnitSystem = unitSystem;
    loadSteps();
    emit unitsChanged();
}

void frmSetup::setUnitOption(int unitSystem)
{
    if (unitSystem == UnitsEI)
        Option1_->setChecked(true);
    else if (unitSystem == UnitsSI)
        Option2_->setChecked(true);
    // The option may have been set already while the state says otherwise (first load).
    if (unitSystem == UnitsEI || unitSystem == UnitsSI)
        chooseUnits(unitSystem);
}

void frmSetup::choosePlotting(int method)
{
    // The method is only announced; this screen keeps no record of it.
    emit plottingMethodChanged(method);
}

// ---- printing, sending, leaving

void frmSetup::printSteps()
{
    // Without a selected sequence there is nothing to print.
    if (curSeqId_ == 0)
        return;
    StepListPrinter::print(*ctx_.prompts, currentSequenceName(), tableRows());
}

void frmSetup::showAbout()
{
    // A set aboutHandler replaces the built-in message box.
    if (aboutHandler) {
        aboutHandler();
        return;
    }
    ctx_.prompts->message(ProgramInfo::name() + QStringLiteral(" for K7100 viscometer \n") + ProgramInfo::versionLine(),
                          QStringLiteral("About"));
}

void frmSetup::returnToMain(bool saveSettings)
{
    // While sending, neither the Return button nor the menu item leaves the screen.
    if (isSending())
        return;
    if (saveSettings) {
        // A factor that is not a number keeps the one in force; so does one that would leave parts of the
        // windows out of reach, with a word why.
        const auto typed = StepRules::number(txtSF_->text());
        if (typed && SettingsFile::isUsableScreenFactor(*typed))
            state_.ScreenFactor = *typed;
        else if (typed)
            ctx_.prompts->message(SettingsFile::screenFactorRefusedText(txtSF_->text().trimmed(), state_.ScreenFactor),
                                  ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
        // The box is rewritten with the factor in force, so a refused entry is replaced.
        txtSF_->setText(NumberText::Text(state_.ScreenFactor));
        // A failed write only warns, and the screen still leaves.
        if (!SettingsFile::writeFromSetup(settingsPath(), cmbComm_->currentIndex(), state_.UnitSystem,
                                          state_.ScreenFactor))
            ctx_.prompts->message(QStringLiteral("The settings could not be saved in ") + settingsPath()
                                      + QStringLiteral("."),
                                  ProgramInfo::name(), MsgButtons::Ok, MsgIcon::Exclamation);
    }
    leave();
}

void frmSetup::leave()
{
    // The window state is taken before hiding, so the main window can take on the same state.
    const Qt::WindowStates s = windowState();
    hide();
    emit returned(s);
}

void frmSetup::closeEvent(QCloseEvent *event)
{
    // The screen stays while it sends: Return is disabled, and so is closing it.
    if (isSending()) {
        event->ignore();
        return;
    }
    const bool wasVisible = isVisible();
    const Qt::WindowStates s = windowState();
    // loaded_ is cleared so the next showFromMain loads the controls and the list again.
    loaded_ = false;
    event->accept();
    // returned is sent only when the screen was visible, so closing a hidden screen sends nothing.
    if (wasVisible)
        emit returned(s);
}

void frmSetup::showEvent(QShowEvent *event)
{
    // The clock is set at once rather than after the first tick, a second later.
    updateClock();
    clockTimer_->start();
    QMainWindow::showEvent(event);
}

void frmSetup::hideEvent(QHideEvent *event)
{
    clockTimer_->stop();
    QMainWindow::hideEvent(event);
}
