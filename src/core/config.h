#pragma once

#include <string>

#include "core/json_read.h"

namespace pos {

// live: the production server; develop: the training server ("Training" to users).
enum class AppMode { live, develop };

const char* appModeLabel(AppMode m);  // "Live" or "Training"

inline constexpr const char* kAppTitle = "Quorvel POS";
inline constexpr const char* kVersionText = "v1.4.8 build 54";
inline constexpr int kBuildNumber = 54;

// While the server pushes its changes to a device (the client's event stream), how often the
// screens still read what they show, in case a notice was lost on its way.
inline constexpr long long kSafetyReadMs = 5 * 60 * 1000;

// Per-mode settings of an outside payment service.
struct ScbSettings {
    std::string baseUrl;
    std::string apiKey;
    std::string apiSecret;
    std::string requestUid;
    std::string billerId;
};

struct WalletSettings {
    std::string baseUrl;
    std::string apiKey;
};

// Settings given to a build or an installation. Every value has a default that points at
// the local demo shop (server on 127.0.0.1), so a fresh checkout runs without a config file.
struct AppConfig {
    std::string liveApiHost = "http://127.0.0.1:8080/api/v3/";
    std::string trainingApiHost = "http://127.0.0.1:8081/api/v3/";
    // Host probed by the connectivity tick; empty means the live server's own host.
    std::string probeHost;
    std::string uploadsBase = "http://127.0.0.1:8080/uploads/restorants/";
    std::string categoryImageBase = "http://127.0.0.1:8080";
    std::string menuBase = "http://127.0.0.1:8080/menu/";
    std::string downloadPage = "http://127.0.0.1:8080/download";
    std::string contactPhone = "02-000-0000";
    std::string contactEmail = "support@quorvel.example";
    std::string contactLine = "@quorvelpos";
    std::string contactWebsite = "http://127.0.0.1:8080/";
    std::string contactAddress = "Quorvel Co., Ltd., Bangkok 10110";
    ScbSettings scbLive{"http://127.0.0.1:8080/sandbox/scb/", "demo-key", "demo-secret", "demo-request-uid",
                        "010000000000000"};
    ScbSettings scbTraining{"http://127.0.0.1:8081/sandbox/scb/", "demo-key", "demo-secret",
                            "demo-request-uid", "010000000000000"};
    WalletSettings walletLive{"http://127.0.0.1:8080/sandbox/wallet/", "demo-wallet-key"};
    WalletSettings walletTraining{"http://127.0.0.1:8081/sandbox/wallet/", "demo-wallet-key"};

    // The server base URL for a mode; every server path is appended to it.
    const std::string& apiHost(AppMode m) const { return m == AppMode::live ? liveApiHost : trainingApiHost; }
    const ScbSettings& scb(AppMode m) const { return m == AppMode::live ? scbLive : scbTraining; }
    const WalletSettings& wallet(AppMode m) const { return m == AppMode::live ? walletLive : walletTraining; }
    // The host the connectivity probe resolves: probeHost, or the live server's host.
    std::string effectiveProbeHost() const;

    // Reads a JSON config; keys not given keep their defaults. Fails with pos::Error.
    static AppConfig fromJson(const Json& j);
    static AppConfig load(const std::string& path);
    Json toJson() const;
};

// The host part of an URL ("http://h:1/x" -> "h").
std::string hostOfUrl(const std::string& url);

// Screen scale values computed from the screen size in logical pixels.
struct ScreenScale {
    bool isLargeScreen = false;
    double baseFontSize = 16;
    double largeFontSize = 20;
};
ScreenScale setGlobalVariable(double width, double height);

// Order status filter words of the history screen.
inline const char* const statusFillter[] = {"All", "Active", "Close"};

}  // namespace pos
