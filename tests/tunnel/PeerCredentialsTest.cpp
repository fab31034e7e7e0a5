/*
 * Checks that a peer is let in only when its user is known and equals the expected one, root being
 * refused like any other, first on plain numbers and then on a real socket.
 */
#include "platform/linux/TunnelPeerCredentials.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavik;

TEST(TunnelPeerCredentials, ServesOnlyAPeerTheKernelNamesAsTheSameUser)
{
    EXPECT_TRUE(tunnelPeerAllowed(1000, 1000));
    EXPECT_FALSE(tunnelPeerAllowed(1001, 1000));
    EXPECT_FALSE(tunnelPeerAllowed(0, 1000));
    EXPECT_FALSE(tunnelPeerAllowed(std::nullopt, 1000));

    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends belong to this process, so the kernel names its own effective user.
    EXPECT_EQ(tunnelPeerUser(pair[0]), ::geteuid());
    EXPECT_TRUE(tunnelPeerIsSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(tunnelPeerUser(-1));
}
