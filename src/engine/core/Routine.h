#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace cf {

// A timed sequence written as a C++20 coroutine:
//
//     Routine Countdown() { label->setText("3"); co_await wait(1); ... }
//
// The scene resumes it: after `wait(s)` once `s` seconds of scaled game time have passed
// (checked after the frame's update), after `nextFrame()` on the next frame, after
// `endOfFrame()` once the frame has been drawn. A routine is owned by the component that
// started it and ends with that component's object.
class Routine {
public:
    enum class Wait { None, Seconds, NextFrame, EndOfFrame };

    struct promise_type {
        Wait wait = Wait::None;
        float seconds = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at birth so the scene decides when it first runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Wait waitKind() const { return handle_ ? handle_.promise().wait : Wait::None; }
    float waitSeconds() const { return handle_ ? handle_.promise().seconds : 0; }
    void resume() {
        handle_.promise().wait = Wait::None;
        handle_.resume();
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
struct RoutineAwait {
    Routine::Wait kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resume after `seconds` of scaled game time.
inline detail::RoutineAwait wait(float seconds) { return {Routine::Wait::Seconds, seconds}; }
inline detail::RoutineAwait nextFrame() { return {Routine::Wait::NextFrame, 0}; }
inline detail::RoutineAwait endOfFrame() { return {Routine::Wait::EndOfFrame, 0}; }

} // namespace cf
