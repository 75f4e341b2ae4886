#include "app/ExePaths.h"

#include <QFileInfo>

QString ExePath;
QString ExeBaseName;
QString DataFilePath;

QString ProgramFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
