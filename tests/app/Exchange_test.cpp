/*
 * Only checks that this test program builds and runs; it tests nothing.
 */
#include <gtest/gtest.h>

TEST(ExchangePlaceholder, Builds)
{
    SUCCEED();
}
