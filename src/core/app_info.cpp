/*
 * Converts AppInfo from and to JSON, writing just the fields it keeps, so its output can be read
 * back by fromJson.
 */
#include "core/app_info.h"

namespace pos {

AppInfo AppInfo::fromJson(const Json& j) {
    AppInfo a;
    a.windowAppCurrentVersion = jr::integer(j, "windowAppCurrentVersion", 1);
    a.androidPackageName = jr::text(j, "androidPackageName");
    const Json* ios = jr::field(j, "IOSAppId");
    // An absent id becomes "0", the same as the member's default.
    a.IOSAppId = ios ? jr::asText(*ios) : "0";
    a.passwordResetLink = jr::text(j, "passwordResetLink");
    a.registerLink = jr::text(j, "registerLink");
    // Not kept, but a wrong kind here still makes the answer unreadable.
    for (const char* key : {"androidAppCurrentVersion", "IOSAppCurrentVersion", "macosAppCurrentVersion"})
        jr::integer(j, key, 1);
    // The results are dropped on purpose: the calls matter only for the error they raise on a
    // wrong kind.
    for (const char* key : {"appEmail", "privacyPolicyUrl", "termsOfServiceUrl"}) jr::text(j, key);
    return a;
}

Json AppInfo::toJson() const {
    Json j = Json::object();
    j["windowAppCurrentVersion"] = windowAppCurrentVersion;
    j["androidPackageName"] = androidPackageName;
    j["IOSAppId"] = IOSAppId;
    j["passwordResetLink"] = passwordResetLink;
    j["registerLink"] = registerLink;
    return j;
}

}  // namespace pos
