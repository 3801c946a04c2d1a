/*
 * A placeholder test that always passes, keeping this suite in the build.
 */
#include <gtest/gtest.h>

TEST(FolderMovePlaceholder, Builds)
{
    SUCCEED();
}
