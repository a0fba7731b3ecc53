// Starts the game in its window on a virtual display and looks at what it drew.
#include "engine/storage/PreferenceStore.h"
#include "support/GameHarness.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace cf {
namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        rgb.assign(data, data + width * height * 3);
        stbi_image_free(data);
        return true;
    }
    double brightnessSpread() const {
        double sum = 0, sq = 0;
        const size_t n = rgb.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const double v = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3.0;
            sum += v;
            sq += v * v;
        }
        return std::sqrt(sq / n - (sum / n) * (sum / n));
    }
    // Pixels close to `colour` anywhere in the picture.
    int count(int r, int g, int b, int tolerance = 12) const {
        int hits = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance && std::abs(rgb[i + 2] - b) <= tolerance) ++hits;
        return hits;
    }
};

Shot run(const std::filesystem::path& dataDir, const std::string& name) {
    const std::string png = (dataDir / name).string();
    const std::string command = std::string(CRUSHFIELD_BINARY) + " --data-dir " + dataDir.string() +
                                " --screenshot " + png + " --at 3 --width 960 --height 540 > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Shot shot;
    EXPECT_TRUE(shot.load(png)) << png;
    return shot;
}

TEST(WindowSmoke, GameplayAndGarageAreDrawnWithTheirUi) {
    test::TempDir dir;
    // A fresh data directory goes straight into the first run: sunset sky, clock label.
    const Shot run1 = run(dir.path(), "gameplay.png");
    EXPECT_EQ(run1.width, 960);
    EXPECT_GT(run1.brightnessSpread(), 10.0);
    EXPECT_GT(run1.count(255, 255, 255, 8), 200) << "the white clock label";

    {
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt("FirstEverLogin", 1);
        prefs.setInt("FirstTruck", 1);
        prefs.save();
    }
    const Shot garage = run(dir.path(), "garage.png");
    EXPECT_GT(garage.brightnessSpread(), 10.0);
    EXPECT_GT(garage.count(47, 179, 68), 2000) << "the green play button";
    EXPECT_GT(garage.count(124, 252, 0, 20), 100) << "the green money label";
}

} // namespace
} // namespace cf
