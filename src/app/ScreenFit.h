#pragma once
// Window bounds restored from the store file are limited to the available area
// of a screen before a window takes them, so that a size or position written on
// a larger screen (or a damaged record) can neither put a window out of reach
// nor ask for a huge window.
#include <QRect>

class QWidget;

// `left` and `top` place the window's frame, `width` and `height` size its client
// area, as the store file keeps them. The size is cut to the available area of
// the screen that holds the position (else the window's own screen), frame
// included; then the window is moved as little as needed to lie inside that
// area. The result is in the same terms: frame position, client size.
QRect FitToScreen(QWidget* window, int left, int top, int width, int height);
