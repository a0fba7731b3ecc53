#pragma once
#include <string>

namespace cf {

// What the operating system offers the game beyond its window: the browser and the clipboard.
// The windowed backend provides it as one of the engine's systems; a headless run has none
// (`Engine::system<SystemShell>()` is null), so game code logs instead.
class SystemShell {
public:
    virtual ~SystemShell() = default;
    // Hands `url` to the system's browser, never to a shell; false when the system refused it.
    virtual bool openUrl(const std::string& url) = 0;
    // Puts `text` on the system clipboard; false when that failed.
    virtual bool copyToClipboard(const std::string& text) = 0;
};

} // namespace cf
