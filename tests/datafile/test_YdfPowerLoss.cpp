// Power cuts at every flush of scripted sessions, on a file layer that keeps
// unflushed writes pending: after each cut the file opens, passes its checks
// and holds the state of the last close or of the interrupted one.
#include <gtest/gtest.h>

#include <map>

#include "PowerCutFiles.h"
#include "YdfBytes.h"
#include "datafile/Ydf.h"

namespace {

using Model = std::map<std::string, std::vector<uint8_t>>;
using Bytes = std::vector<uint8_t>;

const std::string kFolder = "/power";
const std::string kPath = kFolder + "/cut.ydf";

struct Step {
    CYdf& f;
    Model& m;
    void Write(int key, int version, int length)
    {
        Bytes v = PatternValue(key, version, length);
        f.WriteData(NumberedKey5(key).c_str(), v.data(), length);
        m[NumberedKey5(key)] = v;
    }
    void Delete(int key)
    {
        f.DeleteData(NumberedKey5(key).c_str());
        m.erase(NumberedKey5(key));
    }
};

using StepScript = void (*)(Step&);

Model Read(tbtest::PowerCutFiles& files, int32_t access)
{
    ydf::OpenOptions options;
    options.notice = [](const std::string&) {};
    CYdf f(files, kPath.c_str(), 3, OPEN_EXISTING, access, options);
    Model m;
    char key[8];
    f.KeyCursor = 0;
    while (f.GetNextKey(key, 8)) {
        Bytes v(512);
        v.resize(size_t(f.ReadData(key, v.data(), 512)));
        m[key] = v;
    }
    f.Close();
    return m;
}

// Runs script on a file in the state start (files by name); model receives
// what the script makes of before.
void RunSession(tbtest::PowerCutFiles& files, StepScript script, Model& model)
{
    ydf::OpenOptions options;
    options.notice = [](const std::string&) {};
    try {
        CYdf f(files, kPath.c_str(), 3, OPEN_ALWAYS, kRW, options);
        Step s{f, model};
        script(s);
        f.Close();
    } catch (const CYdfException&) {
        // the power went
    }
}

using Disk = std::map<std::string, Bytes>;

void Load(tbtest::PowerCutFiles& files, const Disk& disk)
{
    for (const auto& [name, bytes] : disk)
        files.Put(kFolder + "/" + name, bytes);
}

Disk Save(const tbtest::PowerCutFiles& files)
{
    Disk disk;
    for (const auto& name : files.Names(kFolder)) {
        Bytes b;
        files.Get(kFolder + "/" + name, &b);
        disk[name] = b;
    }
    return disk;
}

int g_cuts = 0;

// Cuts the power at every flush of the script, dropping what is pending or
// keeping random parts of it; the file must hold before or after.
void Sweep(const Disk& start, const Model& before, StepScript script, bool replayOnly = false)
{
    Model after = before;
    int64_t flushes = 0;
    {
        tbtest::PowerCutFiles files;
        Load(files, start);
        files.Plan(0, false, 0);
        RunSession(files, script, after);
        flushes = files.Flushes();
        files.Revive();
        ASSERT_TRUE(Read(files, kRW) == after);
    }
    ASSERT_GT(flushes, 0);
    if (replayOnly)
        ASSERT_EQ(before, after);
    for (int64_t cut = 1; cut <= flushes + 1; ++cut) {
        for (unsigned variant = 0; variant < 10; ++variant) {
            SCOPED_TRACE(testing::Message() << "cut at flush " << cut << " variant " << variant);
            tbtest::PowerCutFiles files;
            Load(files, start);
            files.Plan(cut, variant > 0, variant * 7919u + unsigned(cut));
            Model ignored = before;
            RunSession(files, script, ignored);
            files.Revive();
            ++g_cuts;
            Model seen;
            try {
                seen = Read(files, int32_t(GENERIC_READ | FILE_SHARE_READ));
            } catch (const CYdfException& e) {
                FAIL() << "a reader cannot open the file: " << e.Text();
            }
            ASSERT_TRUE(seen == before || seen == after) << seen.size() << " entries";
            // A writer settles what the crash left and sees the same.
            Model settled;
            try {
                settled = Read(files, kRW);
            } catch (const CYdfException& e) {
                FAIL() << "a writer cannot open the file: " << e.Text();
            }
            ASSERT_TRUE(settled == seen);
            for (const auto& name : files.Names(kFolder))
                EXPECT_EQ(name, "cut.ydf") << "left behind";
        }
    }
}

Disk MakeStart(int keys, Model& model)
{
    tbtest::PowerCutFiles files;
    files.Plan(0, false, 0);
    {
        ydf::OpenOptions options;
        CYdf f(files, kPath.c_str(), 3, CREATE_NEW, kRW, options);
        Step s{f, model};
        for (int i = 0; i < keys; ++i)
            s.Write(i, 0, 8 + i % 40);
        f.Close();
    }
    files.Revive();
    return Save(files);
}

// The sessions whose every flush is cut, each a test of its own so that they
// run side by side.
struct CutSession {
    const char* name;
    StepScript script;
};

void PrintTo(const CutSession& session, std::ostream* out)
{
    *out << session.name;
}

const CutSession kSessions[] = {
    {"NewRecords", [](Step& s) {
         for (int i = 0; i < 20; ++i)
             s.Write(2000 + i, 1, 30 + i);
     }},
    {"RewritesOfEverySize", [](Step& s) {
         s.Write(3, 1, 8 + 3);  // same size, new bytes
         s.Write(4, 1, 200);    // larger
         s.Write(5, 1, 2);      // shorter
         s.Write(6, 0, 8 + 6);  // the same bytes again
     }},
    {"Deletes", [](Step& s) {
         for (int i = 0; i < 1000; i += 3)
             s.Delete(i);
     }},
    {"GrowthPast1024Keys", [](Step& s) {
         for (int i = 0; i < 40; ++i)
             s.Write(5000 + i, 1, 20);
         s.Delete(7);
     }},
    {"ReplacingManyRecords", [](Step& s) {
         for (int i = 0; i < 1000; i += 2)
             s.Write(i, 2, 8 + i % 40);
     }},
    {"CloseWithACompaction", [](Step& s) {
         s.Write(1, 3, 100);
         s.Delete(2);
         s.Write(3, 3, 50);
         s.f.Compact();
     }},
};

class EveryFlushCanBeCut : public testing::TestWithParam<CutSession> {};

TEST_P(EveryFlushCanBeCut, InTheSession)
{
    Model base;
    const Disk start = MakeStart(1000, base);
    Sweep(start, base, GetParam().script);
    std::printf("power cuts simulated: %d\n", g_cuts);
    RecordProperty("cuts", g_cuts);
}

INSTANTIATE_TEST_SUITE_P(YdfPowerLoss, EveryFlushCanBeCut, testing::ValuesIn(kSessions),
                         [](const testing::TestParamInfo<CutSession>& info) { return std::string(info.param.name); });

TEST(YdfPowerLoss, TheJournalReplayItselfCanBeCut)
{
    Model base;
    const Disk start = MakeStart(1000, base);
    // A close cut after its journal was flushed, with random parts of its
    // index write on disk: the next open completes it.
    int found = 0;
    for (unsigned seed = 1; seed < 40 && found < 3; ++seed) {
        for (int64_t cut = 1; cut < 8; ++cut) {
            tbtest::PowerCutFiles files;
            Load(files, start);
            files.Plan(cut, true, seed);
            Model m = base;
            RunSession(files, [](Step& s) {
                s.Delete(0);  // every entry moves
                for (int i = 10; i < 1000; i += 100)
                    s.Write(i, 5, 60);
            }, m);
            files.Revive();
            Disk d = Save(files);
            if (!d.count("cut.ydf-journal"))
                continue;
            // What the file holds, the journal's work included, as a reader sees it.
            Model expected = Read(files, int32_t(GENERIC_READ | FILE_SHARE_READ));
            SCOPED_TRACE(testing::Message() << "seed " << seed << " cut " << cut);
            Sweep(d, expected, [](Step&) {}, true);
            if (expected == m)
                ++found;
        }
    }
    EXPECT_GT(found, 0) << "no journal that completes a close was made";
    std::printf("power cuts simulated: %d\n", g_cuts);
    RecordProperty("cuts", g_cuts);
}


}  // namespace

namespace {

void MakeFiveRecords(Step& s)
{
    for (int i = 0; i < 5; ++i)
        s.Write(i, 1, 20);
}

} // namespace

// A session that commits as it goes, as the window does after each change,
// and then ends without a close (killed): a cut at any flush keeps at least
// the last commit that was complete before it, and the file holds that state
// or the one being committed, nothing else.
TEST(YdfPowerLoss, EveryCompletedCommitSurvivesALaterCut)
{
    Model base;
    const Disk start = MakeStart(1000, base);
    // The state after each commit, and the flushes it had taken by then.
    using Commits = std::vector<std::pair<int64_t, Model>>;
    const auto session = [&base](tbtest::PowerCutFiles& files, Commits* commits) {
        ydf::OpenOptions options;
        options.notice = [](const std::string&) {};
        Model m = base;
        try {
            CYdf f(files, kPath.c_str(), 3, OPEN_EXISTING, kRW, options);
            Step s{f, m};
            const auto commit = [&] {
                f.Commit();
                if (commits)
                    commits->push_back({files.Flushes(), m});
            };
            s.Write(2000, 1, 30);
            commit();
            s.Write(3, 1, 200);
            s.Delete(4);
            commit();
            for (int i = 0; i < 40; ++i) // the index grows: the commit compacts
                s.Write(5000 + i, 1, 20);
            commit();
            s.Delete(2000);
            commit();
            s.Write(6000, 1, 20); // never committed
            f.Abandon();
        } catch (const CYdfException&) {
            // the power went
        }
    };
    Commits commits{{0, base}};
    {
        tbtest::PowerCutFiles files;
        Load(files, start);
        files.Plan(0, false, 0);
        session(files, &commits);
        files.Revive();
        ASSERT_EQ(commits.size(), 5u);
        ASSERT_TRUE(Read(files, kRW) == commits.back().second) << "a killed session keeps its last commit";
    }
    const int64_t flushes = commits.back().first;
    for (int64_t cut = 1; cut <= flushes + 1; ++cut) {
        // The last commit complete before the cut, and the one it may have cut.
        std::size_t done = 0;
        while (done + 1 < commits.size() && commits[done + 1].first < cut)
            ++done;
        const Model& kept = commits[done].second;
        const Model& next = commits[std::min(done + 1, commits.size() - 1)].second;
        for (unsigned variant = 0; variant < 6; ++variant) {
            SCOPED_TRACE(testing::Message() << "cut at flush " << cut << " variant " << variant);
            tbtest::PowerCutFiles files;
            Load(files, start);
            files.Plan(cut, variant > 0, variant * 7919u + unsigned(cut));
            session(files, nullptr);
            files.Revive();
            Model seen;
            try {
                seen = Read(files, kRW);
            } catch (const CYdfException& e) {
                FAIL() << "the file cannot be opened: " << e.Text();
            }
            ASSERT_TRUE(seen == kept || seen == next) << seen.size() << " entries, commit " << done << " was complete";
        }
    }
}

// A cut while the session that makes the file runs leaves no file, or a whole
// one (empty, or with this session's records), never a cut one.
TEST(YdfPowerLoss, TheSessionThatMakesTheFileCanBeCut)
{
    Model after;
    int64_t flushes = 0;
    {
        tbtest::PowerCutFiles files;
        files.Plan(0, false, 0);
        RunSession(files, MakeFiveRecords, after);
        flushes = files.Flushes();
    }
    ASSERT_GT(flushes, 0);
    for (int64_t cut = 1; cut <= flushes + 1; ++cut) {
        for (unsigned variant = 0; variant < 10; ++variant) {
            SCOPED_TRACE(testing::Message() << "cut at flush " << cut << " variant " << variant);
            tbtest::PowerCutFiles files;
            files.Plan(cut, variant > 0, variant * 7919u + unsigned(cut));
            Model ignored;
            RunSession(files, MakeFiveRecords, ignored);
            files.Revive();
            Bytes bytes;
            if (!files.Get(kPath, &bytes))
                continue;
            Model seen;
            try {
                seen = Read(files, int32_t(GENERIC_READ | FILE_SHARE_READ));
            } catch (const CYdfException& e) {
                FAIL() << "the file is left cut: " << e.Text();
            }
            EXPECT_TRUE(seen.empty() || seen == after) << seen.size() << " entries";
        }
    }
}
