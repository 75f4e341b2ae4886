#pragma once
// The fonts the windows and the printed report are designed with. Debian has a
// Tahoma with Tahoma's metrics (fonts-wine, outside the fontconfig folders) and
// Liberation Mono with the metrics of Courier New (fonts-liberation); both are
// taken when present. Without them the nearest fonts stand in, and the windows
// measure their texts so that nothing is cut.
#include <QFont>

// Begins loading the system's font configuration and the design's fonts on a
// thread of their own, as early as the program can; later calls do nothing.
void StartLoadingDesignFonts();
// Makes the design's fonts known to the application, once that loading is
// over; runs once, later calls do nothing.
void LoadDesignFonts();

// "Tahoma" at a pixel size, the windows' font.
QFont DesignFont(int pixelSize);
// "Courier New" (the name as the design gives it) as a fixed-pitch font.
QFont DesignFixedFont(const QString& family = QStringLiteral("Courier New"));
