#include "engine/core/Log.h"

int main() {
    cf::Log::info("crushfield");
    return 0;
}
