/*
 * Checks the text floatText makes of a float: plain digits for 1234567, an exponent of at least
 * two digits for 1E+15 and 1.5E-07, no sign for negative zero.
 */
#include "common/TextFormat.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(FloatText, ShortestTextThatReadsBack) {
    struct Case { float value; const char* text; };
    for (const Case& c : {Case{150000, "150000"}, Case{0, "0"}, Case{-0.0f, "0"}, Case{0.5f, "0.5"},
                          Case{0.1f, "0.1"}, Case{-25000, "-25000"}, Case{1234567, "1234567"},
                          Case{1e15f, "1E+15"}, Case{1.5e-7f, "1.5E-07"}, Case{99.99f, "99.99"}})
        EXPECT_EQ(floatText(c.value), c.text) << c.value;
}

} // namespace
} // namespace cf
