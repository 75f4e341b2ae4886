#pragma once
#include <QMainWindow>
#include <QString>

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
class QTreeWidget;
class TGuidDataFile;

// The main window: the toolbar with the format choice, the GUID display and its
// clipboard commands, and the list of stored GUIDs below.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The current GUID in plain form (dashed 8-4-4-4-12, or bare hex digits when the
    // source did not hold exactly 32); empty when there is none.
    QString FCurrentGuid;

    // The open store file; empty when it could not be opened, and after closing.
    std::unique_ptr<TGuidDataFile> FDataFile;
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
    QTreeWidget* lvStored;
    QStatusBar* StatusBar;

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
    void UpdateCommandStates();
    QString ReadClipboardText() const;
    bool AcceptPastedGuid(QString& text) const;

    // The stored list and the store file.
    void LoadStoredList();
    void SaveStoredList();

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
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildClientArea();
    void AssignHints();
    void CreateDataFolder(const QString& folder) const;
    QAction* MenuItem(QMenu* menu, QAction* action, const char* name);
    int Scaled(int designPixels) const;
    QIcon ToolbarPicture(const char* name) const;

    double FScale = 1.0;
    bool FActivated = false;
};
