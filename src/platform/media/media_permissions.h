// Whether the user lets the application use the microphone and the camera. A desktop grants both; a system that
// asks the user answers after asking.
#pragma once

#include "base/async.h"

namespace dravik {

class MediaPermissions {
public:
    virtual ~MediaPermissions() = default;

    virtual Task<bool> microphone() { return ready(true); }
    virtual Task<bool> camera() { return ready(true); }
};

} // namespace dravik
