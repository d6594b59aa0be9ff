/*
 * Close requests made before a poster exists collapse into one post when it is installed; a later
 * fatal request posts again and stays fatal through a plain one.
 */
#include <gtest/gtest.h>

#include "kernel/close_request.h"

namespace tv {

TEST(CloseRequest, RequestBeforeWindowIsDeliveredOnceAtInstall)
{
    ResetCloseRequestsForTest();
    RequestClose(false);
    RequestClose(false);
    EXPECT_TRUE(IsCloseRequested());
    EXPECT_FALSE(IsFatalCloseRequested());
    int posts = 0;
    SetClosePoster([&] { ++posts; });
    EXPECT_EQ(1, posts);
    RequestClose(true);
    EXPECT_EQ(2, posts);
    EXPECT_TRUE(IsFatalCloseRequested());
    RequestClose(false);   // the fatal flag is sticky
    EXPECT_TRUE(IsFatalCloseRequested());
    ResetCloseRequestsForTest();
}

} // namespace tv
