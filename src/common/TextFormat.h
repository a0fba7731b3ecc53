#pragma once
#include <string>

namespace cf {

// The default text form of a float: the shortest text that reads back as the same float,
// whole amounts without decimals ("150000", "0.5", "1E+15").
std::string floatText(float value);

} // namespace cf
