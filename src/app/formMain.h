#pragma once
#include "app/dialogStore.h"

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>

class BcGroupBox;
class QAction;
class QActionGroup;
class QComboBox;
class QIcon;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class EntryModel;
namespace tbfile {
class FileLayer;
}
namespace tbstore {
class StoreSession;
}

// The main window: the toolbar with the format choice, the GUID display and its
// clipboard commands, and the list of stored GUIDs below.
class TfrmMain : public QMainWindow, public StoreDialogOwner {
    Q_OBJECT
public:
    // files: the layer the store file and every file the window writes go
    // through (tests pass one that fails).
    explicit TfrmMain(tbfile::FileLayer& files, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The current GUID in plain form (dashed 8-4-4-4-12, or bare hex digits when the
    // source did not hold exactly 32); empty when there is none.
    QString FCurrentGuid;

    // The open store file; empty when it could not be opened, and after closing.
    // It holds the window's settings records too (store/StoreSettings.h).
    std::unique_ptr<tbstore::StoreSession> FDataFile;
    // Why the store file could not be opened; empty while it is open or before
    // it is first tried.
    QString FStoreFailure;
    // The stored GUIDs shown by lvStored, in ascending ID order.
    EntryModel* FEntries;
    // Key of the main window's position record.
    char FWinPosKey[8];

    // Toolbar.
    QToolBar* ToolBar;
    QToolButton* tbbGenerate;
    QToolButton* tbbCopy;
    QToolButton* tbbStore;
    QToolButton* tbbDelete;
    QWidget* pnlFormats;
    QLabel* lblFormats;
    QComboBox* cbxFormat;
    QToolButton* tbbHelp;

    // GUID display and the stored list.
    QPlainTextEdit* mmoGuid;
    BcGroupBox* gbStored;
    QTreeView* lvStored;
    QStatusBar* StatusBar;
    // In the status bar while entries are not saved: how many, and Retry.
    QLabel* lblUnsaved;
    QToolButton* btnRetrySave;

    // Commands.
    QActionGroup* ActionList1;
    QAction* actNewGuid;
    QAction* actDelete;
    QAction* actStore;
    QAction* actCopy;
    QAction* actPaste;

    // Main menu.
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QAction* mnuExit;
    QMenu* mnuGuid;
    QAction* mnuNew;
    QAction* Store;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QAction* mnuDelete;
    QMenu* mnuTools;
    QAction* mnuTextFile;
    QAction* mnuPrint;
    QMenu* mnuHelp;
    QAction* mnuShowHelp;
    QAction* mnuAbout;

    // Context menus of the display and of the list.
    QMenu* pumEdit;
    QAction* pumCopy;
    QAction* pumPaste;
    QAction* pumStore;
    QAction* pumClear;
    QMenu* pumlvStored;
    QAction* pumDelete;

    // The display's text, line breaks as CR LF.
    QString DisplayText() const;
    void SetDisplayText(const QString& text);

    void GenerateGuid();
    void ShowGuid(const QString& text);
    // Whether the display shows the current GUID (and not the design text,
    // nor nothing): only then are Copy and Store enabled and do anything.
    bool GuidShown() const;
    void UpdateCommandStates();
    QString ReadClipboardText() const;
    bool AcceptPastedGuid(QString& text) const;

    // The stored list and the store file.
    void LoadStoredList();
    void SaveStoredList();
    // Each Store, description change and Delete reaches the store file at
    // once. SaveChanges commits what the list holds unsaved; on failure it
    // says why, offers Retry, and leaves the entries marked as not saved.
    // true when everything is saved.
    bool SaveChanges();
    // The same without a word: the failure's text, empty when it succeeded.
    QString TrySaveChanges();
    // Closing with unsaved entries asks: Retry, Export the list, or Cancel.
    // true when closing may go on.
    bool ClosingMayGoOn();
    // Writes the whole list to a file the user chooses (comma-separated
    // values, as tallybox-cli import reads them); true when it was written.
    bool ExportList();
    void ShowUnsavedState();
    // Deletes the entry of a row from the store file and commits; on failure
    // says why and offers Retry. false when it is not deleted.
    bool DeleteFromStoreFile(int row);
    // The selected entry's row, or -1; selecting a row (-1 clears the selection).
    int SelectedRow() const;
    void SelectRow(int row);

    // For the store dialog.
    QString CurrentGuid() const override;
    std::optional<Entry> SelectedEntry() const override;
    std::vector<std::string> StoredIds() const override;
    tbstore::StoreSession* SettingsStore() override;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void actNewGuidExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actStoreExecute();
    void actDeleteExecute();
    void pumClearClick();
    void pumEditPopup();
    void cbxFormatChange();
    void mmoGuidChange();
    void lvStoredChange();
    void lvStoredSelectItem();
    void lvStoredDblClick();
    // Closing: writes the list, the window position and the format index and
    // closes the store file. Runs once; later calls do nothing.
    void FormClose();
    // A record of the store file could not be read: the store is let go
    // without writing anything back, Store is off, and the user is told why.
    // May be called from anywhere: it does its work once control is back in
    // the event loop.
    void StoreReadFailed(const QString& why) override;
    void mnuExitClick();
    void mnuTextFileClick();
    void mnuPrintClick();
    void mnuShowHelpClick();
    void tbbHelpClick();
    void mnuAboutClick();

    // Ends the program as a user would: closes the dialogs that are open, then
    // the main window, which runs the closing steps. For quit signals and the
    // end of the desktop session.
    void CloseOnRequest();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tbfile::FileLayer& FFiles;
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildClientArea();
    void AssignHints();
    // The store file is opened beside the building of the window, from its
    // first step; OpenStoreFile takes the outcome (the store, or why not).
    void StartOpeningStoreFile();
    void OpenStoreFile();
    // Two creation steps that need no fonts (recording the instance handle and
    // loading the help control) run while the fonts load; their failures are
    // shown at their places among the steps.
    void RunStepsAheadOfFonts();
    std::exception_ptr FHandleFailure;
    std::exception_ptr FHelpFailure;
    void DropStore(const QString& why);
    // Runs one step of the window's creation; a failure is shown on its own.
    // false when the step failed.
    bool CreationStep(const std::function<void()>& step);
    QAction* MenuItem(QMenu* menu, QAction* action, const char* name);
    int Scaled(int designPixels) const;
    QIcon ToolbarPicture(const char* name) const;

    std::future<std::unique_ptr<tbstore::StoreSession>> FOpening;
    // Why the last save failed; empty after one that succeeded.
    QString FSaveFailure;
    bool FActivated = false;
    // The settings as the store file held them at creation: closing writes
    // only what differs (a record missing there is written).
    QRect FStoredBounds;
    int32_t FStoredFormatIndex = INT32_MIN;
};
