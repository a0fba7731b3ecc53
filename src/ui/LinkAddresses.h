#pragma once
#include <string>
#include <string_view>

namespace cf {

class Assets;
class Engine;

// The addresses of the maker's pages, from a data file. Each is empty (no page: its control
// is hidden) or a web address.
struct LinkAddresses {
    std::string instagram, website, youtube, discord, store;

    // Throws AssetError naming the file and field for an address that is not text, or not an
    // https:// address: nothing else may reach the system's opener.
    static LinkAddresses load(Assets& assets, std::string_view path);
};

// Opens `url` in the system's browser; a headless run only logs it.
void openInBrowser(Engine& engine, const std::string& url);

} // namespace cf
