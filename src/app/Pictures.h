#pragma once
// The window's icon and its toolbar pictures. They are drawn as SVG (resources/)
// and rendered to bare pixels at a few sizes when the program is built, so that
// showing them at start-up needs no SVG renderer and no image decoder.
#include <QIcon>

#include <initializer_list>

// The picture of resources/<name>.svg for the sizes in pixels asked for: for
// each, the smallest rendering at least that large (else the largest). Only
// those renderings are read; others sizes are scaled from them.
QIcon RenderedPicture(const char* name, std::initializer_list<int> pixels);
