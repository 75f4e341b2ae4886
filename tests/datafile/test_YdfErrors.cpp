// The error state, the exception and path splitting.
#include <gtest/gtest.h>

#include "YdfBytes.h"
#include "datafile/PathParts.h"
#include "platform/file/FileLayer.h"
#include "datafile/YdfException.h"

TEST(YdfErrors, SetErrorUsesTheMessageTableAndIgnoresOtherIndexes)
{
    CYdfException e;
    EXPECT_EQ(e.Code(), 6);
    e.SetError(5);
    EXPECT_EQ(e.Code(), 5);
    EXPECT_STREQ(e.Text(), "The drive is not ready");
    EXPECT_STREQ(ExceptionText, "The drive is not ready");
    e.SetError(6);
    EXPECT_EQ(e.Code(), 5);
    EXPECT_STREQ(ExceptionText, "The drive is not ready");
    e.SetError(4);
    EXPECT_STREQ(e.Text(), "The drive type does not support writting");

    // A system error 5 and library message 5 share the code, not the text.
    CYdfException s;
    char text[256];
    s.SetSystemError(SystemErrorText(5, text, sizeof text), 5);
    EXPECT_EQ(s.Code(), 5);
    EXPECT_STREQ(s.Text(), "Access is denied.");
    // Each exception keeps its own text after later failures.
    EXPECT_STREQ(e.Text(), "The drive type does not support writting");
    e.SetFileName(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(e.FileName()).size(), 127u);
}

TEST(YdfErrors, PathPartsSplitPosixPaths)
{
    TempFolder dir;
    WriteAll(dir.File("store.ydf"), {1});
    CPathParts file(tbfile::RealFiles(), dir.File("store.ydf").c_str());
    EXPECT_TRUE(file.exists);
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.drive, "");
    EXPECT_EQ(file.directory, dir.Path());
    EXPECT_EQ(file.driveDir, dir.Path());
    EXPECT_EQ(file.name, "store");
    EXPECT_EQ(file.extension, ".ydf");
    EXPECT_EQ(file.nameExt, "store.ydf");

    CPathParts folder(tbfile::RealFiles(), dir.Path().c_str());  // a folder gains its trailing separator
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_EQ(folder.fullPath, dir.Path() + "/");
    EXPECT_EQ(folder.length, int(dir.Path().size() + 1));

    CPathParts bare(tbfile::RealFiles(), "StoredGuids.ydf");  // no folder: compaction works in "."
    EXPECT_EQ(bare.driveDir, "");
    CPathParts root(tbfile::RealFiles(), "/StoredGuids.ydf");  // the root stays the root
    EXPECT_EQ(root.driveDir, "/");
    CPathParts missing(tbfile::RealFiles(), "/no/such/place/a.b.c");
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.name, "a.b");
    EXPECT_EQ(missing.extension, ".c");
    CPathParts none(tbfile::RealFiles(), nullptr);
    EXPECT_EQ(none.fullPath, "");
    EXPECT_FALSE(none.exists);
}
