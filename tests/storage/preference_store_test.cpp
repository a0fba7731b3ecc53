/*
 * Exercises the preference store through its file: values are set in memory, flushed, and read
 * back by a second store opened on the same path. The tests cover which changes make the store
 * dirty and so cause a write, and what a reader gets for an absent key or another type. The last
 * ones feed it damaged, missing and unwritable files, where the captured log must hold exactly the
 * lines expected, so it is emptied as it is read.
 */
#include "engine/storage/PreferenceStore.h"

#include "StorageTestSupport.h"

#include <bit>
#include <climits>
#include <cmath>
#include <functional>

namespace cf::test {
namespace {

class PreferenceStoreTest : public StorageTest {
protected:
    std::filesystem::path file() const { return dir_ / "preferences.json"; }
};

TEST_F(PreferenceStoreTest, ValuesSurviveAReload) {
    const std::vector<float> floats = awkwardFloats();
    // Both ends of the 32-bit range are included, where a sign or width mistake in the conversion
    // to text would show.
    const std::vector<int32_t> ints = {0, -1, INT32_MIN, INT32_MAX, 150000};
    // Quotes, control characters, multi-byte UTF-8 and an embedded zero byte each need care in
    // JSON. The length of 10 counts the zero byte, which would otherwise end the string after
    // "nul".
    const std::vector<std::string> strings = {"", "plain", "quote \" backslash \\ newline \n tab \t",
                                              "\xc3\xa9t\xc3\xa9 \xe2\x82\xac", std::string("nul\0inside", 10)};
    {
        PreferenceStore store(file());
        for (size_t i = 0; i < floats.size(); ++i) store.setFloat(numberedKey("f", i), floats[i]);
        for (size_t i = 0; i < ints.size(); ++i) store.setInt(numberedKey("i", i), ints[i]);
        for (size_t i = 0; i < strings.size(); ++i) store.setString(numberedKey("s", i), strings[i]);
        // Keys that differ only in case are separate entries.
        store.setInt("Key", 1);
        store.setInt("key", 2);
        store.setString("", "empty key");
        store.setString("odd/key.with \"all\" of it", "x");
        ASSERT_TRUE(store.flush());
    }
    PreferenceStore reloaded(file());
    for (size_t i = 0; i < floats.size(); ++i) {
        // The fallback of 99 is not among the values stored, so a lost key cannot pass for a
        // stored zero.
        const float back = reloaded.getFloat(numberedKey("f", i), 99.0f);
        // Compared by bits because 0.0f == -0.0f holds, so a lost sign would go unnoticed with a
        // plain comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(floats[i])) << floats[i] << " read back as " << back;
    }
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(reloaded.getInt(numberedKey("i", i), 99), ints[i]);
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(reloaded.getString(numberedKey("s", i), "?"), strings[i]);
    EXPECT_EQ(reloaded.getInt("Key"), 1);
    EXPECT_EQ(reloaded.getInt("key"), 2);
    EXPECT_EQ(reloaded.getString(""), "empty key");
    EXPECT_EQ(reloaded.getString("odd/key.with \"all\" of it"), "x");
    EXPECT_FALSE(reloaded.dirty());
    EXPECT_TRUE(takeLogLines().empty());
}

TEST_F(PreferenceStoreTest, InvalidUtf8StillSavesTheRestOfTheFile) {
    PreferenceStore store(file());
    // The byte 0xff cannot occur in UTF-8. It comes back as the replacement character U+FFFD, the
    // bytes EF BF BD, so that one bad string does not make the whole save fail.
    store.setString("bad", "a\xff");
    store.setInt("good", 4);
    ASSERT_TRUE(store.flush());
    PreferenceStore reloaded(file());
    EXPECT_EQ(reloaded.getString("bad"), "a\xef\xbf\xbd");
    EXPECT_EQ(reloaded.getInt("good"), 4);
}

TEST_F(PreferenceStoreTest, ReadingAnotherTypeGivesTheFallback) {
    PreferenceStore store(file());
    store.setInt("count", 5);
    store.setFloat("volume", 0.5f);
    store.setString("name", "7");
    // The first pass reads what was just set; the store is then flushed and replaced by one loaded
    // from the file, so the second pass shows that the types survive as well as the values.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reload");
        // The reference stays valid when the store is assigned anew below, as the object itself
        // remains in place.
        const PreferenceStore& s = store;
        EXPECT_EQ(s.getInt("count", -1), 5);
        // Numbers are not converted between types: the int 5 read as a float gives the fallback,
        // not 5.0.
        EXPECT_EQ(s.getFloat("count", -1.0f), -1.0f);
        EXPECT_EQ(s.getString("count", "fb"), "fb");
        EXPECT_EQ(s.getInt("volume", -1), -1);
        EXPECT_EQ(s.getFloat("volume", -1.0f), 0.5f);
        EXPECT_EQ(s.getInt("name", -1), -1);
        EXPECT_EQ(s.getString("name", "fb"), "7");
        EXPECT_EQ(s.getInt("absent", -1), -1);
        EXPECT_EQ(s.getInt("absent"), 0);
        EXPECT_EQ(s.getFloat("absent"), 0.0f);
        EXPECT_EQ(s.getString("absent"), "");
        ASSERT_TRUE(store.flush());
        store = PreferenceStore(file());
    }
    // A new type replaces the old value.
    store.setFloat("count", 2.5f);
    // A key holds one value of one type, so setting the float removed the int.
    EXPECT_EQ(store.getInt("count", -1), -1);
    EXPECT_EQ(store.getFloat("count"), 2.5f);
}

TEST_F(PreferenceStoreTest, DeletedKeysStayDeletedAfterReload) {
    PreferenceStore store(file());
    store.setInt("a", 1);
    store.setString("b", "two");
    store.setFloat("c", 3.0f);
    store.deleteKey("b");
    // Deleting a key that does not exist is allowed and changes nothing.
    store.deleteKey("never there");
    EXPECT_TRUE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("b"));
    ASSERT_TRUE(store.flush());
    {
        PreferenceStore reloaded(file());
        EXPECT_TRUE(reloaded.hasKey("a"));
        EXPECT_FALSE(reloaded.hasKey("b"));
        EXPECT_TRUE(reloaded.hasKey("c"));
        reloaded.deleteAll();
        EXPECT_FALSE(reloaded.hasKey("a"));
        ASSERT_TRUE(reloaded.flush());
    }
    // A third store reads the file afresh, which shows that the clearing reached the disk and not
    // just the memory of the store that did it.
    EXPECT_FALSE(PreferenceStore(file()).hasKey("c"));
}

// The file is swapped for a marker after each write: a flush that leaves the marker wrote nothing.
TEST_F(PreferenceStoreTest, FlushWritesOnlyAfterAChange) {
    // The marker is itself a valid preference file, but its key is never set in the store under
    // test, so the store's own output cannot equal it.
    const std::string marker = "{\"ints\":{\"marker\":1}}";
    PreferenceStore store(file());
    // With nothing changed, a flush succeeds without creating the file.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(std::filesystem::exists(file()));

    store.setFloat("volume", 0.5f);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(PreferenceStore(file()).getFloat("volume"), 0.5f);

    struct Step {
        const char* what;
        std::function<void(PreferenceStore&)> change;
        bool writes;
    };
    // The steps share one store and run in order, each judged against the value the previous ones
    // left. The refused NAN leaves -0.0 in place, the int 0 then replaces it because the type
    // differs, and clearing counts as no change because the only key was deleted just before.
    const std::vector<Step> steps = {
        {"nothing", [](PreferenceStore&) {}, false},
        {"same float", [](PreferenceStore& s) { s.setFloat("volume", 0.5f); }, false},
        {"new float", [](PreferenceStore& s) { s.setFloat("volume", 0.75f); }, true},
        {"zero", [](PreferenceStore& s) { s.setFloat("volume", 0.0f); }, true},
        {"negative zero", [](PreferenceStore& s) { s.setFloat("volume", -0.0f); }, true},
        {"refused float", [](PreferenceStore& s) { s.setFloat("volume", NAN); }, false},
        {"same value as another type", [](PreferenceStore& s) { s.setInt("volume", 0); }, true},
        {"absent key deleted", [](PreferenceStore& s) { s.deleteKey("absent"); }, false},
        {"key deleted", [](PreferenceStore& s) { s.deleteKey("volume"); }, true},
        {"empty store cleared", [](PreferenceStore& s) { s.deleteAll(); }, false},
        {"string", [](PreferenceStore& s) { s.setString("name", "a"); }, true},
        {"same string", [](PreferenceStore& s) { s.setString("name", "a"); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Written behind the store's back; the store goes by its own memory and does not notice
        // the new contents.
        writeRaw(file(), marker);
        step.change(store);
        EXPECT_EQ(store.dirty(), step.writes);
        // A flush with nothing to write still reports success, so this holds for each step.
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(contentsOf(file()) != marker, step.writes);
        EXPECT_FALSE(store.dirty());
    }
    writeRaw(file(), marker);
    // Unlike flush, save writes even when nothing has changed.
    ASSERT_TRUE(store.save());
    EXPECT_NE(contentsOf(file()), marker);
}

TEST_F(PreferenceStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // These fail as a whole: text that does not parse, an empty file, a top level that is not an
    // object, and a section that is not an object. An empty file counts as corrupt, unlike a
    // missing one.
    const std::vector<std::string> corrupt = {
        "garbage",
        "",
        "null",
        "[1]",
        "\"text\"",
        "{\"ints\":[]}",
        "{\"floats\":{\"a\":1e39}}", // beyond a float: the text itself does not parse
        "{\"ints\":{\"a\":1}",
    };
    std::filesystem::path aside = file();
    aside += ".corrupt";
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text);
        // Removes the copy of the previous round, so the one checked below must come from this
        // round.
        std::filesystem::remove(aside);
        writeRaw(file(), text);
        PreferenceStore store(file());
        EXPECT_FALSE(store.hasKey("a"));
        const auto lines = takeLogLines();
        // One line per corrupt file, and it has to name the file.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file().string()), std::string::npos) << lines[0];
        EXPECT_EQ(contentsOf(aside), text);

        store.setInt("fresh", 1);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(PreferenceStore(file()).getInt("fresh"), 1);
        // Saving new values must leave the copy set aside as it was.
        EXPECT_EQ(contentsOf(aside), text);
    }
}

// One bad value must not cost the player the rest (the wallet's display copy, the first-run
// flags): it alone is left out, and the file as it was is kept beside the store.
TEST_F(PreferenceStoreTest, AValueOfTheWrongTypeIsLeftOutAndTheRestKept) {
    // A good value that goes with each bad one below and has to survive in every case.
    const std::string good = "\"floats\":{\"money\":999}";
    // The bad values are a fraction among the ints, 3000000000 which is above the int limit of
    // 2147483647, a number among the strings and a string among the floats. In the last case both
    // values are fine, but the key occurs under two types.
    const struct {
        std::string text;
        bool intKept; // a repeated key keeps its first value
    } cases[] = {
        {"{\"ints\":{\"a\":1.5}," + good + "}", false},
        {"{\"ints\":{\"a\":3000000000}," + good + "}", false},
        {"{" + good + ",\"strings\":{\"a\":1}}", false},
        {"{\"floats\":{\"a\":\"x\",\"money\":999}}", false},
        {"{\"ints\":{\"a\":1}," + good + ",\"strings\":{\"a\":\"b\"}}", true},
    };
    std::filesystem::path aside = file();
    aside += ".corrupt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(aside);
        writeRaw(file(), c.text);
        PreferenceStore store(file());
        // The store reports that it had to leave something out.
        EXPECT_TRUE(store.recovered());
        EXPECT_EQ(store.getFloat("money"), 999.0f);
        EXPECT_EQ(store.hasKey("a"), c.intKept);
        // Holds for the repeated key too: the int 1 was kept, so the string "b" is dropped and
        // reading a string gives the fallback.
        EXPECT_EQ(store.getString("a", "none"), "none");
        const auto lines = takeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        // The line names the key left out, not only the file.
        EXPECT_NE(lines[0].find("\"a\""), std::string::npos) << lines[0];
        EXPECT_EQ(contentsOf(aside), c.text);
        // Here the original stays in place and the copy is made beside it, whereas a file that is
        // corrupt as a whole is moved away.
        EXPECT_EQ(contentsOf(file()), c.text) << "untouched until the next save";
    }
}

TEST_F(PreferenceStoreTest, MissingFileStartsEmptyQuietly) {
    PreferenceStore store(file());
    // Even the empty key, which is a valid one to store, is absent at first.
    EXPECT_FALSE(store.hasKey(""));
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(takeLogLines().empty());
}

TEST_F(PreferenceStoreTest, FailedWritesStayPendingAndLogOnce) {
    const auto folder = dir_ / "later";
    // The folder does not exist yet. Opening the store is still fine; it is the writing that
    // fails.
    PreferenceStore store(folder / "preferences.json");
    store.setInt("a", 1);
    // Each flush tries again and fails, as one called every frame would, but only one line is
    // logged for the three.
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store.flush());
    EXPECT_EQ(takeLogLines().size(), 1u);
    EXPECT_TRUE(store.dirty());

    std::filesystem::create_directory(folder);
    // The change is still pending, so it is written as soon as the folder exists, without being
    // set again.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(PreferenceStore(folder / "preferences.json").getInt("a"), 1);
}

} // namespace
} // namespace cf::test
