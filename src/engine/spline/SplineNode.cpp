/*
 * Reads a node's link to its predecessor; no link is fine, an unresolvable one fails.
 */
#include "engine/spline/SplineNode.h"

#include "engine/core/Fields.h"

namespace cf {

void SplineNode::configure(const Fields& f) {
    previous = f.component<SplineNode>("previous");
    if (f.has("previous") && !previous) f.fail("previous", "names an object without a SplineNode");
}

} // namespace cf
