#pragma once
// The help file the build puts beside the programs.
#include <QString>

inline const QString kBin = QStringLiteral(TALLYBOX_BIN_DIR);
inline const QString kHelpFile = kBin + QStringLiteral("/Tallybox.chm");
