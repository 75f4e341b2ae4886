// The window's one wording of a failure: a failure of the store file names
// the file and gives the reason, a refusal of the store's rules is its own
// sentence, and anything else says its own words.
#include "app/ExceptionDisplay.h"
#include "platform/HtmlHelp.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

QString TextOf(const std::function<void()>& fail, const QString& storePath = QString())
{
    try {
        fail();
    } catch (...) {
        return CurrentExceptionText(storePath);
    }
    return QStringLiteral("nothing thrown");
}

} // namespace

TEST(ExceptionDisplay, WordsEachKindOfFailure)
{
    using tbstore::StoreError;
    using tbstore::StoreErrorKind;
    using tbstore::StoreWork;
    const struct {
        std::function<void()> fail;
        QString storePath;
        QString says;
    } cases[] = {
        {[] { throw StoreError(StoreErrorKind::Failed, StoreWork::Writing, "/s.ydf", "The disk is full", 112); }, {},
         QStringLiteral("/s.ydf\n\nThe disk is full")},
        {[] { throw StoreError(StoreErrorKind::InUse, StoreWork::Opening, "/s.ydf", "In use. It is held by x.", 32); },
         {}, QStringLiteral("/s.ydf\n\nIn use. It is held by x.")},
        {[] { throw StoreError(StoreErrorKind::NotAStore, StoreWork::Opening, "/caf\xC3\xA9.ydf", ""); }, {},
         QStringLiteral("/caf\u00e9.ydf\n\nUnknown File Error")},
        {[] { throw StoreError(StoreErrorKind::Failed, StoreWork::Writing, "", "The disk is full"); }, {},
         QStringLiteral("The disk is full")},
        {[] { throw tbstore::StoreRefused("/s.ydf", "there is no store file /s.ydf"); }, QStringLiteral("/other"),
         QStringLiteral("there is no store file /s.ydf")},
        {[] { throw tbstore::StoreReadFailure("/s.ydf", "reading the store file /s.ydf failed"); }, {},
         QStringLiteral("reading the store file /s.ydf failed")},
        {[] { throw std::runtime_error("out of order"); }, {}, QStringLiteral("out of order")},
        // During work on the store file an unforeseen failure names the file.
        {[] { throw std::runtime_error("out of order"); }, QStringLiteral("/s.ydf"),
         QStringLiteral("/s.ydf\n\nout of order")},
        {[] { throw HtmlError(7); }, {}, QStringLiteral("Help error 7")},
        {[] { throw 42; }, {}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(c.fail, c.storePath), c.says);
}
