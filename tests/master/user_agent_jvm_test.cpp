// The User-Agent with the platform texts the shell reports.
#include <gtest/gtest.h>

#include "Common/UtilFunc.h"
#include "support/Jvm.h"
#include "zephra/base/android/ZPBridges.h"

using testing_support::Jvm;

TEST(UserAgent, CarriesTheShellsPlatformTexts) {
    ASSERT_NE(Jvm::env(), nullptr);
    UtilFunc::Set_DBVersion("20240301");
    EXPECT_STREQ(UtilFunc::Get_UserAgent(), "mivet/1.0.4 (Android; 14; Standin-Device; DB20240301)");
    // The platform is asked once.
    Jvm::clearCalls();
    UtilFunc::Get_UserAgent();
    EXPECT_TRUE(Jvm::calls().empty());
    Jvm::expectNoException("Get_UserAgent");
}
