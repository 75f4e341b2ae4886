#include "app/DesignFonts.h"

#include "platform/SystemFonts.h"

#include <QFile>
#include <QFontDatabase>

void LoadDesignFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    WaitForSystemFonts();
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(QLatin1String(file));
    }
    // Liberation Mono stands in for Courier New under either spelling. Its
    // files are added only where fontconfig does not know them already (each
    // one added costs a start up to some milliseconds).
    const QString mono = QStringLiteral("Liberation Mono");
    if (!QFontDatabase::hasFamily(mono)) {
        for (const char* file : {"/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf"}) {
            if (QFile::exists(QLatin1String(file)))
                QFontDatabase::addApplicationFont(QLatin1String(file));
        }
    }
    if (QFontDatabase::hasFamily(mono)) {
        for (const char* name : {"Courier New", "courier new"})
            QFont::insertSubstitution(QLatin1String(name), mono);
    }
}

QFont DesignFont(int pixelSize)
{
    LoadDesignFonts();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}

QFont DesignFixedFont(const QString& family)
{
    LoadDesignFonts();
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}
