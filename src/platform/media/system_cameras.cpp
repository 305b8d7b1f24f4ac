#include "base/errors.h"
#include "platform/media/cameras.h"

namespace dravik {

namespace {

class SystemCameras : public Cameras {
public:
    std::unique_ptr<FrameSource> open(bool) override { throw StateError("没有可用的摄像头"); }
};

} // namespace

std::shared_ptr<Cameras> systemCameras()
{
    return std::make_shared<SystemCameras>();
}

} // namespace dravik
