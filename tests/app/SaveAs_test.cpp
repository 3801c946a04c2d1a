/*
 * A placeholder test that always passes, keeping this suite in the build.
 */
#include <gtest/gtest.h>

TEST(SaveAsPlaceholder, Builds)
{
    SUCCEED();
}
