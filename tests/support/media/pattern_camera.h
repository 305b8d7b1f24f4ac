// Cameras for tests: each pushes a test pattern of four coloured bars, and a picture can be checked for it.
#pragma once

#include "platform/media/cameras.h"

namespace dravik::test {

class PatternCameras : public Cameras {
public:
    static constexpr QSize kSize{320, 180};

    // With no cameras, open() fails as on a machine without one.
    explicit PatternCameras(int count = 2)
        : m_count(count)
    {
    }

    std::unique_ptr<FrameSource> open(bool front) override;
    void setCount(int count) { m_count = count; }
    // Which cameras were opened, in order: true for the front one.
    const QList<bool> &opened() const { return m_opened; }

private:
    int m_count;
    QList<bool> m_opened;
};

// Whether the picture shows the pattern's bars, after coding has blurred it a little.
bool showsPattern(const QImage &picture);

} // namespace dravik::test
