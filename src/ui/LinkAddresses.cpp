/*
 * Reads the page addresses from a JSON document, checks each one and hands an address to the
 * system's browser on request. One bad field makes the whole load throw, so a `LinkAddresses`
 * returned by `load` holds only empty or checked addresses.
 */
#include "ui/LinkAddresses.h"

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SystemShell.h"

#include <algorithm>

namespace cf {
namespace {

// A missing field gives an empty address, the same as an empty text; a field of another type, null
// included, throws.
std::string address(const Json& doc, std::string_view path, const char* field) {
    const auto it = doc.find(field);
    if (it == doc.end()) return {};
    const std::string where = std::string(path) + ": '" + field + "' ";
    if (!it->is_string()) throw AssetError(where + "must be text");
    const std::string url = it->get<std::string>();
    // Printable characters only: a control character or a space has no place in an address.
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c != '\x7f'; });
    if (!url.empty() && (!url.starts_with("https://") || url.size() == 8 || !printable))
        throw AssetError(where + "must be empty or an https:// address without spaces");
    return url;
}

} // namespace

LinkAddresses LinkAddresses::load(Assets& assets, std::string_view path) {
    const Json& doc = assets.document(path);
    if (!doc.is_object()) throw AssetError(std::string(path) + ": must be an object of addresses");
    return {address(doc, path, "instagram"), address(doc, path, "website"), address(doc, path, "youtube"),
            address(doc, path, "discord"), address(doc, path, "store")};
}

// `url` is not checked again here beyond being empty, so callers should pass one that came from
// `LinkAddresses::load`.
void openInBrowser(Engine& engine, const std::string& url) {
    if (url.empty()) return Log::warning("links: this page has no address");
    if (auto* shell = engine.system<SystemShell>()) shell->openUrl(url);
    else Log::info("links: no browser in a headless run; would open " + url);
}

} // namespace cf
