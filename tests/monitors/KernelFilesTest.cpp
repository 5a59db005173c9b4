#include "monitors/KernelFiles.h"

#include "monitors/KernelTree.h"
#include "support/Files.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

class KernelFileTest : public ::testing::Test {
protected:
    void SetUp() override { tree.write(QStringLiteral("count"), "1\n"); }
    std::string path(const char* name) const { return toPath(tree.root() + '/' + name); }

    test::KernelTree tree;
};

// The kept descriptor must follow the file at the path: rewritten in place,
// replaced by a rename, removed, and back again.
TEST_F(KernelFileTest, EachReadingIsTheFileAtThePathNow) {
    KernelFile file(path("count"));
    EXPECT_EQ(file.readNumber(), 1u);

    tree.write(QStringLiteral("count"), "22\n");
    EXPECT_EQ(file.readNumber(), 22u) << "rewritten in place";

    ASSERT_TRUE(test::replaceFile(tree.root() + QStringLiteral("/count"), "333\n"));
    EXPECT_EQ(file.readNumber(), 333u) << "replaced";

    tree.remove(QStringLiteral("count"));
    EXPECT_EQ(file.readNumber(), std::nullopt) << "removed";

    tree.write(QStringLiteral("count"), "4\n");
    EXPECT_EQ(file.readNumber(), 4u) << "back";
}

// rchar counts the bytes this process has read, each reading included.
std::optional<std::uint64_t> bytesRead(KernelFile& io) {
    const auto text = io.read();
    if (!text || text->rfind("rchar:", 0) != 0)
        return std::nullopt;
    return parseKernelNumber(std::string_view(*text).substr(6));
}

TEST_F(KernelFileTest, ProcfsGivesFreshContentsOnEveryReading) {
    KernelFile io("/proc/self/io");
    const auto first = bytesRead(io);
    ASSERT_TRUE(first);
    const auto second = bytesRead(io);
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first);
}

TEST_F(KernelFileTest, AFolderListingFollowsNewRemovedAndVanishedEntries) {
    tree.write(QStringLiteral("net/eth0/x"), "");
    KernelFolder folder(toPath(tree.root() + QStringLiteral("/net")));
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"eth0"}));

    tree.write(QStringLiteral("net/wlan0/x"), "");
    tree.remove(QStringLiteral("net/eth0"));
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"wlan0"}));

    tree.remove(QStringLiteral("net"));
    EXPECT_EQ(folder.list(), std::nullopt);
}

}  // namespace
}  // namespace tesk
