/*
 * HelpViewer owns the ChmFile and hands a reference to its HelpBrowser, which loads every page,
 * style sheet and image from that file through loadResource under the chm scheme. The public calls
 * go through openFile, which reopens only for a different path, clears history and refills the
 * keyword index. showTopic then checks that a page decodes before navigating to it. The browser's
 * own link following is off, so clicks come back through onAnchorClicked. List items carry their
 * topic in Qt::UserRole for openListItem, and the window title is rebuilt on each source change.
 */
#include "helpviewer/HelpViewer.h"

#include "helpviewer/HelpPages.h"

#include <QAction>
#include <algorithm>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>

namespace {

// "/main.htm#intro" becomes chm:/main.htm with fragment "intro"; a topic without '#' gets a path
// only.
QUrl TopicUrl(const QString& topic)
{
    QUrl url;
    url.setScheme(QLatin1String(kHelpScheme));
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    url.setPath(hash < 0 ? topic : topic.left(hash));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

// Only these four schemes, compared ignoring case, are handed to the desktop.
bool IsOutsideAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

QString MessagePage(const QString& message)
{
    // %1 is used twice, so the heading repeats the title. Both strings are escaped, so a file name
    // holding '<' shows as text.
    return QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2><p>%2</p></body></html>")
        .arg(QObject::tr("Help is not available").toHtmlEscaped(), message.toHtmlEscaped());
}

// A control with its object name (for tests) and its accessible name.
template <typename T>
T* Named(QWidget* parent, const char* objectName, const QString& accessibleName)
{
    // The control is created with a parent, and that parent owns it.
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

} // namespace

QString DamagedPageText()
{
    return QObject::tr("This page could not be read from the help file. The file may be damaged.");
}

HelpBrowser::HelpBrowser(const ChmFile& file, QWidget* parent) : QTextBrowser(parent), m_file(file)
{
    // Links are followed by the viewer itself, never by the browser's defaults.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Every resource comes out of the help file; nothing is read from disk or network.
QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Any other scheme, such as http or file, loads nothing, so a page cannot pull in outside
    // images or styles.
    if (name.scheme() != QLatin1String(kHelpScheme))
        return {};
    const auto data = m_file.read(name.path());
    // A page that does not decode as text comes from damaged content.
    const auto page = data && type == QTextDocument::HtmlResource ? DecodePage(*data) : std::nullopt;
    // A missing or damaged page is replaced by the message page so the browser shows text rather
    // than a blank. A missing image or style sheet just loads nothing.
    if (!data || (type == QTextDocument::HtmlResource && !page)) {
        if (type == QTextDocument::HtmlResource)
            return MessagePage(DamagedPageText());
        return {};
    }
    switch (type) {
    case QTextDocument::HtmlResource:
        return *page;
    case QTextDocument::StyleSheetResource:
        // Style sheets are read as UTF-8 whatever the page declares.
        return QString::fromUtf8(*data);
    case QTextDocument::ImageResource:
        // Bytes that are not a known image format give a null image.
        return QImage::fromData(*data);
    default:
        return {};
    }
}

// m_file is declared before m_browser, so it is constructed before the browser takes a reference
// to it. Swapping the member order would hand the browser an unconstructed object.
HelpViewer::HelpViewer(QWidget* parent) : QMainWindow(parent), m_browser(new HelpBrowser(m_file, this))
{
    // With a parent widget, this keeps the viewer its own top-level window instead of being drawn
    // inside the parent.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpViewer"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // The pages set their own colours, light in any desktop theme; the space
    // around them matches.
    QPalette page = m_browser->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    m_browser->setPalette(page);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(buildSidePanel());
    splitter->addWidget(m_browser);
    // The browser takes all extra width; the side panel starts at 200 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});
    setCentralWidget(splitter);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the window from whichever child widget has the focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setObjectName(QStringLiteral("HelpNavigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    m_back->setObjectName(QStringLiteral("actBack"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    m_forward->setObjectName(QStringLiteral("actForward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Home"));
    m_home->setObjectName(QStringLiteral("actHome"));
    // They stay disabled until the browser reports history through backwardAvailable and
    // forwardAvailable.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    // Home does nothing while no file is open.
    connect(m_home, &QAction::triggered, this, [this] {
        if (m_file.isOpen())
            showTopic(m_file.defaultTopic());
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::onAnchorClicked);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::updateTitle);

    resize(960, 600);
}

QWidget* HelpViewer::buildSidePanel()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("HelpTabs"));

    auto* indexPage = new QWidget(m_tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    m_indexFilter = Named<QLineEdit>(indexPage, "HelpIndexFilter", tr("Keyword"));
    m_indexFilter->setPlaceholderText(tr("Type a keyword"));
    m_indexList = Named<QListWidget>(indexPage, "HelpIndexList", tr("Index"));
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_indexList);
    m_tabs->addTab(indexPage, tr("&Index"));

    auto* searchPage = new QWidget(m_tabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    m_searchText = Named<QLineEdit>(searchPage, "HelpSearchText", tr("Words to find"));
    m_searchText->setPlaceholderText(tr("Words to find"));
    auto* searchButton = new QPushButton(tr("&Search"), searchPage);
    searchButton->setObjectName(QStringLiteral("HelpSearchButton"));
    m_searchResults = Named<QListWidget>(searchPage, "HelpSearchResults", tr("Pages found"));
    searchLayout->addWidget(m_searchText);
    searchLayout->addWidget(searchButton);
    searchLayout->addWidget(m_searchResults);
    m_tabs->addTab(searchPage, tr("Sea&rch"));

    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpViewer::filterIndex);
    // Return opens the first visible keyword in list order. Because the list is sorted, for "pri"
    // that is the first keyword starting with "pri" in alphabetical order.
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < m_indexList->count(); ++i) {
            if (!m_indexList->item(i)->isHidden()) {
                openListItem(m_indexList->item(i));
                return;
            }
        }
    });
    connect(m_searchText, &QLineEdit::returnPressed, this, &HelpViewer::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &HelpViewer::runSearch);
    for (QListWidget* list : {m_indexList, m_searchResults})
        connect(list, &QListWidget::itemActivated, this, &HelpViewer::openListItem);
    // Alt+I and Alt+R put the focus in the tab's field, ready for typing.
    m_tabs->tabBar()->installEventFilter(this);
    return m_tabs;
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tabs && watched == m_tabs->tabBar() && event->type() == QEvent::Shortcut) {
        // The tab bar picks the tab first; then its field takes the focus.
        const bool handled = static_cast<QObject*>(m_tabs->tabBar())->event(event);
        QLineEdit* field = m_tabs->currentIndex() == 0 ? m_indexFilter : m_searchText;
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
        return handled;
    }
    return QMainWindow::eventFilter(watched, event);
}

void HelpViewer::fillIndex()
{
    m_indexList->clear();
    m_searchResults->clear();
    // With no index file, or one that does not decode, both lists stay empty.
    const QString index = m_file.indexFile();
    const auto data = index.isEmpty() ? std::nullopt : m_file.read(index);
    const auto text = data ? DecodePage(*data) : std::nullopt;
    if (!text)
        return;
    QList<HelpTopicLink> links = ReadSitemap(*text);
    // stable_sort keeps sitemap order among keywords that are equal ignoring case, such as two
    // "Print" entries pointing to different pages.
    std::stable_sort(links.begin(), links.end(), [](const HelpTopicLink& a, const HelpTopicLink& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const HelpTopicLink& link : links) {
        auto* item = new QListWidgetItem(link.name, m_indexList);
        item->setData(Qt::UserRole, link.topic);
    }
    // The filter text already typed is applied again to the new list.
    filterIndex(m_indexFilter->text());
}

void HelpViewer::filterIndex(const QString& text)
{
    for (int i = 0; i < m_indexList->count(); ++i) {
        QListWidgetItem* item = m_indexList->item(i);
        // A prefix match on the trimmed text. An empty filter shows every item, since every name
        // starts with the empty string.
        item->setHidden(!item->text().startsWith(text.trimmed(), Qt::CaseInsensitive));
    }
}

void HelpViewer::runSearch()
{
    m_searchResults->clear();
    if (!m_file.isOpen())
        return;
    const QList<HelpTopicLink> hits = SearchPages(m_file, m_searchText->text());
    for (const HelpTopicLink& hit : hits) {
        auto* item = new QListWidgetItem(hit.name, m_searchResults);
        item->setData(Qt::UserRole, hit.topic);
    }
    // The "no page" item carries no topic, so openListItem ignores it. A blank query adds no
    // message.
    if (hits.isEmpty() && !m_searchText->text().trimmed().isEmpty())
        new QListWidgetItem(tr("No page holds these words."), m_searchResults);
}

void HelpViewer::openListItem(QListWidgetItem* item)
{
    // Items without UserRole data, such as the "no page" line, give an empty topic.
    const QString topic = item ? item->data(Qt::UserRole).toString() : QString();
    if (!topic.isEmpty() && m_file.isOpen())
        showTopic(topic);
}

bool HelpViewer::openFile(const QString& helpFile)
{
    // For the file already open, history, the index and the current page are kept.
    if (m_file.isOpen() && m_file.path() == helpFile)
        return true;
    // History is cleared first so Back cannot lead to a path of the previous file that would now
    // resolve in the new one.
    m_browser->clearHistory();
    m_browser->setSource(QUrl());
    // ChmFile::open closes the previous file first, so after a failure no file is open and
    // everything shown from it is cleared.
    if (!m_file.open(helpFile)) {
        m_title.clear();
        m_indexList->clear();
        m_searchResults->clear();
        showMessage(tr("The help file \"%1\" could not be opened. It is missing, damaged or "
                       "not a compiled help file.")
                        .arg(helpFile));
        return false;
    }
    // The file's title is read once here; updateTitle combines it with each page's title.
    m_title = m_file.title();
    fillIndex();
    return true;
}

void HelpViewer::showContext(const QString& helpFile, std::uint32_t contextId)
{
    if (openFile(helpFile)) {
        QString topic = m_file.topicForContext(contextId);
        // When the id is not mapped, the default topic is used. If that is empty too, showTopic
        // shows its message.
        if (topic.isEmpty())
            topic = m_file.defaultTopic();
        showTopic(topic);
    }
    // The window is brought forward even after a failure so that the message is seen.
    bringForward();
}

void HelpViewer::showDefaultTopic(const QString& helpFile)
{
    if (openFile(helpFile))
        showTopic(m_file.defaultTopic());
    bringForward();
}

void HelpViewer::showTopic(const QString& topic)
{
    // The page is read and checked without its anchor before any navigation, so an unreadable
    // topic gives a message instead of a broken page.
    const auto data = topic.isEmpty() ? std::nullopt : m_file.read(topic.section(QLatin1Char('#'), 0, 0));
    if (!data || !DecodePage(*data)) {
        showMessage(tr("The help file \"%1\" has no page that can be shown. It may be damaged.")
                        .arg(m_file.path()));
        return;
    }
    const QUrl url = TopicUrl(topic);
    // Setting the source to the same URL would not load the page again, so reload() makes
    // loadResource read it from the file now open.
    if (m_browser->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment)) {
        m_browser->reload(); // the same page name may come from another help file
        if (url.hasFragment())
            m_browser->scrollToAnchor(url.fragment());
    } else {
        m_browser->setSource(url, QTextDocument::HtmlResource);
    }
}

void HelpViewer::showMessage(const QString& message)
{
    // With the source cleared, the next showTopic compares against an empty URL and loads its page
    // instead of reloading.
    m_browser->setSource(QUrl());
    m_browser->setHtml(MessagePage(message));
    setWindowTitle(tr("Help"));
}

void HelpViewer::onAnchorClicked(const QUrl& link)
{
    if (IsOutsideAddress(link)) {
        // Outside addresses are passed to the desktop; loadResource never fetches them.
        QDesktopServices::openUrl(link);
        return;
    }
    // A relative link such as "other.htm" on chm:/dir/page.htm resolves to chm:/dir/other.htm.
    const QUrl target = m_browser->source().resolved(link);
    if (target.scheme() != QLatin1String(kHelpScheme))
        return; // file:, javascript: and anything else is not followed
    if (target.path() == m_browser->source().path() && target.hasFragment()) {
        // A link to an anchor on the same page scrolls in place without loading the page again.
        m_browser->scrollToAnchor(target.fragment());
        return;
    }
    // A link to an object the file lacks is ignored, and the current page stays.
    if (m_file.contains(target.path()))
        m_browser->setSource(target, QTextDocument::HtmlResource);
}

void HelpViewer::updateTitle()
{
    // File title "Guide" with page "Printing" gives "Guide - Printing". An empty page title, or
    // one equal to "Guide", gives "Guide". With no file title, the page title or "Help" is used.
    const QString page = m_browser->documentTitle();
    if (m_title.isEmpty())
        setWindowTitle(page.isEmpty() ? tr("Help") : page);
    else
        setWindowTitle(page.isEmpty() || page == m_title ? m_title : m_title + QStringLiteral(" - ") + page);
}

void HelpViewer::bringForward()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
