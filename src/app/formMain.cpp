#include "app/formMain.h"

#include "app/ExceptionDisplay.h"
#include "app/ExePaths.h"
#include "app/Utils.h"
#include "app/Guidprinter.h"
#include "app/MessageBoxes.h"
#include "app/ModalDialogs.h"
#include "app/Pictures.h"
#include "app/ScreenFit.h"
#include "app/dialogAbout.h"
#include "app/dialogReportFile.h"
#include "app/dialogStore.h"
#include "datafile/Cp1252.h"
#include "datafile/Guiddatafile.h"
#include "datafile/KeyOrder.h"
#include "guid/Guidformat.h"
#include "platform/Bcgroupbox.h"
#include "platform/HtmlHelp.h"
#include "platform/NewGuid.h"
#include "platform/SingleInstance.h"
#include "platform/SpecialFolders.h"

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
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

const char* const Caption = "Tallybox";
const char* const DeleteQuestion = "Delete the selected GUID?   ";
const char* const StoreFileName = "StoredGuids.ydf";
const char* const FormatIndexKey = "~cbxndx";
const int FormatCount = 6;

// A hint: the part before '|' is the tooltip, the part after it the status-bar text.
template <typename T>
void SetHint(T* target, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString FromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

// Store file texts are Windows-1252 bytes; the window shows Unicode.
QString FromCp1252(const char* bytes, size_t size)
{
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes, strnlen(bytes, size))));
}

// A character that Windows-1252 cannot hold becomes '?'.
std::string ToCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    bool plain = true; // ASCII and the Latin-1 range are the same bytes in Windows-1252
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
            plain = false;
            break;
        }
        bytes += char(u);
    }
    if (plain)
        return bytes;
    bytes.clear();
    for (const char32_t c : text.toUcs4()) {
        std::string one;
        if (IsCp1252Char(c) && Utf8ToCp1252(QString::fromUcs4(&c, 1).toStdString(), one))
            bytes += one;
        else
            bytes += '?';
    }
    return bytes;
}

// A key of the store file: at most 7 bytes, zero-filled.
struct Key {
    explicit Key(const QString& id)
    {
        std::memset(bytes, 0, sizeof bytes);
        const std::string b = ToCp1252(id);
        std::memcpy(bytes, b.data(), std::min(b.size(), sizeof bytes - 1));
    }
    char bytes[8];
};

// An entry of the stored list, kept in order by its ID with the list's own text
// comparison (case-sensitive word sort of the Windows-1252 bytes).
class TStoredItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return CompareTextCase(ToCp1252(text(0)).c_str(), ToCp1252(other.text(0)).c_str()) < 0;
    }
};

QString OpenFailureText(const CYdfException& e)
{
    return QStringLiteral("The store file cannot be opened. Stored GUIDs are not available in this run.\n\n") +
           DataFileFailureText(e, DataFilePath);
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(Caption));
    setWindowIcon(RenderedPicture("tallybox", {16, 32, 48, 64}));
    setContextMenuPolicy(Qt::NoContextMenu);
    if (const QScreen* s = screen())
        FScale = s->logicalDotsPerInchY() / 120.0;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(Scaled(13));
    setFont(font);

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildClientArea();
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    // Design state: the display shows its own name until the window is first activated.
    mmoGuid->blockSignals(true);
    mmoGuid->setPlainText(QStringLiteral("mmoGuid"));
    mmoGuid->blockSignals(false);

    setMinimumSize(Scaled(520), Scaled(310));
    resize(Scaled(597), Scaled(467) + MainMenu1->sizeHint().height());

    std::memset(FWinPosKey, 0, sizeof FWinPosKey);
    std::memcpy(FWinPosKey, "~WP_MW_", 7); // bounded to the buffer, zero kept

    try {
        FormCreate();
    } catch (const CYdfException& e) {
        ShowException(this, OpenFailureText(e));
    } catch (...) {
        ShowCurrentException(this);
    }
}

TfrmMain::~TfrmMain()
{
    // A window destroyed without being closed still saves what it holds.
    FormClose();
}

int TfrmMain::Scaled(int designPixels) const
{
    return static_cast<int>(std::lround(designPixels * FScale));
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

    mnuFile = MainMenu1->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = plain(mnuFile, QStringLiteral("Exit"), "mnuExit");
    connect(mnuExit, &QAction::triggered, this, &TfrmMain::mnuExitClick);

    mnuGuid = MainMenu1->addMenu(QStringLiteral("Guid"));
    mnuGuid->setObjectName(QStringLiteral("mnuGuid"));
    mnuNew = MenuItem(mnuGuid, actNewGuid, "mnuNew");
    Store = MenuItem(mnuGuid, actStore, "Store");
    mnuGuid->addSeparator();
    mnuCopy = MenuItem(mnuGuid, actCopy, "mnuCopy");
    mnuPaste = MenuItem(mnuGuid, actPaste, "mnuPaste");
    mnuGuid->addSeparator();
    mnuDelete = MenuItem(mnuGuid, actDelete, "mnuDelete");

    mnuTools = MainMenu1->addMenu(QStringLiteral("Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuTextFile = plain(mnuTools, QStringLiteral("Save to File ..."), "mnuTextFile");
    mnuPrint = plain(mnuTools, QStringLiteral("Print Report ..."), "mnuPrint");
    connect(mnuTextFile, &QAction::triggered, this, &TfrmMain::mnuTextFileClick);
    connect(mnuPrint, &QAction::triggered, this, &TfrmMain::mnuPrintClick);

    mnuHelp = MainMenu1->addMenu(QStringLiteral("Help"));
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
        b->setAutoRaise(false);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(Scaled(39), Scaled(40));
        b->setIconSize(ToolBar->iconSize());
        ToolBar->addWidget(b);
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
    pnlFormats->setFixedWidth(Scaled(198));
    pnlFormats->setMinimumHeight(Scaled(40));
    auto* panelLayout = new QVBoxLayout(pnlFormats);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(Scaled(2));
    lblFormats = new QLabel(QStringLiteral("GUID Format:"), pnlFormats);
    lblFormats->setObjectName(QStringLiteral("lblFormats"));
    cbxFormat = new QComboBox(pnlFormats);
    cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
    cbxFormat->addItems({QStringLiteral("None"), QStringLiteral("Plain"), QStringLiteral("Registry"),
                         QStringLiteral("static const GUID"), QStringLiteral("DEFINE_GUID"),
                         QStringLiteral("IMPLEMENT_OLECREATE (MFC)")});
    cbxFormat->setCurrentIndex(-1);
    SetHint(cbxFormat, QStringLiteral("GUID format|Format for the GUID display and copy to clipboard"));
    connect(cbxFormat, &QComboBox::activated, this, &TfrmMain::cbxFormatChange);
    lblFormats->setBuddy(cbxFormat);
    panelLayout->addWidget(lblFormats);
    panelLayout->addWidget(cbxFormat);
    ToolBar->addWidget(pnlFormats);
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

    lvStored = new QTreeWidget(gbStored);
    lvStored->setObjectName(QStringLiteral("lvStored"));
    lvStored->setColumnCount(3);
    lvStored->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("GUID"), QStringLiteral("Description")});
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
    QFont listFont(QStringLiteral("Courier New"));
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPixelSize(Scaled(13));
    lvStored->setFont(listFont);
    lvStored->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvStored, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pumlvStored->popup(lvStored->viewport()->mapToGlobal(at)); });
    // Kept sorted by ID; the headers do not re-sort it.
    lvStored->setSortingEnabled(true);
    lvStored->sortByColumn(0, Qt::AscendingOrder);
    lvStored->header()->setSortIndicatorShown(false);
    lvStored->header()->setSectionsClickable(false);
    connect(lvStored, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::lvStoredSelectItem);
    connect(lvStored, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::lvStoredChange);
    connect(lvStored, &QTreeWidget::itemChanged, this, &TfrmMain::lvStoredChange);
    lvStored->viewport()->installEventFilter(this);
    groupLayout->addWidget(lvStored);
    layout->addWidget(gbStored, 1);

    setCentralWidget(client);
}

void TfrmMain::AssignHints()
{
    SetHint(actNewGuid, QStringLiteral("New GUID (CTRL-N)|Generate and display a new GUID"));
    SetHint(actCopy, QStringLiteral("Copy (CTRL-C)|Copy the displayed GUID to the clipboard"));
    SetHint(actStore, QStringLiteral("Store (CTRL-S)|Save or edit the displayed GUID in the store file"));
    SetHint(actDelete, QStringLiteral("Delete (DEL)|Delete the displayed GUID (can't be undone)"));
    SetHint(cbxFormat, QStringLiteral("Guid format|Format for the displayed GUID (and copy to clipboard)"));
    SetHint(tbbHelp, QStringLiteral("Help (F1)|Open Tallybox help"));
    SetHint(mmoGuid, QStringLiteral("GUID display|Display new or stored GUID"));
    SetHint(lvStored, QStringLiteral("Stored GUIDs|List of GUIDs saved in store file"));
}

void TfrmMain::CreateDataFolder(const QString& folder) const
{
    // Every folder made here is private to the user; existing ones are left as they are.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = folder.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        path += part;
        if (!QFileInfo(path).isDir())
            QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        path += QLatin1Char('/');
    }
}

void TfrmMain::FormCreate()
{
    WriteInstanceHandle(WindowHandle(this));

    lvStored->setColumnWidth(0, 40);
    lvStored->setColumnWidth(1, 320);

    const QFileInfo program(ProgramFile());
    ExePath = program.absolutePath() + QLatin1Char('/');
    ExeBaseName = program.completeBaseName();

    // The store file: in a folder named after the program in the user's
    // application-data folder, or beside the program when that is unknown.
    QString folder = QString::fromStdString(AppDataSubfolder(ExeBaseName.toStdString()));
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        CreateDataFolder(folder); // a failure shows when the file is opened
    if (folder.isEmpty())
        folder = ExePath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    DataFilePath = folder + QLatin1String(StoreFileName);
    FDataFile = std::make_unique<TGuidDataFile>(DataFilePath.toLocal8Bit().constData());

    TWinPos pos(x(), y(), width(), height());
    FDataFile->ReadWinPos(FWinPosKey, pos);

    const int32_t index = FDataFile->ReadInt(FormatIndexKey, 0);
    cbxFormat->blockSignals(true);
    cbxFormat->setCurrentIndex(index >= 0 && index < FormatCount ? index : -1);
    cbxFormat->blockSignals(false);

    const QRect bounds = FitToScreen(this, pos.left, pos.top, pos.width, pos.height);
    move(bounds.topLeft());
    resize(bounds.size());

    LoadStoredList();
    AssignHints();
    InitHtmlHelp(ExePath + QLatin1String("Tallybox.chm"));
}

void TfrmMain::LoadStoredList()
{
    if (!FDataFile)
        return;
    QList<QTreeWidgetItem*> items;
    char key[8];
    FDataFile->KeyCursor = 0;
    while (FDataFile->GetNextKey(key, sizeof key)) {
        if (key[0] == '~')
            continue;
        // A fresh record for every key: a short or unreadable record shows
        // empty texts, never those of the entry before it.
        TStoredGuid record;
        FDataFile->ReadStoredGuid(key, record);
        auto* item = new TStoredItem;
        item->setText(0, FromCp1252(key, sizeof key));
        item->setText(1, FromCp1252(record.guid, sizeof record.guid));
        item->setText(2, FromCp1252(record.description, sizeof record.description));
        items.append(item);
    }
    // One sort for the whole list rather than one per entry.
    lvStored->setSortingEnabled(false);
    lvStored->addTopLevelItems(items);
    lvStored->setSortingEnabled(true);
    lvStored->sortByColumn(0, Qt::AscendingOrder);
}

void TfrmMain::SaveStoredList()
{
    if (!FDataFile)
        return;
    TStoredGuid record;
    for (int i = 0; i < lvStored->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvStored->topLevelItem(i);
        const Key key(item->text(0));
        record.SetGuid(ToCp1252(item->text(1)).c_str());
        record.SetDescription(ToCp1252(item->text(2)).c_str());
        FDataFile->WriteStoredGuid(key.bytes, record);
    }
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
        } catch (const CYdfException& e) {
            if (failure.isEmpty())
                failure = DataFileFailureText(e, DataFilePath);
        } catch (const std::exception& e) {
            if (failure.isEmpty())
                failure = DataFilePath + QLatin1String("\n\n") + QString::fromLocal8Bit(e.what());
        }
    };
    attempt([this] { SaveStoredList(); });
    attempt([this] { FDataFile->WriteWinPos(FWinPosKey, TWinPos(x(), y(), width(), height())); });
    attempt([this] { FDataFile->WriteInt(FormatIndexKey, cbxFormat->currentIndex()); });
    attempt([this] { FDataFile->Close(); });
    FDataFile.reset();
    if (!failure.isEmpty())
        ShowException(isVisible() ? this : nullptr,
                      QStringLiteral("The stored GUIDs could not be saved.\n\n") + failure);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TfrmMain::CloseOnRequest()
{
    // Dialogs end as if cancelled; their own closing still runs.
    RejectModalDialogs();
    close();
    FormClose(); // in case the window was not shown, so close() did nothing
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    // A double-click anywhere on the list, after the list has selected what was clicked.
    if (watched == lvStored->viewport() && e->type() == QEvent::MouseButtonDblClick)
        QMetaObject::invokeMethod(this, &TfrmMain::lvStoredDblClick, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, e);
}

bool TfrmMain::event(QEvent* e)
{
    // The window is activated for the first time right after it is first shown;
    // later activations (back from a dialog or another program) change nothing.
    if (e->type() == QEvent::WindowActivate && !FActivated) {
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

void TfrmMain::UpdateCommandStates()
{
    const bool shown = !mmoGuid->document()->isEmpty();
    actCopy->setEnabled(shown);
    actStore->setEnabled(shown);
    actDelete->setEnabled(!lvStored->selectedItems().isEmpty());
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
    lvStored->clearSelection();
    mmoGuid->setFocus();
    mmoGuid->selectAll();
}

void TfrmMain::actCopyExecute()
{
    mmoGuid->setFocus();
    mmoGuid->selectAll();
    const QString text = DisplayText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
}

void TfrmMain::actPasteExecute()
{
    QString text = ReadClipboardText();
    if (AcceptPastedGuid(text)) {
        ShowGuid(text);
        lvStored->clearSelection();
        mmoGuid->setFocus();
        mmoGuid->selectAll();
        return;
    }
    ShowMessage(this, QMessageBox::Warning, QString::fromLatin1(Caption), FromBytes(RefusedGuidMessage(ToBytes(text))));
}

void TfrmMain::actStoreExecute()
{
    if (mmoGuid->document()->isEmpty())
        return;
    try {
        dlgStore = new TdlgStore(this);
        dlgStore->Setup(this);
        if (RunModal(dlgStore) == QDialog::Accepted) {
            const QString id = dlgStore->GetID();
            const QString description = dlgStore->GetDescription();
            const QList<QTreeWidgetItem*> selected = lvStored->selectedItems();
            QTreeWidgetItem* item = nullptr;
            if (!selected.isEmpty() && selected.first()->text(0) == id) {
                item = selected.first();
                item->setText(2, description);
            } else {
                item = new TStoredItem;
                item->setText(0, id);
                item->setText(1, FCurrentGuid);
                item->setText(2, description);
                lvStored->addTopLevelItem(item);
            }
            lvStored->setCurrentItem(item);
            lvStored->scrollToItem(item);
        }
    } catch (...) {
        ShowCurrentException(this);
    }
    delete dlgStore;
    dlgStore = nullptr;
}

void TfrmMain::actDeleteExecute()
{
    if (lvStored->selectedItems().isEmpty())
        return;
    if (ShowMessage(this, QMessageBox::Question, QString::fromLatin1(Caption), QString::fromLatin1(DeleteQuestion),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QList<QTreeWidgetItem*> selected = lvStored->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    if (FDataFile) {
        try {
            FDataFile->DeleteData(Key(item->text(0)).bytes);
        } catch (...) {
            ShowCurrentException(this);
            return;
        }
    }
    delete item;
    lvStored->clearSelection();
    ShowGuid(QString());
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
    const QList<QTreeWidgetItem*> selected = lvStored->selectedItems();
    if (!selected.isEmpty())
        ShowGuid(selected.first()->text(1));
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
        dlgReportFile = new TdlgReportFile(this);
        dlgReportFile->SetSource(FDataFile.get(), lvStored);
        RunModal(dlgReportFile);
    } catch (...) {
        ShowCurrentException(this);
    }
    delete dlgReportFile;
    dlgReportFile = nullptr;
}

void TfrmMain::mnuPrintClick()
{
    PrintStoredGuidsWithDialog(this, lvStored);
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
