#include "app/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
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

// The frame of a window that is on the screen; none when it is not (yet).
QMargins KnownFrame(const QWidget* window)
{
    if (!window || !window->isVisible() || !window->windowHandle())
        return QMargins();
    return window->windowHandle()->frameMargins();
}

// The frame `window` will most likely get: its own once known, else that of
// its owner or of another window on the screen (one window manager frames
// them alike).
QMargins ExpectedFrame(const QWidget* window)
{
    QMargins frame = KnownFrame(window);
    if (!frame.isNull())
        return frame;
    if (window->parentWidget())
        frame = KnownFrame(window->parentWidget()->window());
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (frame.isNull() && other != window)
            frame = KnownFrame(other);
    return frame;
}

// Moves the frame's corner to `corner`. A window not created yet takes a
// position as its frame's (the window manager is asked to keep the frame
// there). A created one not yet framed is told so explicitly, since until the
// window manager has framed it a plain move places its client area.
void MoveFrame(QWidget* window, const QPoint& corner)
{
    window->move(corner);
    if (window->testAttribute(Qt::WA_WState_Created) && window->windowHandle() &&
        !window->windowHandle()->isExposed())
        window->windowHandle()->setFramePosition(corner);
}

// Fits a window to its screen again once it is first exposed, when its frame
// is known; then removes itself.
class RefitOnFirstExpose : public QObject {
public:
    explicit RefitOnFirstExpose(QWidget* window) : QObject(window), FWindow(window)
    {
        setObjectName(QStringLiteral("RefitOnFirstExpose"));
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow && event->type() == QEvent::Show && FWindow->windowHandle())
            FWindow->windowHandle()->installEventFilter(this);
        else if (watched == FWindow->windowHandle() && event->type() == QEvent::Expose &&
                 FWindow->windowHandle()->isExposed()) {
            FWindow->removeEventFilter(this);
            FWindow->windowHandle()->removeEventFilter(this);
            Refit();
            deleteLater();
        }
        return false;
    }

private:
    void Refit()
    {
        if (FWindow->isMaximized() || FWindow->isFullScreen())
            return;
        const QRect bounds =
            FitToScreen(FWindow, FWindow->x(), FWindow->y(), FWindow->width(), FWindow->height(), KnownFrame(FWindow));
        if (bounds.size() != FWindow->size())
            FWindow->resize(bounds.size());
        if (bounds.topLeft() != FWindow->pos())
            FWindow->move(bounds.topLeft());
    }

    QPointer<QWidget> FWindow;
};

} // namespace

QRect FitToScreen(QWidget* window, int left, int top, int width, int height, const QMargins& frame)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(left, top, width, height);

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

void PlaceWindow(QWidget* window, int left, int top, int width, int height)
{
    const QRect bounds = FitToScreen(window, left, top, width, height, ExpectedFrame(window));
    // Sized first: sizing a created window makes it forget that its position is its frame's.
    window->resize(bounds.size());
    MoveFrame(window, bounds.topLeft());
    const bool exposed = window->windowHandle() && window->windowHandle()->isExposed();
    if (!exposed && !window->findChild<QObject*>(QStringLiteral("RefitOnFirstExpose"), Qt::FindDirectChildrenOnly))
        new RefitOnFirstExpose(window);
}
