#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Where a length of `length` starts inside [start, start + span), as near `wanted`
// as it can; at `start` when it does not fit.
int Placed(qint64 wanted, int length, int start, int span)
{
    const qint64 last = qint64(start) + span - length;
    return int(std::clamp<qint64>(wanted, start, std::max<qint64>(start, last)));
}

} // namespace

QRect FitToScreen(QWidget* window, int left, int top, int width, int height)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(left, top, width, height);

    // The frame is known once the platform window exists.
    window->winId();
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();

    const QRect area = screen->availableGeometry();
    const int w = std::clamp(width, window->minimumWidth(), std::max(window->minimumWidth(), area.width() - frameWidth));
    const int h =
        std::clamp(height, window->minimumHeight(), std::max(window->minimumHeight(), area.height() - frameHeight));
    const int x = Placed(left, w + frameWidth, area.x(), area.width());
    const int y = Placed(top, h + frameHeight, area.y(), area.height());
    return QRect(x, y, w, h);
}
