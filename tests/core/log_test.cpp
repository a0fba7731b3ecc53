/*
 * Checks that captured log lines keep their order, mark errors and are handed out once.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

TEST(Log, CapturesEachLineWithItsLevel) {
    cf::Log::setQuiet(true);
    cf::Log::takeCaptured();
    cf::Log::info("one");
    cf::Log::error("two");
    EXPECT_EQ(cf::Log::takeCaptured(), "one\nerror: two\n");
    EXPECT_EQ(cf::Log::takeCaptured(), "");
}
