/*
 * Runs the GoogleTest cases, then prints how many WineDifference scopes failed as expected, a
 * count that leaves the exit code alone.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "wine_differences.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (WineDifference::expected)
        std::printf("[ EXPECTED ] %d check scope(s) failed under Wine as their named difference "
                    "says\n",
                    WineDifference::expected);
    return result;
}
