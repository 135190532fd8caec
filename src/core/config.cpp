/*
 * Turns a JSON config into an AppConfig and back, and derives the host to probe and the font sizes
 * for a screen. Reading runs from load through fromJson, which starts from the defaults and lets
 * small readers overwrite the fields the JSON gives. toJson writes the same key names, so a new
 * setting has to be added to both lists. Nothing here keeps state between calls.
 */
#include "core/config.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pos {

const char* appModeLabel(AppMode m) {
    return m == AppMode::live ? "Live" : "Training";
}

std::string hostOfUrl(const std::string& url) {
    std::string s = url;
    if (auto p = s.find("://"); p != std::string::npos) s = s.substr(p + 3);
    if (auto p = s.find_first_of("/?#"); p != std::string::npos) s = s.substr(0, p);
    if (auto p = s.rfind('@'); p != std::string::npos) s = s.substr(p + 1);
    // An IPv6 host is full of colons, so it has to be handled before the port is cut: "[::1]:8080"
    // gives "::1".
    if (!s.empty() && s.front() == '[') {
        auto close = s.find(']');
        return close == std::string::npos ? s : s.substr(1, close - 1);
    }
    if (auto p = s.find(':'); p != std::string::npos) s = s.substr(0, p);
    return s;
}

std::string AppConfig::effectiveProbeHost() const {
    return probeHost.empty() ? hostOfUrl(liveApiHost) : probeHost;
}

namespace {
// Passes the current value as the fallback, which is how a key that is not given keeps its
// default.
void readText(const Json& j, const char* key, std::string& out) {
    out = jr::text(j, key, out);
}

// Merges field by field: a block that gives only "apiKey" still has the default base URL.
void readScb(const Json& j, const char* key, ScbSettings& s) {
    const Json* o = jr::field(j, key);
    if (!o) return;
    readText(*o, "baseUrl", s.baseUrl);
    readText(*o, "apiKey", s.apiKey);
    readText(*o, "apiSecret", s.apiSecret);
    readText(*o, "requestUid", s.requestUid);
    readText(*o, "billerId", s.billerId);
}

void readWallet(const Json& j, const char* key, WalletSettings& s) {
    const Json* o = jr::field(j, key);
    if (!o) return;
    readText(*o, "baseUrl", s.baseUrl);
    readText(*o, "apiKey", s.apiKey);
}

Json scbJson(const ScbSettings& s) {
    return Json{{"baseUrl", s.baseUrl},
                {"apiKey", s.apiKey},
                {"apiSecret", s.apiSecret},
                {"requestUid", s.requestUid},
                {"billerId", s.billerId}};
}
}  // namespace

AppConfig AppConfig::fromJson(const Json& j) {
    AppConfig c;
    readText(j, "liveApiHost", c.liveApiHost);
    readText(j, "trainingApiHost", c.trainingApiHost);
    readText(j, "probeHost", c.probeHost);
    readText(j, "uploadsBase", c.uploadsBase);
    readText(j, "categoryImageBase", c.categoryImageBase);
    readText(j, "menuBase", c.menuBase);
    readText(j, "downloadPage", c.downloadPage);
    readText(j, "contactPhone", c.contactPhone);
    readText(j, "contactEmail", c.contactEmail);
    readText(j, "contactLine", c.contactLine);
    readText(j, "contactWebsite", c.contactWebsite);
    readText(j, "contactAddress", c.contactAddress);
    readScb(j, "scbLive", c.scbLive);
    readScb(j, "scbTraining", c.scbTraining);
    readWallet(j, "walletLive", c.walletLive);
    readWallet(j, "walletTraining", c.walletTraining);
    return c;
}

Json AppConfig::toJson() const {
    return Json{{"liveApiHost", liveApiHost},
                {"trainingApiHost", trainingApiHost},
                {"probeHost", probeHost},
                {"uploadsBase", uploadsBase},
                {"categoryImageBase", categoryImageBase},
                {"menuBase", menuBase},
                {"downloadPage", downloadPage},
                {"contactPhone", contactPhone},
                {"contactEmail", contactEmail},
                {"contactLine", contactLine},
                {"contactWebsite", contactWebsite},
                {"contactAddress", contactAddress},
                {"scbLive", scbJson(scbLive)},
                {"scbTraining", scbJson(scbTraining)},
                {"walletLive", {{"baseUrl", walletLive.baseUrl}, {"apiKey", walletLive.apiKey}}},
                {"walletTraining", {{"baseUrl", walletTraining.baseUrl}, {"apiKey", walletTraining.apiKey}}}};
}

// A file that cannot be opened is an error, not a reason to run on defaults.
AppConfig AppConfig::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot open config " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return fromJson(jr::parse(ss.str()));
}

// The longer side counts, so rotating the screen changes nothing. For 800 x 600 the sum 1400 is
// not large, the base size 8 is raised to 16 and the large size is 24.
ScreenScale setGlobalVariable(double width, double height) {
    ScreenScale s;
    s.isLargeScreen = width + height > 1500;
    const double longest = std::max(width, height);
    s.baseFontSize = std::clamp(longest * 0.01, 16.0, 18.0);
    s.largeFontSize = std::clamp(longest * 0.03, 20.0, 30.0);
    return s;
}

}  // namespace pos
