#pragma once
// What the help window reads out of a help file besides showing it: page text
// that is checked to be text, the keyword index, and a search over the pages.
#include <QList>
#include <QString>
#include <optional>

class ChmFile;
class QByteArray;

// The page as text, decoded by its declared character set (UTF-8 when it
// declares none). Nothing when the bytes are not text: a character set error,
// or control characters that no page holds, as damaged compressed content gives.
std::optional<QString> DecodePage(const QByteArray& data);

struct HelpTopicLink {
    QString name;  // keyword or page title
    QString topic; // archive path, with any "#anchor"
};

// The entries of a sitemap file (a compiled project's .hhk or .hhc): each
// object's Name and Local, in file order; Local is made an archive path.
QList<HelpTopicLink> ReadSitemap(const QString& sitemap);

// Every page (.htm, .html) of the file whose text holds all the words of
// `query`, ignoring case, in archive order, with the page's title as its name.
QList<HelpTopicLink> SearchPages(const ChmFile& file, const QString& query);
