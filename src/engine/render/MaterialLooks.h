#pragma once
#include "engine/render/Material.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cf {

// Gives materials with equal contents one look id, so that identical pieces (stands, lamps,
// blocks) made with materials of their own still batch into one instanced draw. Ids are
// reused once no material holds them, so they stay small.
class MaterialLooks {
public:
    std::uint32_t acquire(const RenderMaterial& material);
    void release(std::uint32_t look);
    std::size_t size() const { return byContents_.size(); }

private:
    struct Entry {
        std::uint32_t look;
        int users;
    };
    std::unordered_map<std::string, Entry> byContents_;
    std::vector<std::string> contentsOf_;  // by look id
    std::vector<std::uint32_t> freeLooks_;
};

} // namespace cf
