/*
 * Checks the file functions the stores are built on, against real files in the test's folder. Each
 * test looks at the result and at the folder around it, since a replaced or failed write must not
 * leave extra files. Failures have to name the path concerned.
 */
#include "StorageTestSupport.h"

namespace cf::test {
namespace {

using AtomicFile = StorageTest;

TEST_F(AtomicFile, ReplacesContentAndLeavesNoTemporaryBehind) {
    const auto path = dir_ / "data.json";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    // The explicit length of 7 keeps the zero byte and what follows it; a plain literal would end
    // at "se".
    ASSERT_TRUE(writeFileAtomically(path, std::string("se\0cond", 7)));
    EXPECT_EQ(contentsOf(path), std::string("se\0cond", 7));
    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(contentsOf(path), "");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"data.json"});
}

TEST_F(AtomicFile, FailedWritesSayWhyAndLeaveNothing) {
    std::filesystem::create_directory(dir_ / "taken");
    // One path lacks its parent folder, the other is itself a folder that a file cannot replace.
    for (const auto& path : {dir_ / "missing" / "data.json", dir_ / "taken"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(writeFileAtomically(path, "x", &error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "taken"));
}

TEST_F(AtomicFile, ReadsWholeFilesUpToTheLimit) {
    const auto path = dir_ / "data";
    writeRaw(path, std::string(100, 'a'));
    EXPECT_EQ(readWholeFile(path, 100), std::string(100, 'a'));
    // A file one byte over the limit is refused whole, not cut short.
    EXPECT_EQ(readWholeFile(path, 99), std::nullopt);
    EXPECT_EQ(readWholeFile(dir_ / "absent", 100), std::nullopt);
    EXPECT_EQ(readWholeFile(dir_, 100), std::nullopt);
    writeRaw(path, "");
    // An empty file reads as an empty string, distinct from the nullopt of a missing one.
    EXPECT_EQ(readWholeFile(path, 0), std::string());
}

TEST_F(AtomicFile, EnsuresAWritableDirectory) {
    const auto nested = dir_ / "a" / "b" / "c";
    std::string error;
    ASSERT_TRUE(ensureWritableDirectory(nested, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    EXPECT_TRUE(ensureWritableDirectory(nested, &error)) << error;

    writeRaw(dir_ / "file", "x");
    EXPECT_FALSE(ensureWritableDirectory(dir_ / "file", &error));
    EXPECT_NE(error.find((dir_ / "file").string()), std::string::npos) << error;
    // A regular file in the middle of the path cannot be made into a folder.
    EXPECT_FALSE(ensureWritableDirectory(dir_ / "file" / "below", &error));
}

} // namespace
} // namespace cf::test
