// The version of the client that is running, as release notes and the update check compare it.
#pragma once

namespace dravik {

inline constexpr auto kInstalledVersion = "0.6.9+20";

} // namespace dravik
