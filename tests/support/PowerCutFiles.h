#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/file/FileLayer.h"

// A file layer for tests that keeps its files in memory and knows what a power
// cut would leave of them: writes to a file since its last flush, and names
// made, renamed or removed in a folder since that folder's last flush, are
// pending. At a chosen flush the power goes: the pending writes are dropped,
// or a random subset of them lands in a random order, and a random prefix of
// the pending folder changes; every later call of the session fails. Revive()
// then starts a new session on what the disk holds.
namespace tbtest {

class PowerCutFiles final : public tbfile::FileLayer {
public:
    using Bytes = std::vector<uint8_t>;

    // A file that is on disk already.
    void Put(const std::string& path, const Bytes& bytes);
    // The file's current content; false when there is none.
    bool Get(const std::string& path, Bytes* bytes) const;
    std::vector<std::string> Names(const std::string& folder) const;

    // Counts flushes from now; the cut comes at flush number cutAt (1-based,
    // 0: never). keepSome: a random subset of pending writes survives, else none.
    void Plan(int64_t cutAt, bool keepSome, unsigned seed);
    int64_t Flushes() const { return m_flushes; }
    bool Cut() const { return m_cut; }
    // Power is back: what survived is what the files hold now.
    void Revive();

    tbfile::OpenResult Open(const std::string& path, uint32_t access, uint32_t share, int32_t disposition,
                            unsigned createMode) override;
    // A file of the simulated disk, read as Open reads it; the stamp tells its size alone.
    tbfile::Result<std::unique_ptr<tbfile::File>> OpenTreeFile(const std::string& path, tbfile::FileStamp& stamp) override;
    tbfile::Result<std::unique_ptr<tbfile::File>> CreateTemp(const std::string& folder, const std::string& prefix,
                                                             std::string* path) override;
    int32_t CreateWhole(const std::string& path, unsigned createMode,
                        const std::function<int32_t(tbfile::File&)>& fill) override;
    int32_t Remove(const std::string& path) override;
    // Tests keep their files in one folder, which is there.
    int32_t MakeFolder(const std::string&, unsigned) override { return tbfile::kErrFileExists; }
    int32_t Rename(const std::string& from, const std::string& to) override;
    int32_t SyncFolder(const std::string& folder) override;
    tbfile::PathInfo Inspect(const std::string& path) override;
    tbfile::Result<std::string> Resolve(const std::string& path) override { return {path, 0}; }
    // The simulated disk holds no links.
    tbfile::Result<std::string> ReadLink(const std::string&) override { return {{}, tbfile::kErrInvalidParameter}; }
    tbfile::Result<std::vector<std::string>> List(const std::string& folder) override { return {Names(folder), 0}; }
    tbfile::DriveType DriveTypeOf(const std::string&) override { return tbfile::DriveType::Fixed; }
    std::string ProcessName(int) override { return {}; }
    bool ProcessStopped(int) override { return false; }

    struct Write {
        int64_t offset;
        Bytes bytes;
        bool truncate;  // bytes unused; offset is the new length
    };
    struct Inode {
        uint64_t id = 0;
        Bytes durable, current;
        std::vector<Write> pending;
    };
    // Every call of a file of an earlier session fails; true when this one may go on.
    bool Alive(int session) const { return session == m_session && !m_cut; }
    int Session() const { return m_session; }
    // Called by files at a flush; false when the power went instead.
    bool Flush();

private:
    struct Change {
        enum Kind { Link, Unlink, Rename } kind;
        std::string name, to;
        std::shared_ptr<Inode> inode;
    };
    void Apply(std::map<std::string, std::shared_ptr<Inode>>& names, const Change& c) const;
    void PowerCut();
    std::shared_ptr<Inode> NewInode();

    std::map<std::string, std::shared_ptr<Inode>> m_names;    // as the programs see them
    std::map<std::string, std::shared_ptr<Inode>> m_durable;  // as the disk holds them
    std::vector<Change> m_changes;                             // pending folder changes
    std::vector<std::weak_ptr<Inode>> m_inodes;
    uint64_t m_nextId = 1;
    int m_session = 0;
    int64_t m_flushes = 0;
    int64_t m_cutAt = 0;
    bool m_keepSome = false;
    bool m_cut = false;
    std::mt19937 m_rng;
};

}  // namespace tbtest
