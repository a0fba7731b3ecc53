// Generated data kept on disk: what was stored reads back, and nothing damaged, stale or from
// another recipe is ever trusted.
#include "engine/audio/ClipLibrary.h"
#include "engine/cache/GeneratedCache.h"
#include "engine/core/Log.h"
#include "engine/render/TextureLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace cf {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder path. The folder is not created here: the cache has to do that, and
// one test puts a plain file in its place.
class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        // The process id separates runs side by side, and the counter separates tests within one
        // process.
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("crushfield-cache-test-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Copies the characters, so the result may outlive the text it was made from.
    static std::vector<std::byte> bytes(std::string_view text) {
        const auto* p = reinterpret_cast<const std::byte*>(text.data());
        return {p, p + text.size()};
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path dir;
};

// Writes one kind of damage after another over a stored entry. Each time load() must report
// nothing, and a new store() must replace the damaged file so that the data reads back.
TEST_F(Cache, DamagedOrForeignEntriesReadAsMissingAndAreStoredAgain) {
    const GeneratedCache cache(dir);
    const std::uint64_t key = GeneratedCache::key("texture dirt size 512");
    const std::vector<std::byte> data = bytes("the texels of a dirt texture");
    cache.store("texture.dirt", key, data);
    ASSERT_EQ(cache.load("texture.dirt", key), data);
    const fs::path path = cache.pathFor("texture.dirt", key);
    // The damages start from this intact copy, so they do not pile up.
    const std::string good = read(path);

    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        {"torn", [](std::string f) { return f.substr(0, f.size() - 3); }},
        {"a data byte flipped", [](std::string f) { f.back() ^= 1; return f; }},
        {"the header only", [](std::string f) { return f.substr(0, 36); }},
        {"empty", [](std::string) { return std::string(); }},
        {"longer", [](std::string f) { return f + "x"; }},
        {"another recipe's entry under this name", [&](std::string) {
             // Stores the same data under another key in a second folder, then puts that file at
             // this key's path. The file is whole and its name fits, so only its contents can show
             // that it belongs to another recipe.
             const std::uint64_t other = GeneratedCache::key("texture dirt size 256");
             GeneratedCache(dir / "other").store("texture.dirt", other, data);
             return read(GeneratedCache(dir / "other").pathFor("texture.dirt", other));
         }},
    };
    for (const auto& [damage, apply] : damages) {
        SCOPED_TRACE(damage);
        write(path, apply(good));
        EXPECT_EQ(cache.load("texture.dirt", key), std::nullopt);
        cache.store("texture.dirt", key, data);
        EXPECT_EQ(cache.load("texture.dirt", key), data);
    }
}

// Storing under a new key removes the name's older entry, so changed recipes do not fill the
// folder.
TEST_F(Cache, ANewRecipeMakesANewEntryAndTheOldOneGoes) {
    const GeneratedCache cache(dir);
    const std::uint64_t oldKey = GeneratedCache::key("clip crowd seed 1 revision 1");
    const std::uint64_t newKey = GeneratedCache::key("clip crowd seed 1 revision 2");
    ASSERT_NE(oldKey, newKey);
    cache.store("clip.crowd", oldKey, bytes("old"));
    // The name also begins with clip.crowd, so a clean-up that matched by prefix alone would
    // delete it.
    cache.store("clip.crowd_far", oldKey, bytes("another clip")); // not this name's
    cache.store("clip.crowd", newKey, bytes("new"));
    EXPECT_EQ(cache.load("clip.crowd", newKey), bytes("new"));
    EXPECT_EQ(cache.load("clip.crowd", oldKey), std::nullopt);
    // Looks at the disk itself, because load() would also report nothing for a file that is merely
    // unreadable.
    EXPECT_FALSE(fs::exists(cache.pathFor("clip.crowd", oldKey)));
    EXPECT_EQ(cache.load("clip.crowd_far", oldKey), bytes("another clip"));
}

TEST_F(Cache, AFolderThatCannotBeWrittenOnlyMeansNothingIsKept) {
    // With a plain file as its parent the cache folder cannot be created. Neither store() nor
    // load() may throw then; generating without a cache must go on working.
    write(dir, "a file where the folder should be");
    const GeneratedCache cache(dir / "crushfield");
    cache.store("texture.dirt", 1, bytes("x"));
    EXPECT_EQ(cache.load("texture.dirt", 1), std::nullopt);
    EXPECT_EQ(GeneratedCache().load("texture.dirt", 1), std::nullopt); // no folder at all
}

// The real generators: a damaged texture file is made again, to the same image.
TEST_F(Cache, TexturesAndClipsReadBackAsTheyWereMadeAndADamagedOneIsMadeAgain) {
    const GeneratedCache cache(dir);
    // The first call starts with no entries and leaves one file per texture, as the count below
    // checks.
    const TextureSet made = makeTextureSet(&cache);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), made.size());
    // Directory order is unspecified, so the victim can be any of the textures; the loop below
    // therefore compares the full set.
    const fs::path victim = files.front();
    std::string damaged = read(victim);
    // XOR with a non-zero value is certain to change the byte.
    damaged[damaged.size() / 2] ^= 0x5A;
    write(victim, damaged);
    const TextureSet again = makeTextureSet(&cache);
    for (const auto& [name, texture] : made) {
        SCOPED_TRACE(name);
        EXPECT_EQ(again.at(name).image.rgba, texture.image.rgba);
        EXPECT_EQ(again.at(name).usage, texture.usage);
    }
    EXPECT_NE(read(victim), damaged); // stored again, intact
    // One by one, as a scene that needs a texture later reads it.
    for (const auto& [name, texture] : made) {
        // Goes through the single-texture path, which must find the entries that the set stored.
        const std::optional<NamedTexture> one = makeTexture(name, &cache);
        ASSERT_TRUE(one) << name;
        EXPECT_EQ(one->image.rgba, texture.image.rgba) << name;
        EXPECT_EQ(one->usage, texture.usage) << name;
    }
    EXPECT_FALSE(makeTexture("no_such_texture", &cache));

    const ClipLibrary synthesised = ClipLibrary::build(ClipLibrary::kDefaultSeed, &cache);
    Log::takeCaptured();
    const ClipLibrary fromCache = ClipLibrary::build(ClipLibrary::kDefaultSeed, &cache);
    const std::string every = "audio: read " + std::to_string(ClipLibrary::names().size()) + " clips";
    // Equal samples would not show where they came from. This log line proves that the second
    // build read the full list from the cache instead of synthesising it again.
    EXPECT_NE(Log::takeCaptured().find(every), std::string::npos);
    for (std::string_view name : ClipLibrary::names())
        EXPECT_EQ(fromCache.get(name)->samples(), synthesised.get(name)->samples()) << name;
}

} // namespace
} // namespace cf
