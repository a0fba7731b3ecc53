#pragma once
#include <cstdint>

namespace cf {

// Holds a windowed game to a frame rate and measures each frame's wall time.
class FramePacer {
public:
    FramePacer();
    // Waits until 1/fps s have passed since the previous frame began (no wait for fps 0) and
    // returns the seconds since then; the first frame counts as 1/60 s.
    float nextFrame(int fps);
    // Seconds the previous frame worked, before any wait.
    float busySeconds() const { return busySeconds_; }
    // The previous frame worked far longer than the frames before it (it loaded or built
    // something), not just as long as a slow machine takes for every frame.
    bool previousFrameSpiked() const { return spiked_; }

private:
    uint64_t last_;
    bool first_ = true;
    float busySeconds_ = 0;
    float usualBusySeconds_ = 0;
    bool spiked_ = false;
};

} // namespace cf
