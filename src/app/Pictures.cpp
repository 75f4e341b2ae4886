#include "app/Pictures.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace {
// The sizes come from the build step that renders the pictures; ascending.
constexpr int RenderedSizes[] = {TALLYBOX_PICTURE_SIZES};
} // namespace

QIcon RenderedPicture(const char* name, std::initializer_list<int> pixels)
{
    QIcon icon;
    int added[std::size(RenderedSizes)] = {};
    for (const int wanted : pixels) {
        const int* found = std::lower_bound(std::begin(RenderedSizes), std::end(RenderedSizes), wanted);
        const int size = found == std::end(RenderedSizes) ? RenderedSizes[std::size(RenderedSizes) - 1] : *found;
        int& done = added[std::find(std::begin(RenderedSizes), std::end(RenderedSizes), size) - RenderedSizes];
        if (done)
            continue;
        done = 1;
        icon.addFile(QStringLiteral(":/pictures/%1-%2.png").arg(QLatin1String(name)).arg(size), QSize(size, size));
    }
    return icon;
}
