#pragma once
#include <cstdint>
#include <functional>

#include "platform/file/FileLayer.h"

// A file layer for tests that passes everything to another one and fails one
// chosen write, flush (of a file or a folder) or read, so that tests can check
// what a failure at any point leaves on disk and what a failed read reports.
namespace tbtest {

enum class FaultKind {
    DiskFull,    // the write fails with error 112 and writes nothing
    IoError,     // the write or flush fails with error 1117
    ShortWrite,  // the write stores only half of its bytes and reports that count
    ShortRead,   // the read gives only half of its bytes and no error, as a file that shrank
};

// Any counts writes and flushes; reads are counted only when asked for.
enum class FaultOp { Write, Flush, Any, Read };

class FaultyFiles final : public tbfile::FileLayer {
public:
    explicit FaultyFiles(tbfile::FileLayer& inner) : m_inner(inner) {}

    // Fails the nth (1-based) operation of kind op counted from now. lasting:
    // every later operation of kind op fails too (IoError, nothing written),
    // as when the disk goes away.
    void Arm(FaultOp op, int64_t nth, FaultKind kind, bool lasting = false);
    // Counts operations from now without failing any.
    void Count();
    void Disarm();
    // Every read that reaches byte offset or beyond of any file (or only of
    // the file opened by the path `only`) fails with kind (IoError or
    // ShortRead), as a bad sector would; -1: none.
    void BadFrom(int64_t offset, FaultKind kind = FaultKind::IoError, std::string only = {})
    {
        m_badFrom = offset;
        m_badKind = kind;
        m_badOnly = std::move(only);
    }
    bool BadPath(const std::string& path) const { return m_badOnly.empty() || path == m_badOnly; }
    bool BadRead(int64_t offset, int64_t count, FaultKind* kind) const
    {
        *kind = m_badKind;
        return m_badFrom >= 0 && offset + count > m_badFrom;
    }
    // Called with the error of every open (0 when it succeeded), after it:
    // tests act on what a program meets (let go of a file it waits for, say).
    void AfterOpen(std::function<void(int32_t error)> seen) { m_afterOpen = std::move(seen); }
    int64_t Counted() const { return m_seen; }
    bool Fired() const { return m_fired; }

    // true when this operation must fail, and how.
    bool Hit(FaultOp op, FaultKind* kind);

    tbfile::OpenResult Open(const std::string& path, uint32_t access, uint32_t share, int32_t disposition,
                            unsigned createMode) override;
    // Reads of a tree's files fail as BadFrom says, as reads of any other file do.
    tbfile::Result<std::unique_ptr<tbfile::File>> OpenTreeFile(const std::string& path, tbfile::FileStamp& stamp) override;
    tbfile::Result<std::unique_ptr<tbfile::File>> CreateTemp(const std::string& folder, const std::string& prefix,
                                                             std::string* path) override;
    int32_t CreateWhole(const std::string& path, unsigned createMode,
                        const std::function<int32_t(tbfile::File&)>& fill) override;
    int32_t Remove(const std::string& path) override { return m_inner.Remove(path); }
    // Counted as a write: a full disk can refuse a new folder too.
    int32_t MakeFolder(const std::string& path, unsigned mode) override;
    int32_t Rename(const std::string& from, const std::string& to) override { return m_inner.Rename(from, to); }
    int32_t SyncFolder(const std::string& folder) override;
    tbfile::PathInfo Inspect(const std::string& path) override { return m_inner.Inspect(path); }
    tbfile::Result<std::string> Resolve(const std::string& path) override { return m_inner.Resolve(path); }
    tbfile::Result<std::string> ReadLink(const std::string& path) override { return m_inner.ReadLink(path); }
    tbfile::Result<std::vector<std::string>> List(const std::string& folder) override { return m_inner.List(folder); }
    tbfile::DriveType DriveTypeOf(const std::string& path) override { return m_inner.DriveTypeOf(path); }
    std::string ProcessName(int pid) override { return m_inner.ProcessName(pid); }
    bool ProcessStopped(int pid) override { return m_inner.ProcessStopped(pid); }

private:
    tbfile::FileLayer& m_inner;
    bool m_counting = false;
    FaultOp m_op = FaultOp::Any;
    int64_t m_nth = 0;
    FaultKind m_kind = FaultKind::IoError;
    int64_t m_seen = 0;
    bool m_fired = false;
    bool m_lasting = false;
    std::function<void(int32_t)> m_afterOpen;
    int64_t m_badFrom = -1;
    FaultKind m_badKind = FaultKind::IoError;
    std::string m_badOnly;
};

}  // namespace tbtest
