/*
 * Creates a private folder per test and records a non-fatal failure when it cannot.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tesk::test {

TempDir::TempDir() {
    EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder";
}

}  // namespace tesk::test
