/*
 * Turns raw objects of a help file into checked text and into lists of topics. DecodePage is the
 * gate every page passes before it is parsed, searched or shown. ReadSitemap pulls the Name and
 * Local parameters out of sitemap objects with regular expressions. SearchPages walks the file's
 * object paths, decodes each page, flattens it to plain text and keeps the pages that hold every
 * query word. Unescaped and PageTitle turn a few entity forms and the title element into display
 * text.
 */
#include "helpviewer/HelpPages.h"

#include "helpviewer/ChmFile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

std::optional<QString> DecodePage(const QByteArray& data)
{
    // When the character set a page declares is not one the decoder supports, UTF-8 is tried
    // instead.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    // The whole buffer goes through one decode call, so a single malformed byte anywhere rejects
    // the page.
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tab, newline, carriage return and form feed pass. Every other C0 control, the
        // replacement character and the C1 range 0x7F to 0x9F reject the page. For example, a
        // stray 0x01 byte in a Latin-1 page decodes to U+0001 and the page is refused.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') || u == 0xFFFD ||
            (u >= 0x7F && u < 0xA0))
            return std::nullopt;
    }
    return text;
}

namespace {

QString Unescaped(QString value)
{
    // &amp; is replaced last so that "&amp;lt;" ends as "&lt;" and not "<".
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

QString PageTitle(const QString& html, const QString& fallback)
{
    // Lazy and dot-matches-all, so only the first title is taken, even when it spans lines. The
    // expression is static, so it is compiled once.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // With no match, captured(1) is empty, so the fallback is used. simplified() collapses the
    // line breaks and runs of spaces inside the title.
    const QString found = Unescaped(title.match(html).captured(1).simplified());
    return found.isEmpty() ? fallback : found;
}

} // namespace

QList<HelpTopicLink> ReadSitemap(const QString& sitemap)
{
    // The body runs lazily to the first </object>. A param is matched only when it is
    // double-quoted and its name comes before its value.
    static const QRegularExpression object(
        QStringLiteral("<object[^>]*type\\s*=\\s*\"text/sitemap\"[^>]*>(.*?)</object>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression param(
        QStringLiteral("<param\\s+name\\s*=\\s*\"([^\"]*)\"\\s+value\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    QList<HelpTopicLink> links;
    for (auto objects = object.globalMatch(sitemap); objects.hasNext();) {
        HelpTopicLink link;
        const QString body = objects.next().captured(1);
        for (auto params = param.globalMatch(body); params.hasNext();) {
            const auto p = params.next();
            const QString name = p.captured(1).toLower();
            // The first Name and the first Local win; later duplicates in the same object are
            // ignored.
            if (name == QLatin1String("name") && link.name.isEmpty())
                link.name = Unescaped(p.captured(2));
            else if (name == QLatin1String("local") && link.topic.isEmpty())
                link.topic = Unescaped(p.captured(2)).replace(QLatin1Char('\\'), QLatin1Char('/'));
        }
        // An entry with a Name but no Local, or the reverse, is dropped.
        if (link.name.isEmpty() || link.topic.isEmpty())
            continue;
        // "main.htm" becomes "/main.htm", the form ChmFile paths take.
        if (!link.topic.startsWith(QLatin1Char('/')))
            link.topic.prepend(QLatin1Char('/'));
        links.append(link);
    }
    return links;
}

QList<HelpTopicLink> SearchPages(const ChmFile& file, const QString& query)
{
    // An empty or all-blank query yields no words and returns before any page is read.
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<HelpTopicLink> hits;
    if (words.isEmpty())
        return hits;
    for (const QString& path : file.objectPaths()) {
        if (!path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) &&
            !path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        const auto data = file.read(path);
        if (!data)
            continue;
        const auto html = DecodePage(*data);
        if (!html)
            continue;
        // Matching runs on plain text, so tags and attribute values never match. Words match as
        // substrings: "print" finds "printer".
        QTextDocument document;
        document.setHtml(*html);
        const QString text = document.toPlainText();
        bool all = true;
        for (const QString& word : words)
            all = all && text.contains(word, Qt::CaseInsensitive);
        if (all)
            hits.append({PageTitle(*html, path.mid(1)), path});
    }
    return hits;
}
