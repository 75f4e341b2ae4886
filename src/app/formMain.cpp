#include "app/formMain.h"

#include "app/Accessibility.h"
#include "app/Bcgroupbox.h"
#include "app/DesignFonts.h"
#include "app/DesignScale.h"
#include "app/EntryModel.h"
#include "app/ExceptionDisplay.h"
#include "app/ExePaths.h"
#include "app/FileChooser.h"
#include "app/InstanceHandle.h"
#include "app/Guidprinter.h"
#include "app/MessageBoxes.h"
#include "app/ModalDialogs.h"
#include "app/Pictures.h"
#include "app/ScreenFit.h"
#include "app/dialogAbout.h"
#include "app/dialogReportFile.h"
#include "app/dialogStore.h"
#include "guid/Guidformat.h"
#include "platform/HtmlHelp.h"
#include "platform/NewGuid.h"
#include "platform/SingleInstance.h"
#include "platform/SpecialFolders.h"
#include "platform/file/WholeFile.h"
#include "store/EntryCsvText.h"
#include "store/StoreLocation.h"
#include "store/StoreSession.h"
#include "store/StoreSettings.h"
#include "text/Cp1252.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QToolButton>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const Caption = "Tallybox";
const char* const DeleteQuestion = "Delete the selected GUID?   ";
const int FormatCount = 6;

// A hint: the part before '|' is the tooltip, the part after it the status-bar text.
template <typename T>
void SetHint(T* target, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Text as 8-bit clipboard text holds it: Windows-1252, a character the code
// page lacks as '?'.
QString FromBytes(const std::string& bytes)
{
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

std::string ToBytes(const QString& text)
{
    static const QHash<char32_t, char> bytes = [] {
        QHash<char32_t, char> table;
        for (int byte = 0; byte < 256; ++byte)
            table.insert(Cp1252ToChar(static_cast<unsigned char>(byte)), static_cast<char>(byte));
        return table;
    }();
    std::string out;
    out.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        out += bytes.value(c, '?');
    return out;
}

const char* const OpenFailureLead = "The store file cannot be opened. Stored GUIDs are not available in this run.\n\n";
const char* const NotSavedLead = "The change could not be saved in the store file. It stays in the list, marked as "
                                 "not saved, until it is: Retry tries again now, or later from the status bar.\n\n";
const char* const NotDeletedLead = "The GUID could not be deleted from the store file; it stays in the list.\n\n";
const char* const UnsavedAtCloseLead = "Some stored GUIDs are not saved in the store file, and closing now would lose "
                                       "them. Retry saving, export the list to a file, or cancel and keep the window "
                                       "open.\n\n";
const char* const ReadFailureLead = "The store file cannot be read. Store is off for the rest of this run, and nothing "
                                    "is written back to the store file.\n\n";
// How long the window waits for another program (tallybox-cli, say) to let
// go of the store file, at start and at close.
constexpr int StoreWaitMs = 2000;

// The width at which a combo box's text field holds its longest item whole:
// the style's frame and arrow, measured at a trial width, plus that item.
int WidthShowingEveryItem(const QComboBox* combo, int trialWidth)
{
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i)
        longest = std::max(longest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = QRect(0, 0, trialWidth, combo->sizeHint().height());
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return longest + (trialWidth - field.width()) + 1;
}

} // namespace

TfrmMain::TfrmMain(tbfile::FileLayer& files, QWidget* parent) : QMainWindow(parent), FFiles(files)
{
    setObjectName(QStringLiteral("frmMain"));
    // Two loads run beside the building of the widgets until they are needed:
    // the fonts (begun by the program's entry, if it has run) and the store file.
    StartLoadingDesignFonts();
    StartOpeningStoreFile();
    setWindowTitle(QString::fromLatin1(Caption));
    setWindowIcon(RenderedPicture("tallybox", {16, 32, 48, 64}));
    setContextMenuPolicy(Qt::NoContextMenu);
    // What needs no fonts comes first, while they are still loading: the menu
    // bar (making it loads the image readers, for the picture of its overflow
    // button) and two of the creation steps.
    menuBar();
    RunStepsAheadOfFonts();
    setFont(DesignFont(Scaled(13)));

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildClientArea();
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    lblUnsaved = new QLabel(StatusBar);
    lblUnsaved->setObjectName(QStringLiteral("lblUnsaved"));
    btnRetrySave = new QToolButton(StatusBar);
    btnRetrySave->setObjectName(QStringLiteral("btnRetrySave"));
    btnRetrySave->setText(QStringLiteral("Retry"));
    btnRetrySave->setToolTip(QStringLiteral("Save the entries marked as not saved"));
    connect(btnRetrySave, &QToolButton::clicked, this, [this] { SaveChanges(); });
    StatusBar->addPermanentWidget(lblUnsaved);
    StatusBar->addPermanentWidget(btnRetrySave);
    lblUnsaved->hide();
    btnRetrySave->hide();

    // Design state: the display shows its own name until the window is first activated.
    mmoGuid->blockSignals(true);
    mmoGuid->setPlainText(QStringLiteral("mmoGuid"));
    mmoGuid->blockSignals(false);

    // Keyboard and screen-reader access: menu mnemonics above, F10, a focus
    // frame on the display and names for the controls without text.
    OpenMenuBarOnF10(this);
    ShowFocusFrame(mmoGuid);
    OpenContextMenuOnShiftF10(mmoGuid);
    OpenContextMenuOnShiftF10(lvStored);
    NameMainWindowControls(this);

    setMinimumSize(Scaled(520), Scaled(310));
    // The designed client area, or taller where the toolbar and the status
    // bar take more than designed, so that the display and the group box
    // keep their designed heights.
    const int designed = Scaled(467) + MainMenu1->sizeHint().height();
    const int needed = MainMenu1->sizeHint().height() + ToolBar->sizeHint().height() +
                       Scaled(8) + Scaled(73) + Scaled(6) + Scaled(313) + Scaled(6) + StatusBar->sizeHint().height();
    resize(Scaled(597), std::max(designed, needed));

    std::memset(FWinPosKey, 0, sizeof FWinPosKey);
    std::strncpy(FWinPosKey, tbstore::kMainWindowBoundsKey, sizeof FWinPosKey - 1); // bounded, zero kept

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // A window destroyed without being closed still saves what it holds.
    FormClose();
}

int TfrmMain::Scaled(int designPixels) const
{
    return ScaledToScreen(this, designPixels);
}

QIcon TfrmMain::ToolbarPicture(const char* name) const
{
    // 32 x 32 design pixels, in the screen's own pixels too.
    const int size = Scaled(32);
    return RenderedPicture(name, {size, int(std::ceil(size * devicePixelRatioF()))});
}

QAction* TfrmMain::MenuItem(QMenu* menu, QAction* action, const char* name)
{
    // A menu entry bound to a command: it shows the command's caption, shortcut and
    // enabled state, and runs the command. The shortcut itself belongs to the command.
    auto* item = new QAction(action->text(), menu);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(action->shortcut());
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, item, [item, action] {
        item->setText(action->text());
        item->setShortcut(action->shortcut());
        item->setEnabled(action->isEnabled());
    });
    connect(item, &QAction::triggered, action, &QAction::trigger);
    menu->addAction(item);
    return item;
}

void TfrmMain::BuildActions()
{
    ActionList1 = new QActionGroup(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    auto make = [this](const char* name, const QString& caption, const QKeySequence& key,
                       const char* picture, void (TfrmMain::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        if (picture)
            a->setIcon(ToolbarPicture(picture));
        ActionList1->addAction(a);
        addAction(a); // the shortcut works anywhere in the window
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    actNewGuid = make("actNewGuid", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      "tbb_new", &TfrmMain::actNewGuidExecute);
    actDelete = make("actDelete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete),
                     "tbb_delete", &TfrmMain::actDeleteExecute);
    actStore = make("actStore", QStringLiteral("Store ..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                    "tbb_store", &TfrmMain::actStoreExecute);
    actCopy = make("actCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                   "tbb_copy", &TfrmMain::actCopyExecute);
    actPaste = make("actPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), nullptr,
                    &TfrmMain::actPasteExecute);
    // Paste also follows the clipboard itself, so that a GUID copied in another
    // program can be pasted at once; the other commands keep their events.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { actPaste->setEnabled(!ReadClipboardText().isEmpty()); });
}

void TfrmMain::BuildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto plain = [](QMenu* menu, const QString& caption, const char* name) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        return item;
    };

    mnuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = plain(mnuFile, QStringLiteral("Exit"), "mnuExit");
    connect(mnuExit, &QAction::triggered, this, &TfrmMain::mnuExitClick);

    mnuGuid = MainMenu1->addMenu(QStringLiteral("&Guid"));
    mnuGuid->setObjectName(QStringLiteral("mnuGuid"));
    mnuNew = MenuItem(mnuGuid, actNewGuid, "mnuNew");
    Store = MenuItem(mnuGuid, actStore, "Store");
    mnuGuid->addSeparator();
    mnuCopy = MenuItem(mnuGuid, actCopy, "mnuCopy");
    mnuPaste = MenuItem(mnuGuid, actPaste, "mnuPaste");
    mnuGuid->addSeparator();
    mnuDelete = MenuItem(mnuGuid, actDelete, "mnuDelete");

    mnuTools = MainMenu1->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuTextFile = plain(mnuTools, QStringLiteral("Save to File ..."), "mnuTextFile");
    mnuPrint = plain(mnuTools, QStringLiteral("Print Report ..."), "mnuPrint");
    connect(mnuTextFile, &QAction::triggered, this, &TfrmMain::mnuTextFileClick);
    connect(mnuPrint, &QAction::triggered, this, &TfrmMain::mnuPrintClick);

    mnuHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuShowHelp = plain(mnuHelp, QStringLiteral("Help"), "mnuShowHelp");
    mnuShowHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(mnuShowHelp);
    mnuAbout = plain(mnuHelp, QStringLiteral("About ..."), "mnuAbout");
    connect(mnuShowHelp, &QAction::triggered, this, &TfrmMain::mnuShowHelpClick);
    connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);

    pumEdit = new QMenu(this);
    pumEdit->setObjectName(QStringLiteral("pumEdit"));
    pumCopy = MenuItem(pumEdit, actCopy, "pumCopy");
    pumPaste = MenuItem(pumEdit, actPaste, "pumPaste");
    pumStore = MenuItem(pumEdit, actStore, "pumStore");
    pumClear = plain(pumEdit, QStringLiteral("Clear"), "pumClear");
    connect(pumClear, &QAction::triggered, this, &TfrmMain::pumClearClick);
    connect(pumEdit, &QMenu::aboutToShow, this, &TfrmMain::pumEditPopup);

    pumlvStored = new QMenu(this);
    pumlvStored->setObjectName(QStringLiteral("pumlvStored"));
    pumDelete = MenuItem(pumlvStored, actDelete, "pumDelete");
}

void TfrmMain::BuildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(Scaled(32), Scaled(32)));
    addToolBar(Qt::TopToolBarArea, ToolBar);

    auto gap = [this](int width) {
        auto* spacer = new QWidget(ToolBar);
        spacer->setFixedWidth(Scaled(width));
        ToolBar->addWidget(spacer);
    };
    auto button = [this](const char* name, QAction* action) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QLatin1String(name));
        if (action)
            b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(Scaled(39), Scaled(40));
        b->setIconSize(ToolBar->iconSize());
        ToolBar->addWidget(b);
        b->setAutoRaise(false); // raised, not flat: after joining the toolbar, which makes its buttons flat
        return b;
    };

    gap(12);
    tbbGenerate = button("tbbGenerate", actNewGuid);
    gap(8);
    tbbCopy = button("tbbCopy", actCopy);
    gap(8);
    tbbStore = button("tbbStore", actStore);
    gap(8);
    tbbDelete = button("tbbDelete", actDelete);
    gap(8);

    pnlFormats = new QWidget(ToolBar);
    pnlFormats->setObjectName(QStringLiteral("pnlFormats"));
    pnlFormats->setMinimumHeight(Scaled(40));
    auto* panelLayout = new QVBoxLayout(pnlFormats);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(Scaled(2));
    lblFormats = new QLabel(QStringLiteral("GUID Format:"), pnlFormats);
    lblFormats->setObjectName(QStringLiteral("lblFormats"));
    cbxFormat = new QComboBox(pnlFormats);
    cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
    lblFormats->setBuddy(cbxFormat);
    panelLayout->addWidget(lblFormats);
    panelLayout->addWidget(cbxFormat);
    ToolBar->addWidget(pnlFormats);
    // The items come once the panel is in the toolbar: joining it sets the
    // panel's font twice (the toolbar takes it from its parent first), and
    // each time a combo box with items lays its list out anew.
    cbxFormat->addItems({QStringLiteral("None"), QStringLiteral("Plain"), QStringLiteral("Registry"),
                         QStringLiteral("static const GUID"), QStringLiteral("DEFINE_GUID"),
                         QStringLiteral("IMPLEMENT_OLECREATE (MFC)")});
    cbxFormat->setCurrentIndex(-1);
    connect(cbxFormat, &QComboBox::activated, this, &TfrmMain::cbxFormatChange);
    // The panel is as wide as designed, or wider when the font needs it to
    // show the longest format name whole.
    pnlFormats->setFixedWidth(
        std::max({Scaled(198), WidthShowingEveryItem(cbxFormat, Scaled(198)), lblFormats->sizeHint().width()}));
    gap(8);

    tbbHelp = button("tbbHelp", nullptr);
    tbbHelp->setIcon(ToolbarPicture("tbb_help"));
    connect(tbbHelp, &QToolButton::clicked, this, &TfrmMain::tbbHelpClick);
}

void TfrmMain::BuildClientArea()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(Scaled(6), Scaled(8), Scaled(6), Scaled(6));
    layout->setSpacing(Scaled(8));

    mmoGuid = new QPlainTextEdit(client);
    mmoGuid->setObjectName(QStringLiteral("mmoGuid"));
    mmoGuid->setReadOnly(true);
    mmoGuid->setTabChangesFocus(true);
    mmoGuid->setFixedHeight(Scaled(73));
    mmoGuid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmoGuid, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { pumEdit->popup(mmoGuid->viewport()->mapToGlobal(at)); });
    connect(mmoGuid, &QPlainTextEdit::textChanged, this, &TfrmMain::mmoGuidChange);
    layout->addWidget(mmoGuid);

    gbStored = new BcGroupBox(QStringLiteral("Stored GUIDs"), client);
    gbStored->setObjectName(QStringLiteral("gbStored"));
    auto* groupLayout = new QVBoxLayout(gbStored);
    groupLayout->setContentsMargins(Scaled(6), Scaled(6), Scaled(6), Scaled(6));

    FEntries = new EntryModel(this);
    lvStored = new QTreeView(gbStored);
    lvStored->setObjectName(QStringLiteral("lvStored"));
    lvStored->setModel(FEntries);
    lvStored->setRootIsDecorated(false);
    lvStored->setItemsExpandable(false);
    lvStored->setUniformRowHeights(true);
    lvStored->setSelectionMode(QAbstractItemView::SingleSelection);
    lvStored->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvStored->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvStored->setAllColumnsShowFocus(true);
    // The last column takes whatever width the first two leave.
    lvStored->header()->setStretchLastSection(false);
    lvStored->header()->setMinimumSectionSize(Scaled(24));
    lvStored->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    QFont listFont = DesignFixedFont();
    listFont.setPixelSize(Scaled(13));
    lvStored->setFont(listFont);
    lvStored->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvStored, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& at) { pumlvStored->popup(lvStored->viewport()->mapToGlobal(at)); });
    // The model keeps the entries in ascending ID order; the headers show no
    // sort arrow and clicking them does nothing.
    lvStored->setSortingEnabled(false);
    lvStored->header()->setSortIndicatorShown(false);
    lvStored->header()->setSectionsClickable(false);
    connect(lvStored->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::lvStoredSelectItem);
    connect(lvStored->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::lvStoredChange);
    connect(FEntries, &QAbstractItemModel::dataChanged, this, &TfrmMain::lvStoredChange);
    connect(FEntries, &QAbstractItemModel::rowsInserted, this, &TfrmMain::lvStoredChange);
    lvStored->viewport()->installEventFilter(this);
    groupLayout->addWidget(lvStored);
    // The group box keeps its designed height at the bottom (placed by
    // eventFilter); the space above it grows and shrinks with the window.
    layout->addStretch(1);
    client->installEventFilter(this);

    setCentralWidget(client);
}

void TfrmMain::AssignHints()
{
    SetHint(actNewGuid, QStringLiteral("New GUID (CTRL-N)|Generate and display a new GUID"));
    SetHint(actCopy, QStringLiteral("Copy (CTRL-C)|Copy the displayed GUID to the clipboard"));
    if (FDataFile)
        SetHint(actStore, QStringLiteral("Store (CTRL-S)|Save or edit the displayed GUID in the store file"));
    else // nothing stored now could be kept: Store stays off and says why
        SetHint(actStore, QStringLiteral("Store is off: the store file could not be opened|Nothing can be stored in "
                                         "this run: the store file could not be opened (") +
                              DataFilePath + QStringLiteral(")"));
    SetHint(actDelete, QStringLiteral("Delete (DEL)|Delete the displayed GUID (can't be undone)"));
    SetHint(cbxFormat, QStringLiteral("Guid format|Format for the displayed GUID (and copy to clipboard)"));
    SetHint(tbbHelp, QStringLiteral("Help (F1)|Open Tallybox help"));
    SetHint(mmoGuid, QStringLiteral("GUID display|Display new or stored GUID"));
    SetHint(lvStored, QStringLiteral("Stored GUIDs|List of GUIDs saved in store file"));
}

bool TfrmMain::CreationStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const HtmlError&) {
        // Help errors are not of the platform's own kind: while the window is
        // created they are reported with the generic text, and the program
        // runs without help.
        ShowException(this, QString());
    } catch (...) {
        ShowCurrentException(this);
    }
    return false;
}

void TfrmMain::StartOpeningStoreFile()
{
    const QString program = QString::fromStdString(ProgramFile());
    ExePath = QString::fromStdString(ProgramFolder());
    ExeBaseName = QString::fromStdString(ProgramBaseName(program.toStdString()));
    // In a folder named after the program in the user's application-data
    // folder, or beside the program when that is unknown.
    const tbstore::StoreLocation location =
        tbstore::DefaultStoreLocation(FFiles, ExeBaseName.toStdString(), ExePath.toStdString());
    DataFilePath = QString::fromStdString(location.path);
    // Opening reads the whole index (100 000 entries take tens of
    // milliseconds): it runs beside the building of the widgets, which use
    // neither the store nor the data file library until OpenStoreFile takes
    // its outcome, at its place among the creation steps.
    tbstore::OpenOptions options;
    options.lockWaitMs = StoreWaitMs;
    FOpening = std::async(std::launch::async, [&files = FFiles, location, options] {
        return std::make_unique<tbstore::StoreSession>(files, location, tbstore::Access::Write, options);
    });
}

void TfrmMain::OpenStoreFile()
{
    try {
        FDataFile = FOpening.get();
        FStoreFailure.clear();
    } catch (...) {
        FStoreFailure = CurrentExceptionText();
    }
    if (!FDataFile)
        ShowException(this, QLatin1String(OpenFailureLead) + FStoreFailure);
}

void TfrmMain::FormCreate()
{
    // The creation steps in their order. A step that fails is shown on its
    // own and skips only the steps that need what it makes: without the store
    // file, the settings it holds and the list; everything else still runs.
    CreationStep([this] {
        if (FHandleFailure)
            std::rethrow_exception(FHandleFailure);
    });

    // The designed widths in the screen's own pixels, whatever Qt's scaling,
    // or more where the list's font needs it to show a three-digit ID, its
    // heading and a whole GUID.
    const QFontMetrics listText(lvStored->font());
    const int padding = 2 * lvStored->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const auto screenPixels = [this](int pixels) { return qRound(pixels / devicePixelRatioF()); };
    const QHeaderView* header = lvStored->header();
    const int heading = header->fontMetrics().horizontalAdvance(FEntries->headerData(0, Qt::Horizontal).toString()) +
                        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + padding;
    lvStored->setColumnWidth(
        0, std::max({screenPixels(40), listText.horizontalAdvance(QStringLiteral("000")) + padding, heading}));
    lvStored->setColumnWidth(
        1, std::max(screenPixels(320), listText.horizontalAdvance(QString(36, QLatin1Char('D'))) + padding));

    OpenStoreFile();

    tbstore::WindowBounds pos{x(), y(), width(), height()};
    if (FDataFile)
        CreationStep([&] {
            try {
                if (tbstore::ReadWindowBounds(*FDataFile, FWinPosKey, pos))
                    FStoredBounds = QRect(pos.left, pos.top, pos.width, pos.height);
            } catch (const tbstore::StoreError&) {
                pos = {x(), y(), width(), height()};
                DropStore(CurrentExceptionText());
            }
        });
    if (FDataFile)
        CreationStep([this] {
            try {
                FStoredFormatIndex = tbstore::ReadFormatIndex(*FDataFile, INT32_MIN);
            } catch (const tbstore::StoreError&) {
                FStoredFormatIndex = INT32_MIN;
                DropStore(CurrentExceptionText());
                return;
            }
            const int32_t index = FStoredFormatIndex == INT32_MIN ? 0 : FStoredFormatIndex;
            cbxFormat->blockSignals(true);
            cbxFormat->setCurrentIndex(index >= 0 && index < FormatCount ? index : -1);
            cbxFormat->blockSignals(false);
        });
    PlaceWindow(this, pos.left, pos.top, pos.width, pos.height);

    if (FDataFile)
        CreationStep([this] { LoadStoredList(); });
    AssignHints();
    CreationStep([this] {
        if (FHelpFailure)
            std::rethrow_exception(FHelpFailure);
    });
}

void TfrmMain::RunStepsAheadOfFonts()
{
    const auto failureOf = [](const std::function<void()>& step) -> std::exception_ptr {
        try {
            step();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    FHandleFailure = failureOf([this] { WriteInstanceHandle(WindowHandle(this)); });
    FHelpFailure = failureOf([] { InitHtmlHelp(ShippedFile(QStringLiteral("Tallybox.chm"))); });
}

void TfrmMain::LoadStoredList()
{
    if (!FDataFile)
        return;
    // The keys only: a record is read when its row is first shown.
    FEntries->Load(*FDataFile);
    FEntries->List().OnReadFailure(
        [this](const std::string& why) { StoreReadFailed(QString::fromLocal8Bit(why.c_str())); });
}

void TfrmMain::StoreReadFailed(const QString& why)
{
    // Reads happen while rows are painted: the store is let go afterwards.
    QMetaObject::invokeMethod(this, [this, why] { DropStore(why); }, Qt::QueuedConnection);
}

void TfrmMain::DropStore(const QString& why)
{
    if (!FDataFile)
        return;
    FEntries->Detach();
    FDataFile->Abandon();
    FDataFile.reset();
    FStoreFailure = why;
    AssignHints();
    UpdateCommandStates();
    ShowException(isVisible() ? this : nullptr, QLatin1String(ReadFailureLead) + why);
}

void TfrmMain::SaveStoredList()
{
    if (!FDataFile)
        return;
    // New entries and changed descriptions; the others are on disk as they are.
    FEntries->Save(*FDataFile);
}

QString TfrmMain::TrySaveChanges()
{
    QString failure;
    if (!FDataFile) {
        failure = QLatin1String(OpenFailureLead) + FStoreFailure;
    } else {
        try {
            SaveStoredList();
        } catch (...) {
            failure = CurrentExceptionText();
            if (failure.isEmpty())
                failure = DataFilePath;
        }
    }
    FSaveFailure = failure;
    FEntries->SetSaveFailure(failure);
    ShowUnsavedState();
    return failure;
}

bool TfrmMain::SaveChanges()
{
    for (;;) {
        const QString failure = TrySaveChanges();
        if (failure.isEmpty())
            return true;
        if (ShowMessage(this, QMessageBox::Warning, QString::fromLatin1(Caption), QLatin1String(NotSavedLead) + failure,
                        QMessageBox::Retry | QMessageBox::Cancel) != QMessageBox::Retry)
            return false;
    }
}

void TfrmMain::ShowUnsavedState()
{
    const std::size_t unsaved = FEntries->List().UnsavedCount();
    lblUnsaved->setText(unsaved == 1 ? QStringLiteral("1 GUID not saved")
                                     : QStringLiteral("%1 GUIDs not saved").arg(unsaved));
    lblUnsaved->setToolTip(FSaveFailure);
    lblUnsaved->setVisible(unsaved > 0);
    btnRetrySave->setVisible(unsaved > 0);
}

bool TfrmMain::ClosingMayGoOn()
{
    while (FEntries->List().UnsavedCount() > 0) {
        const QString failure = TrySaveChanges();
        if (failure.isEmpty())
            return true;
        const auto answer = ShowMessage(this, QMessageBox::Warning, QString::fromLatin1(Caption),
                                        QLatin1String(UnsavedAtCloseLead) + failure,
                                        QMessageBox::Retry | QMessageBox::Save | QMessageBox::Cancel,
                                        {{QMessageBox::Save, QStringLiteral("Export ...")}});
        if (answer == QMessageBox::Save && ExportList())
            return true;
        if (answer != QMessageBox::Retry && answer != QMessageBox::Save)
            return false;
    }
    return true;
}

bool TfrmMain::ExportList()
{
    const std::optional<QString> chosen =
        ChooseFileName(this, QString::fromStdString(PersonalFolder()),
                       {QStringLiteral("Comma-separated values (*.csv)"), QStringLiteral("All files (*)")});
    if (!chosen || chosen->isEmpty())
        return false;
    std::string bytes;
    try {
        bytes = tbstore::EntriesToCsv(FEntries->Entries());
    } catch (...) {
        ShowCurrentException(this);
        return false;
    }
    // Stored GUIDs are the user's alone, as in the store file.
    constexpr unsigned kPrivate = 0600;
    if (const auto failure = tbfile::WriteFileWhole(FFiles, chosen->toStdString(), bytes, kPrivate)) {
        ShowException(this, QStringLiteral("The list could not be exported.\n\n%1\n\n%2")
                                .arg(*chosen, QString::fromLocal8Bit(failure->c_str())));
        return false;
    }
    return true;
}

int TfrmMain::SelectedRow() const
{
    const QModelIndexList rows = lvStored->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TfrmMain::CurrentGuid() const
{
    return FCurrentGuid;
}

std::optional<StoreDialogOwner::Entry> TfrmMain::SelectedEntry() const
{
    const int row = SelectedRow();
    if (row < 0)
        return std::nullopt;
    return Entry{FEntries->Text(row, EntryModel::IdColumn), FEntries->Text(row, EntryModel::DescriptionColumn)};
}

std::vector<std::string> TfrmMain::StoredIds() const
{
    return FEntries->List().Ids();
}

tbstore::StoreSession* TfrmMain::SettingsStore()
{
    return FDataFile.get();
}

void TfrmMain::SelectRow(int row)
{
    if (row < 0) {
        lvStored->clearSelection();
        return;
    }
    const QModelIndex index = FEntries->index(row, 0);
    lvStored->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    lvStored->scrollTo(index);
}

void TfrmMain::FormClose()
{
    if (!FDataFile)
        return;
    // Every step is tried; the first failure is reported once it is all over.
    QString failure;
    auto attempt = [&failure](const auto& step) {
        try {
            step();
        } catch (...) {
            if (failure.isEmpty())
                failure = CurrentExceptionText(DataFilePath);
        }
    };
    attempt([this] { SaveStoredList(); });
    // Settings that are as they were stay untouched, so that an unchanged
    // store file is closed without writing.
    attempt([this] {
        if (QRect(x(), y(), width(), height()) != FStoredBounds)
            tbstore::WriteWindowBounds(*FDataFile, FWinPosKey, {x(), y(), width(), height()});
    });
    attempt([this] {
        if (cbxFormat->currentIndex() != FStoredFormatIndex)
            tbstore::WriteFormatIndex(*FDataFile, cbxFormat->currentIndex());
    });
    attempt([this] { FDataFile->Close(); });
    FEntries->Detach();
    FDataFile.reset();
    if (!failure.isEmpty())
        ShowException(isVisible() ? this : nullptr,
                      QStringLiteral("The stored GUIDs could not be saved.\n\n") + failure);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Entries not saved are never just dropped: the user saves them, exports
    // them, or keeps the window.
    if (!ClosingMayGoOn()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::CloseOnRequest()
{
    // Dialogs end as if cancelled; their own closing still runs.
    RejectModalDialogs();
    if (close())
        FormClose(); // in case the window was not shown, so close() did nothing
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    // The group box is aligned to the bottom of the client area at its designed height.
    if (watched == centralWidget() && e->type() == QEvent::Resize) {
        // It never runs under the display: where the window is too short for
        // both, it gives up height.
        const QWidget* client = centralWidget();
        const int border = Scaled(6);
        const int belowDisplay = client->layout()->contentsMargins().top() + mmoGuid->height() + Scaled(6);
        const int height = std::max(0, std::min(Scaled(313), client->height() - border - belowDisplay));
        gbStored->setGeometry(border, client->height() - border - height, client->width() - 2 * border, height);
    }
    // Hovering a cell whose text is cut off shows the whole text (and an
    // unsaved entry's note); elsewhere the list's own hint stands.
    if (watched == lvStored->viewport() && e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex at = lvStored->indexAt(help->pos());
        if (at.isValid()) {
            QString tip = FEntries->data(at, Qt::ToolTipRole).toString();
            const QString text = FEntries->Text(at.row(), at.column());
            const QRect cell = lvStored->visualRect(at);
            const int margins = 2 * (lvStored->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvStored) + 1);
            if (lvStored->fontMetrics().horizontalAdvance(text) > cell.width() - margins)
                tip = tip.isEmpty() ? text : text + QLatin1String("\n\n") + tip;
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, lvStored->viewport(), cell);
                return true;
            }
        }
    }
    // A double-click anywhere on the list, after the list has selected what was clicked.
    if (watched == lvStored->viewport() && e->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(this, &TfrmMain::lvStoredDblClick, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, e);
}

bool TfrmMain::event(QEvent* e)
{
    // The window is activated for the first time right after it is first shown;
    // later activations (back from a dialog or another program) change nothing.
    // Without a window manager no activation may come: the first showing
    // counts as well, whichever comes first.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !FActivated) {
        FActivated = true;
        FormActivate();
    }
    return QMainWindow::event(e);
}

QString TfrmMain::DisplayText() const
{
    QString text = mmoGuid->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TfrmMain::SetDisplayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mmoGuid->setPlainText(shown);
}

void TfrmMain::GenerateGuid()
{
    ShowGuid(QString::fromStdString(NewGuidText()));
}

void TfrmMain::ShowGuid(const QString& text)
{
    const std::string plain = GuidToPlain(ToBytes(text));
    FCurrentGuid = FromBytes(plain);
    SetDisplayText(FromBytes(GuidToFormat(cbxFormat->currentIndex(), plain)));
}

bool TfrmMain::GuidShown() const
{
    return !FCurrentGuid.isEmpty() && !mmoGuid->document()->isEmpty();
}

void TfrmMain::UpdateCommandStates()
{
    const bool shown = GuidShown();
    actCopy->setEnabled(shown);
    actStore->setEnabled(shown && FDataFile);
    actDelete->setEnabled(SelectedRow() >= 0);
    actPaste->setEnabled(!ReadClipboardText().isEmpty());
}

QString TfrmMain::ReadClipboardText() const
{
    // Clipboard text ends at its first zero character, as 8-bit clipboard text does.
    QString text = QGuiApplication::clipboard()->text();
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return text;
}

bool TfrmMain::AcceptPastedGuid(QString& text) const
{
    std::string bytes = ToBytes(text);
    const bool accepted = AcceptGuidText(bytes);
    text = FromBytes(bytes);
    return accepted;
}

void TfrmMain::FormActivate()
{
    SetDisplayText(QString());
}

void TfrmMain::actNewGuidExecute()
{
    GenerateGuid();
    SelectRow(-1);
    mmoGuid->setFocus();
    mmoGuid->selectAll();
}

void TfrmMain::actCopyExecute()
{
    mmoGuid->setFocus();
    mmoGuid->selectAll();
    const QString text = DisplayText();
    if (text.isEmpty() || !GuidShown())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void TfrmMain::actPasteExecute()
{
    QString text = ReadClipboardText();
    if (AcceptPastedGuid(text)) {
        ShowGuid(text);
        SelectRow(-1);
        mmoGuid->setFocus();
        mmoGuid->selectAll();
        return;
    }
    ShowMessage(this, QMessageBox::Warning, QString::fromLatin1(Caption), FromBytes(RefusedGuidMessage(ToBytes(text))));
}

void TfrmMain::actStoreExecute()
{
    // Without a store file nothing stored could be kept (the Store hint says so).
    if (!GuidShown() || !FDataFile)
        return;
    try {
        dlgStore = new TdlgStore(this);
        dlgStore->Setup(this);
        if (RunModal(dlgStore) == QDialog::Accepted) {
            const QString id = dlgStore->GetID();
            const QString description = dlgStore->GetDescription();
            int row = SelectedRow();
            if (row >= 0 && FEntries->Text(row, EntryModel::IdColumn) == id)
                FEntries->SetDescription(row, description);
            else
                row = FEntries->Add(id, FCurrentGuid, description);
            SelectRow(row);
            // To the store file now: a crash or a full disk later must not take it.
            delete dlgStore;
            dlgStore = nullptr;
            SaveChanges();
        }
    } catch (...) {
        ShowCurrentException(this);
    }
    delete dlgStore;
    dlgStore = nullptr;
}

void TfrmMain::actDeleteExecute()
{
    if (SelectedRow() < 0)
        return;
    if (ShowMessage(this, QMessageBox::Question, QString::fromLatin1(Caption), QString::fromLatin1(DeleteQuestion),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (FDataFile && !DeleteFromStoreFile(row))
        return;
    FEntries->Remove(row);
    SelectRow(-1);
    ShowGuid(QString());
    // That commit brought any entries a failed save had left to the disk as
    // well: the list learns so.
    if (FDataFile && FEntries->List().UnsavedCount() > 0)
        TrySaveChanges();
}

bool TfrmMain::DeleteFromStoreFile(int row)
{
    const std::string id = FEntries->Text(row, EntryModel::IdColumn).toStdString();
    for (;;) {
        QString failure;
        try {
            const tbstore::StoredEntry entry = FEntries->List().At(std::size_t(row));
            FDataFile->Remove(id);
            try {
                FDataFile->Commit();
                return true;
            } catch (...) {
                failure = CurrentExceptionText();
                // Not deleted after all: the file's working copy holds the
                // entry again, as the list and the disk do.
                FDataFile->Put(entry);
            }
        } catch (...) {
            if (failure.isEmpty())
                failure = CurrentExceptionText();
        }
        if (ShowMessage(this, QMessageBox::Warning, QString::fromLatin1(Caption), QLatin1String(NotDeletedLead) + failure,
                        QMessageBox::Retry | QMessageBox::Cancel) != QMessageBox::Retry)
            return false;
    }
}

void TfrmMain::pumClearClick()
{
    SetDisplayText(QString());
}

void TfrmMain::pumEditPopup()
{
    UpdateCommandStates();
    pumClear->setEnabled(!mmoGuid->document()->isEmpty());
}

void TfrmMain::cbxFormatChange()
{
    ShowGuid(FCurrentGuid);
}

void TfrmMain::mmoGuidChange()
{
    UpdateCommandStates();
}

void TfrmMain::lvStoredChange()
{
    UpdateCommandStates();
}

void TfrmMain::lvStoredSelectItem()
{
    const int row = SelectedRow();
    if (row >= 0)
        ShowGuid(FEntries->Text(row, EntryModel::GuidColumn));
}

void TfrmMain::lvStoredDblClick()
{
    actStoreExecute();
}

void TfrmMain::mnuExitClick()
{
    close();
}

void TfrmMain::mnuTextFileClick()
{
    try {
        dlgReportFile = new TdlgReportFile(FFiles, this);
        const tbstore::StoredEntries entries = FEntries->Entries();
        dlgReportFile->SetSource(FDataFile.get(), &entries);
        RunModal(dlgReportFile);
    } catch (...) {
        ShowCurrentException(this);
    }
    delete dlgReportFile;
    dlgReportFile = nullptr;
}

void TfrmMain::mnuPrintClick()
{
    try {
        PrintStoredGuidsWithDialog(FFiles, this, FEntries->Entries());
    } catch (...) {
        ShowCurrentException(this); // a record that cannot be read: no report with empty rows
    }
}

void TfrmMain::mnuShowHelpClick()
{
    ShowHtmlHelp(this, 4);
}

void TfrmMain::tbbHelpClick()
{
    mnuShowHelpClick();
}

void TfrmMain::mnuAboutClick()
{
    ShowAboutBox(this);
}
