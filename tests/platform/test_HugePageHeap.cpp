// Large blocks come from the heap, in the part marked for huge pages.
#include "platform/HugePageHeap.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The flags ("hg": marked for huge pages) and the name of the mapping that
// holds `address`, from /proc/self/smaps.
struct Mapping {
    QString name;
    QStringList flags;
    qint64 residentKb = 0;
    qint64 hugeKb = 0;
};

Mapping MappingOf(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
    bool inside = false;
    Mapping found;
    for (const QByteArray& raw : smaps.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const QRegularExpressionMatch m = range.match(line);
        if (m.hasMatch()) {
            inside = at >= m.captured(1).toULongLong(nullptr, 16) && at < m.captured(2).toULongLong(nullptr, 16);
            if (inside)
                found.name = m.captured(3);
        } else if (inside && line.startsWith(QLatin1String("Rss:"))) {
            found.residentKb = line.mid(4).trimmed().split(QLatin1Char(' ')).value(0).toLongLong();
        } else if (inside && line.startsWith(QLatin1String("AnonHugePages:"))) {
            found.hugeKb = line.mid(14).trimmed().split(QLatin1Char(' ')).value(0).toLongLong();
        } else if (inside && line.startsWith(QLatin1String("VmFlags:"))) {
            found.flags = line.mid(8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return found;
        }
    }
    return found;
}

// Whether the kernel gives huge pages on request, and how often it could not.
bool HugePagesOnRequest()
{
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return mode.open(QIODevice::ReadOnly) && !mode.readAll().contains("[never]");
}

qint64 HugePageFallbacks()
{
    QFile stats(QStringLiteral("/proc/vmstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : stats.readAll().split('\n'))
        if (line.startsWith("thp_fault_fallback "))
            return line.mid(19).toLongLong();
    return -1;
}

} // namespace

TEST(HugePageHeap, LargeBlocksLieInHugePagesOfTheHeap)
{
    UseHugePagesForLargeBlocks();
    UseHugePagesForLargeBlocks(); // a second call changes nothing
    // A window's pixel buffer at 96 and at 192 dpi.
    for (const std::size_t bytes : {std::size_t(597 * 560 * 4), std::size_t(1194 * 1120 * 4)}) {
        void* const block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        // Its middle: the block may begin in the last small page before the huge ones.
        const char* const middle = static_cast<const char*>(block) + bytes / 2;
        const Mapping mapping = MappingOf(middle);
        EXPECT_EQ(mapping.name, QStringLiteral("[heap]")) << bytes;
        EXPECT_TRUE(mapping.flags.contains(QStringLiteral("hg"))) << bytes << " " << mapping.flags.join(' ').toStdString();
        // Written, the block is in huge pages, and that part of the heap holds
        // at most a few small ones (a page touched in a huge page's range before
        // it was marked makes the whole range small pages), unless the kernel
        // gives none or had none free at the moment.
        const qint64 before = HugePageFallbacks();
        std::memset(block, 1, bytes);
        if (HugePagesOnRequest() && before >= 0 && HugePageFallbacks() == before) {
            const Mapping written = MappingOf(middle);
            EXPECT_GT(written.hugeKb, 0) << bytes;
            EXPECT_LE(written.residentKb - written.hugeKb, 64) << bytes;
        }
        std::free(block);
    }
}
