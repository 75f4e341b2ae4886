#pragma once
// Dialog layouts are designed for a screen of 120 pixels per inch; these scale
// a design length to the screen the widget is on.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

inline int ScaledToScreen(const QWidget* widget, int designPixels)
{
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 120.0;
    return qRound(designPixels * dpi / 120.0);
}

// Places a top-level widget in the middle of its screen, as its design asks.
inline void CentreOnScreen(QWidget* widget)
{
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = widget->frameGeometry().size();
    widget->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}
