#include "engine/storage/Journal.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

#include "StorageTestSupport.h"

#include <cerrno>
#include <sys/wait.h>

namespace cf::test {
namespace {

// Both stores over the test folder, reopened as a new start would.
class JournalTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        reopen();
        saves->save("money", 100);
        saves->save("owned", 0.5f); // present but not 1
        prefs->setFloat("shown", 100);
        prefs->setInt("first", 0);
        ASSERT_TRUE(prefs->save());
    }
    void TearDown() override {
        setWriteFaultHook(nullptr);
        StorageTest::TearDown();
    }
    void reopen() {
        saves = std::make_unique<SaveStore>(dir_);
        prefs = std::make_unique<PreferenceStore>(dir_ / "preferences.json");
    }
    // A new start: the stores reloaded, an interrupted change completed.
    void restart() {
        reopen();
        EXPECT_TRUE(Journal(*prefs, *saves).recover());
    }

    static Transaction purchase() {
        Transaction t;
        t.saves = {{"money", 40}, {"owned", 1}, {"prize", 1}}; // "prize" has no file yet
        t.prefFloats = {{"shown", 40}};
        t.prefInts = {{"first", 1}};
        return t;
    }
    void expectBefore(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(saves->load("money"), 100);
        EXPECT_EQ(saves->load("owned"), 0.5f);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "prize"));
        EXPECT_EQ(prefs->getFloat("shown"), 100);
        EXPECT_EQ(prefs->getInt("first"), 0);
    }
    void expectAfter(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(saves->load("money"), 40);
        EXPECT_EQ(saves->load("owned"), 1);
        EXPECT_EQ(saves->load("prize"), 1);
        EXPECT_EQ(prefs->getFloat("shown"), 40);
        EXPECT_EQ(prefs->getInt("first"), 1);
    }
    // Only the stores' own files: no record, no temporary.
    void expectOnlyValueFiles() {
        for (const std::string& name : filesInDir())
            EXPECT_TRUE(name == "money" || name == "owned" || name == "prize" || name == "preferences.json") << name;
    }

    std::unique_ptr<SaveStore> saves;
    std::unique_ptr<PreferenceStore> prefs;
};

TEST_F(JournalTest, ACommitChangesBothStoresAndLeavesNoRecord) {
    ASSERT_TRUE(Journal(*prefs, *saves).commit(purchase()));
    expectAfter("in memory");
    EXPECT_FALSE(prefs->dirty()) << "the preference file is saved with the change";
    restart();
    expectAfter("after a restart");
    expectOnlyValueFiles();
}

// Every step of every write and removal a commit makes, failed in turn: the change happens
// entirely or not at all, in memory and on disk, and the result says which.
TEST_F(JournalTest, AFailureAtAnyStepChangesAllOrNothing) {
    for (WriteStep step : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename,
                           WriteStep::SyncFolder, WriteStep::Remove}) {
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)) + ", occurrence " + std::to_string(failAt));
            int seen = 0;
            setWriteFaultHook([&](WriteStep s, const std::filesystem::path&) {
                return s == step && ++seen == failAt ? EIO : 0;
            });
            const bool committed = Journal(*prefs, *saves).commit(purchase());
            setWriteFaultHook(nullptr);
            const bool faultHit = seen >= failAt;
            if (committed) expectAfter("reported done");
            else expectBefore("reported failed");
            restart();
            if (committed) expectAfter("done, after a restart");
            else expectBefore("failed, after a restart");
            expectOnlyValueFiles();
            // Back to the state before for the next case.
            Transaction undo;
            undo.saves = {{"money", 100}, {"owned", 0.5f}};
            undo.prefFloats = {{"shown", 100}};
            undo.prefInts = {{"first", 0}};
            ASSERT_TRUE(Journal(*prefs, *saves).commit(undo));
            std::filesystem::remove(dir_ / "prize");
            if (!faultHit) break; // every occurrence of this step has been failed once
        }
    }
    takeLogLines();
}

// When the values cannot be put back either, the record stays and the change is completed
// by the next commit or start, never left half done.
TEST_F(JournalTest, AChangeThatCannotBeUndoneIsCompletedAtTheNextStart) {
    const auto record = dir_ / Journal::fileName;
    // The money is written, the next value fails, and so does putting the money back.
    int moneyWrites = 0;
    setWriteFaultHook([&](WriteStep step, const std::filesystem::path& target) {
        if (target == record) return 0;
        if (target == dir_ / "money" && step == WriteStep::Create) ++moneyWrites;
        return target == dir_ / "money" && moneyWrites == 1 ? 0 : ENOSPC;
    });
    EXPECT_FALSE(Journal(*prefs, *saves).commit(purchase()));
    setWriteFaultHook(nullptr);
    EXPECT_TRUE(std::filesystem::exists(record));
    restart();
    expectAfter("after a restart");
    expectOnlyValueFiles();
    EXPECT_FALSE(takeLogLines().empty());
}

TEST_F(JournalTest, ACorruptValueFileIsKeptAsideBeforeItIsReplaced) {
    writeRaw(dir_ / "owned", "{ torn");
    ASSERT_TRUE(Journal(*prefs, *saves).commit(purchase()));
    EXPECT_EQ(contentsOf(dir_ / "owned.corrupt"), "{ torn");
    EXPECT_EQ(saves->load("owned"), 1);
    takeLogLines();
}

TEST_F(JournalTest, ARecordThatIsNotOursIsMovedAsideAndTheStoresKept) {
    for (const std::string bad : {"not json", "{\"saves\": {\"money\": 1e39}}", "{\"prefInts\": {\"first\": 1.5}}"}) {
        SCOPED_TRACE(bad);
        writeRaw(dir_ / Journal::fileName, bad);
        restart();
        expectBefore("after the start");
        EXPECT_EQ(contentsOf(dir_ / (std::string(Journal::fileName) + ".corrupt")), bad);
        EXPECT_EQ(takeLogLines().size(), 1u);
    }
}

TEST_F(JournalTest, LeftoverTemporariesOfDeadWritersAreRemoved) {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadTemp = ".money.tmp-" + std::to_string(dead) + "-3";
    const std::string liveTemp = ".money.tmp-" + std::to_string(::getpid()) + "-0";
    for (const std::string& name : {deadTemp, liveTemp, std::string(".hidden"), std::string("tmp-1-1")})
        writeRaw(dir_ / name, "x");
    EXPECT_EQ(removeLeftoverTemporaries(dir_), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / deadTemp));
    EXPECT_TRUE(std::filesystem::exists(dir_ / liveTemp)) << "a running writer may still rename it";
    EXPECT_TRUE(std::filesystem::exists(dir_ / ".hidden"));
}

} // namespace
} // namespace cf::test
