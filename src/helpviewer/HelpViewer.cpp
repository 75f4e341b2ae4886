#include "helpviewer/HelpViewer.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QStringDecoder>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>

namespace {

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

bool IsOutsideAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

QString MessagePage(const QString& message)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2><p>%2</p></body></html>")
        .arg(QObject::tr("Help is not available").toHtmlEscaped(), message.toHtmlEscaped());
}

} // namespace

HelpBrowser::HelpBrowser(const ChmFile& file, QWidget* parent) : QTextBrowser(parent), m_file(file)
{
    // Links are followed by the viewer itself, never by the browser's defaults.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Every resource comes out of the help file; nothing is read from disk or network.
QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() != QLatin1String(kHelpScheme))
        return {};
    const auto data = m_file.read(name.path());
    if (!data) {
        if (type == QTextDocument::HtmlResource)
            return MessagePage(tr("This page could not be read from the help file. The file may be damaged."));
        return {};
    }
    switch (type) {
    case QTextDocument::HtmlResource: {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(*data);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        return QString(decoder.decode(*data));
    }
    case QTextDocument::StyleSheetResource:
        return QString::fromUtf8(*data);
    case QTextDocument::ImageResource:
        return QImage::fromData(*data);
    default:
        return {};
    }
}

HelpViewer::HelpViewer(QWidget* parent) : QMainWindow(parent), m_browser(new HelpBrowser(m_file, this))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpViewer"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    setCentralWidget(m_browser);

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
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, [this] {
        if (m_file.isOpen())
            showTopic(m_file.defaultTopic());
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::onAnchorClicked);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::updateTitle);

    resize(760, 560);
}

bool HelpViewer::openFile(const QString& helpFile)
{
    if (m_file.isOpen() && m_file.path() == helpFile)
        return true;
    m_browser->clearHistory();
    m_browser->setSource(QUrl());
    if (!m_file.open(helpFile)) {
        m_title.clear();
        showMessage(tr("The help file \"%1\" could not be opened. It is missing, damaged or "
                       "not a compiled help file.")
                        .arg(helpFile));
        return false;
    }
    m_title = m_file.title();
    return true;
}

void HelpViewer::showContext(const QString& helpFile, std::uint32_t contextId)
{
    if (openFile(helpFile)) {
        QString topic = m_file.topicForContext(contextId);
        if (topic.isEmpty())
            topic = m_file.defaultTopic();
        showTopic(topic);
    }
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
    if (topic.isEmpty() || !m_file.read(topic.section(QLatin1Char('#'), 0, 0))) {
        showMessage(tr("The help file \"%1\" has no page that can be shown. It may be damaged.")
                        .arg(m_file.path()));
        return;
    }
    const QUrl url = TopicUrl(topic);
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
    m_browser->setSource(QUrl());
    m_browser->setHtml(MessagePage(message));
    setWindowTitle(tr("Help"));
}

void HelpViewer::onAnchorClicked(const QUrl& link)
{
    if (IsOutsideAddress(link)) {
        QDesktopServices::openUrl(link);
        return;
    }
    const QUrl target = m_browser->source().resolved(link);
    if (target.scheme() != QLatin1String(kHelpScheme))
        return; // file:, javascript: and anything else is not followed
    if (target.path() == m_browser->source().path() && target.hasFragment()) {
        m_browser->scrollToAnchor(target.fragment());
        return;
    }
    if (m_file.contains(target.path()))
        m_browser->setSource(target, QTextDocument::HtmlResource);
}

void HelpViewer::updateTitle()
{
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
