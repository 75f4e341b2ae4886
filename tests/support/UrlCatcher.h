#pragma once
// Takes the addresses that the program hands to the desktop, for the schemes
// given, while it lives: nothing is opened.
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes = {QStringLiteral("https")});
    ~UrlCatcher() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList FSchemes;
};
