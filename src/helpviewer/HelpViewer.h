#pragma once
// The help window: a browser over the pages of one compiled help file, with
// back, forward and home, a keyword index and a search over the pages.
// Everything it shows comes out of the help file; it
// runs nothing, and it opens outside addresses in the desktop's browser only
// when the user clicks such a link.
#include "helpviewer/ChmFile.h"

#include <QMainWindow>
#include <QTextBrowser>
#include <cstdint>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

// The text shown in place of a page that cannot be read or is not text.
QString DamagedPageText();

// URL scheme of pages inside the open help file: "chm:/main.htm".
inline constexpr char kHelpScheme[] = "chm";

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(const ChmFile& file, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const ChmFile& m_file;
};

class HelpViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the topic mapped to contextId in the help file, or its default
    // topic when the id is not mapped. Opens the file when it is not the one shown.
    void showContext(const QString& helpFile, std::uint32_t contextId);
    void showDefaultTopic(const QString& helpFile);

    HelpBrowser* browser() const { return m_browser; }
    const ChmFile& file() const { return m_file; }

private:
    QWidget* buildSidePanel();
    void fillIndex();
    void filterIndex(const QString& text);
    void runSearch();
    void openListItem(QListWidgetItem* item);
    bool openFile(const QString& helpFile);
    void showTopic(const QString& topic);
    void showMessage(const QString& message);
    void onAnchorClicked(const QUrl& url);
    void updateTitle();
    void bringForward();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ChmFile m_file;
    HelpBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_home;
    QString m_title;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QListWidget* m_indexList = nullptr;
    QLineEdit* m_searchText = nullptr;
    QListWidget* m_searchResults = nullptr;
};
