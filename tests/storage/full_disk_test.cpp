#include "StorageTestSupport.h"
#include "WalletTestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>

namespace cf::test {
namespace {

using FullDisk = StorageTest;

constexpr long pageBytes = 4096;

// Fills the file system of `dir` with `filler`; returns its size in bytes.
long fill(const std::filesystem::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string page(pageBytes, 'x');
    long size = 0;
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) size += pageBytes;
    ::close(fd);
    return size;
}

// On a small tmpfs filled to the last page, then freed a page at a time: every purchase and
// reward either happens whole or is refused and leaves nothing, until there is room again.
TEST_F(FullDisk, PurchasesAndRewardsOnAFullDiskHappenWholeOrNotAtAll) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs; skipped";
    const auto disk = dir_ / "disk";
    std::filesystem::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); skipped";
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};

    const auto data = disk / "data";
    std::filesystem::create_directories(data);
    WalletFolder::start(data);
    const auto filler = disk / "filler";
    long fillerSize = fill(filler);
    ASSERT_GT(fillerSize, 0);

    float money = Wallet::startingMoney;
    int bought = 0, refused = 0;
    for (int attempt = 0; attempt < 40 && bought < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        {
            WalletFolder folder(data);
            const bool rewarded = folder.wallet.reward(500, -1);
            const bool paid = folder.wallet.buy(bought, 1000);
            money += (rewarded ? 500 : 0) - (paid ? 1000 : 0);
            bought += paid;
            refused += !rewarded + !paid;
            EXPECT_EQ(folder.wallet.balance(), money);
            EXPECT_EQ(folder.wallet.display(), money);
        }
        const auto after = WalletFolder::start(data);
        EXPECT_EQ(after->wallet.balance(), money);
        EXPECT_EQ(after->wallet.display(), money);
        for (int id = 0; id <= bought; ++id) EXPECT_EQ(after->wallet.owns(id), id < bought) << id;
        EXPECT_TRUE(leftovers(data).empty());
        // One page more room for the next attempt.
        fillerSize = std::max(0L, fillerSize - pageBytes);
        std::filesystem::resize_file(filler, static_cast<uintmax_t>(fillerSize));
    }
    EXPECT_GT(refused, 0) << "the disk was never full enough to refuse";
    EXPECT_EQ(bought, 3) << "freeing room lets purchases through again";
    takeLogLines();
}

} // namespace
} // namespace cf::test
