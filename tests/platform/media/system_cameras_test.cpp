// The system's cameras through the camera plugin. Test machines have no video device, and none can be made, so this
// covers loading the plugin and the way a machine without a camera answers.
#include "base/errors.h"
#include "platform/media/cameras.h"
#include "support/paths.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(SystemCamerasTest, AMachineWithoutACameraOrWithoutThePluginHasNoneToOpen)
{
    for (const auto &folder : {test::buildPath("data"), test::buildPath("no-such-folder")}) {
        SCOPED_TRACE(folder.toStdString());
        auto cameras = systemCameras(folder);
        for (const bool front : {true, false}) {
            try {
                cameras->open(front);
                ADD_FAILURE() << "a camera opened";
            } catch (const StateError &error) {
                EXPECT_EQ(error.message(), "没有可用的摄像头");
            }
        }
    }
}

} // namespace
} // namespace dravik
