#include "net/ProxySettings.h"

#include <cstdlib>

#include "platform/VRegEx.h"

namespace kestrin {

namespace {
// "scheme://user:password@host:port/path" -> "host:port"
std::string serverOfProxyUrl(std::string url) {
    if (const auto scheme = url.find("://"); scheme != std::string::npos) url.erase(0, scheme + 3);
    if (const auto path = url.find('/'); path != std::string::npos) url.erase(path);
    if (const auto at = url.rfind('@'); at != std::string::npos) url.erase(0, at + 1);
    return url;
}

std::string proxyFromEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return serverOfProxyUrl(value);
    }
    return {};
}

// The http entry of a per-protocol list ("http=host:port;ftp=..."), or the text as it is.
std::string httpEntry(std::string server) {
    const auto http = server.find("http=");
    if (http == std::string::npos) return server;
    server.erase(0, http + 5);
    if (const auto end = server.find(';'); end != std::string::npos) server.erase(end);
    return server;
}

std::optional<bool> proxyEnable(TVRegEx& registry) {
    switch (registry.GetDataType("ProxyEnable")) {
        case TRegDataType::rdBinary: {
            const RegistryBytes bytes = registry.ReadBinaryData("ProxyEnable");
            if (bytes.empty()) return std::nullopt;
            return bytes.front() == 1;
        }
        case TRegDataType::rdInteger:
            return registry.ReadInteger("ProxyEnable") != 0;
        default:
            return std::nullopt;
    }
}
}  // namespace

BrowserProxy proxyFromBrowserSettings() {
    BrowserProxy found;
    TVRegEx registry;
    const bool haveKey = registry.OpenKey(kInternetSettingsKey, false);
    std::string server;
    if (haveKey && registry.GetDataType("ProxyServer") == TRegDataType::rdString)
        server = registry.ReadString("ProxyServer");
    if (server.empty()) {
        server = proxyFromEnvironment();
        if (!server.empty()) found.enabled = true;
    }
    server = httpEntry(server);
    if (!server.empty()) {
        found.hasServer = true;
        const auto colon = server.find(':');
        found.address = server.substr(0, colon);
        found.port = colon == std::string::npos ? "80" : server.substr(colon + 1);
    }
    if (haveKey) {
        if (const auto enabled = proxyEnable(registry)) found.enabled = enabled;
    }
    return found;
}

}  // namespace kestrin
