// Starts the game in its window on a virtual display and looks at what it drew.
#include "engine/storage/PreferenceStore.h"
#include "support/GameHarness.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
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
    // Pixels close to `colour` inside the box of fractions [x0, x1) x [y0, y1) of the picture.
    int count(int r, int g, int b, int tolerance = 12, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
        int hits = 0;
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const unsigned char* p = &rgb[3 * (size_t(y) * width + x)];
                if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++hits;
            }
        return hits;
    }
};

Shot run(const std::filesystem::path& dataDir, const std::string& name, int atSeconds, const std::string& extraArgs = "") {
    const std::string png = (dataDir / name).string();
    const std::string command = std::string(CRUSHFIELD_BINARY) + " --data-dir " + dataDir.string() +
                                " --screenshot " + png + " --at " + std::to_string(atSeconds) + " --width 960 --height 540 " +
                                extraArgs + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Shot shot;
    EXPECT_TRUE(shot.load(png)) << png;
    return shot;
}

TEST(WindowSmoke, GameplayAndGarageAreDrawnWithTheirUi) {
    test::TempDir dir;
    // A fresh data directory goes straight into the first run. Its 3 s intro and 3 s
    // countdown are over by 9 s even on a loaded machine, so the HUD's clock is up.
    const std::filesystem::path report = dir.path() / "report.json";
    const Shot run1 = run(dir.path(), "gameplay.png", 9, "--report " + report.string());
    EXPECT_EQ(run1.width, 960);
    std::ifstream reportFile(report);
    const auto scale = nlohmann::json::parse(reportFile, nullptr, false)["resolutionScale"];
    ASSERT_TRUE(scale.is_number()) << "a windowed run reports the 3-D resolution scale in use";
    EXPECT_GE(scale.get<double>(), 0.25);
    EXPECT_LE(scale.get<double>(), 1.0);
    EXPECT_GT(run1.brightnessSpread(), 10.0);
    EXPECT_GT(run1.count(255, 255, 255, 8, 0.4, 0, 0.6, 0.125), 400) << "the white clock label at the top";

    {
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt("FirstEverLogin", 1);
        prefs.setInt("FirstTruck", 1);
        prefs.save();
    }
    const Shot garage = run(dir.path(), "garage.png", 3);
    EXPECT_GT(garage.brightnessSpread(), 10.0);
    EXPECT_GT(garage.count(47, 179, 68), 2000) << "the green play button";
    EXPECT_GT(garage.count(124, 252, 0, 20), 100) << "the green money label";
}

} // namespace
} // namespace cf
