#pragma once
// Window bounds restored from the store file are limited to the available area
// of a screen before a window takes them, so that a size or position written on
// a larger screen (or a damaged record) can neither put a window out of reach
// nor ask for a huge window.
//
// A position record keeps what x(), y(), width() and height() give: the frame's
// top-left corner and the client area's size. PlaceWindow puts a window back
// on exactly that, under any window manager (or none).
#include <QRect>

class QWidget;

// `left` and `top` place the window's frame, `width` and `height` size its client
// area, as the store file keeps them. The size is cut to the available area of
// the screen that holds the position (else the window's own screen), frame
// included; then the window is moved as little as needed to lie inside that
// area. The result is in the same terms: frame position, client size.
// `frame` is the frame the window has, or is expected to get.
QRect FitToScreen(QWidget* window, int left, int top, int width, int height, const QMargins& frame);

// Moves and sizes a top-level window to bounds kept in the store file, fitted to
// the screen. The frame a window manager gives is known only once the window is
// on the screen: until then the frame of a window already shown stands in for
// it, and once the window is first shown its bounds are fitted again with its
// real frame, so that the title bar and the edges stay on the screen.
void PlaceWindow(QWidget* window, int left, int top, int width, int height);
