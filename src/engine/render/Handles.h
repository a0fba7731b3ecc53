#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace cf {

// A slot index plus the slot's generation when the handle was made; a handle to a destroyed
// resource no longer matches and resolves to nothing. The default handle is never valid.
template <class Tag>
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool isValid() const { return generation != 0; }
    friend bool operator==(Handle, Handle) = default;
};

struct MeshTag {};
struct TextureTag {};
struct MaterialTag {};
using MeshId = Handle<MeshTag>;
using TextureId = Handle<TextureTag>;
using MaterialId = Handle<MaterialTag>;

template <class T, class Tag>
class HandlePool {
public:
    Handle<Tag> add(T value) {
        std::uint32_t index;
        if (free_.empty()) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.value = std::move(value);
        slot.alive = true;
        return {index, slot.generation};
    }

    T* get(Handle<Tag> handle) {
        if (handle.index >= slots_.size())
            return nullptr;
        Slot& slot = slots_[handle.index];
        return slot.alive && slot.generation == handle.generation ? &slot.value : nullptr;
    }
    const T* get(Handle<Tag> handle) const {
        return const_cast<HandlePool*>(this)->get(handle);
    }

    // Returns false for a stale or default handle, so destroying twice is harmless.
    bool remove(Handle<Tag> handle) {
        if (!get(handle))
            return false;
        Slot& slot = slots_[handle.index];
        slot.alive = false;
        slot.value = T{};
        if (++slot.generation == 0)
            slot.generation = 1;
        free_.push_back(handle.index);
        return true;
    }

    template <class F>
    void forEach(F&& visit) {
        for (Slot& slot : slots_)
            if (slot.alive)
                visit(slot.value);
    }

    std::size_t size() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 1;
        bool alive = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

} // namespace cf
