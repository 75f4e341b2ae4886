// The instance handle in the per-user settings.
#include "platform/file/FileLayer.h"
#include "MessageBoxAnswer.h"
#include "app/InstanceHandle.h"
#include "app/formMain.h"
#include "platform/SingleInstance.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class InstanceHandle : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is set once for the suite, so every settings file the tests and the program
    // write lands in a temporary folder.
    static void SetUpTestSuite()
    {
        Config = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", Config->path().toLocal8Bit());
    }
    static void TearDownTestSuite() { delete Config; }

    void SetUp() override
    {
        // Both are removed because a test leaves a plain file where the folder belongs.
        QDir(Folder()).removeRecursively();
        QFile::remove(Folder());
    }

    static QString Folder() { return Config->path() + "/Brindlecot"; }
    static QString File() { return Folder() + "/Tallybox.conf"; }

    // Writes the bytes as they are, with no QSettings formatting, so that damaged or hand-written
    // files can be read back.
    static void WriteRaw(const QByteArray& bytes)
    {
        QDir().mkpath(Folder());
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static inline QTemporaryDir* Config = nullptr;
};

TEST_F(InstanceHandle, WrittenValueReadsBackFromAPrivateFile)
{
    EXPECT_EQ(ReadInstanceHandle(), 0); // nothing written yet
    WriteInstanceHandle(123456789);
    EXPECT_EQ(ReadInstanceHandle(), 123456789);
    // Each write replaces the value, rather than keeping the first one.
    WriteInstanceHandle(42); // every start writes it again
    EXPECT_EQ(ReadInstanceHandle(), 42);
    // The file must not be readable or writable by group or others.
    EXPECT_EQ(QFile::permissions(File()) & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther |
                                            QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(InstanceHandle, GarbageReadsAsZero)
{
    // A value that is not a number, one too large for an int, a broken section header with stray
    // bytes, zero bytes, and an empty file: each reads as 0.
    const QByteArray contents[] = {
        "InstanceHandle=abc\n",
        "InstanceHandle=99999999999999\n",
        "[General\n\x01\x02\xff\xfe=InstanceHandle\n",
        QByteArray(4096, '\0'),
        "",
    };
    for (const QByteArray& c : contents) {
        WriteRaw(c);
        EXPECT_EQ(ReadInstanceHandle(), 0) << c.toStdString();
    }
}

// The file is QSettings' own: each reads what the other wrote, the
// [General] section's keys only.
TEST_F(InstanceHandle, TheFileIsReadAsQSettingsReadsIt)
{
    WriteInstanceHandle(31337);
    EXPECT_EQ(QSettings(File(), QSettings::IniFormat).value("InstanceHandle").toInt(), 31337);
    {
        QSettings settings(File(), QSettings::IniFormat);
        settings.setValue("Window/InstanceHandle", 5);
        settings.setValue("InstanceHandle", 4711);
    }
    EXPECT_EQ(ReadInstanceHandle(), 4711);

    // Blanks around "=" and CRLF line ends are accepted, keys of other sections are not read, and
    // key names are case-sensitive.
    const struct {
        QByteArray contents;
        int handle;
    } cases[] = {
        {"[General]\r\nInstanceHandle = 77\r\n", 77},
        {"InstanceHandle=12\n[Window]\nInstanceHandle=5\n", 12},
        {"[Window]\nInstanceHandle=5\n", 0},
        {"[General]\ninstancehandle=5\n", 0},
    };
    for (const auto& c : cases) {
        WriteRaw(c.contents);
        EXPECT_EQ(ReadInstanceHandle(), c.handle) << c.contents.toStdString();
        EXPECT_EQ(QSettings(File(), QSettings::IniFormat).value("InstanceHandle").toInt(), c.handle)
            << c.contents.toStdString();
    }
}

TEST_F(InstanceHandle, UnwritableSettingsAreReported)
{
    // With a file in the folder's place the folder can't be made, so the write throws.
    QFile blocker(Folder()); // a file where the settings folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(WriteInstanceHandle(7), std::runtime_error);
    EXPECT_EQ(ReadInstanceHandle(), 0);

    // The window reports it and goes on with the rest of its creation: the
    // store file, the settings it holds and the hints do not need the handle.
    std::unique_ptr<TfrmMain> w;
    // AnswerMessageBox answers the error box, so that making the window does not wait on it.
    auto box = AnswerMessageBox([&w] { w = std::make_unique<TfrmMain>(tbfile::RealFiles()); });
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(box->text.contains("could not be written")) << box->text.toStdString();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->FDataFile);
    EXPECT_EQ(w->cbxFormat->currentIndex(), 0);
    EXPECT_EQ(w->cbxFormat->toolTip(), "Guid format");
}

TEST_F(InstanceHandle, MainWindowRecordsItsHandle)
{
    TfrmMain w(tbfile::RealFiles());
    // The value read back is the window's own handle, written while it was created.
    EXPECT_EQ(ReadInstanceHandle(), WindowHandle(&w));
}

} // namespace
