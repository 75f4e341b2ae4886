// Entry of the test programs without a window: GoogleTest, run as a private user.
#include "PrivateUser.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    tbtest::UsePrivateUser();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
