#pragma once
#include "platform/ProgramFile.h"

#include <QString>

// Module-wide paths of the main window, recorded once while it is created and
// read elsewhere (the licence dialog finds its text file through ExePath).
extern QString ExePath;      // folder of the program file, ending in '/'
extern QString ExeBaseName;  // program file name without folder and extension
extern QString DataFilePath; // full path of the store file

// A file the program ships (help file, licence text): beside the program, as in
// a build, else in share/tallybox/ of the installation the program sits in
// (/usr/lib/tallybox/ -> /usr/share/tallybox/). The path beside the program
// when neither exists.
QString ShippedFile(const QString& name);
