#include "app/ExePaths.h"

QString ExePath;
QString ExeBaseName;
QString DataFilePath;
