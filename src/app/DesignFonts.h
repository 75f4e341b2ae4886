#pragma once
// The fonts the windows and the printed report are designed with. Debian has a
// Tahoma with Tahoma's metrics (fonts-wine, outside the fontconfig folders) and
// Liberation Mono with the metrics of Courier New (fonts-liberation); both are
// taken when present. Without them the nearest fonts stand in, and the windows
// measure their texts so that nothing is cut.
#include <QFont>

// Makes the design's fonts known to the application; runs once, later calls do nothing.
void LoadDesignFonts();

// "Tahoma" at a pixel size, the windows' font.
QFont DesignFont(int pixelSize);
// "Courier New" (the name as the design gives it) as a fixed-pitch font.
QFont DesignFixedFont(const QString& family = QStringLiteral("Courier New"));
