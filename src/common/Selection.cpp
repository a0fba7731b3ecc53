/*
 * Builds the one Selection on the first call to selection().
 */
#include "common/Selection.h"

namespace cf {

Selection& selection() {
    static Selection current;
    return current;
}

} // namespace cf
