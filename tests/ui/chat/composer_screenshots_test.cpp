/*
 * Takes one composer through its states in a single test and saves a picture of each. The steps
 * build on one another: modes switched on and text typed for one picture are still there for the
 * next, so moving a step changes the pictures after it.
 */
#include "composer_fixture.h"
#include "support/paths.h"
#include "support/screenshots.h"

#include <QDir>
#include <QPixmap>

namespace dravik::test {
namespace {

// Renders the composer in its states for a look at 100 and 200 percent.
class ComposerScreenshots : public ComposerFixture {
protected:
    void save(const QString &name)
    {
        // Settling repeatedly gives work that queues further work a chance to finish before the
        // picture is taken.
        for (int turn = 0; turn < 20; ++turn)
            settle();
        saveScreenshots(*m_window, name);
    }
};

TEST_F(ComposerScreenshots, States)
{
    open(direct());
    save("composer-empty");
    type("明天上午十点开会，记得带上报告。");
    save("composer-text");

    open(group());
    type("请 @");
    save("composer-mention");

    // The text typed for the first pictures was kept as this conversation's draft and comes back
    // here.
    Composer &composer = open(direct());
    click(find("more-button"));
    save("composer-more");
    click(find("more-secret"));
    click(find("more-button"));
    click(find("more-markdown"));
    type("**密码** 4321");
    save("composer-modes");
    click(find("emoji-button"));
    save("composer-emoji");

    const QString folder = m_platform.platform().folders.temporary;
    QDir().mkpath(folder);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x3B, 0x7D, 0xD8));
    ASSERT_TRUE(picture.save(folder + "/p.png"));
    composer.pendingImages().add(std::make_shared<PendingImage>("p.png", folder + "/p.png", 400, 300));
    // Nothing is written to this path, so the picture also covers an image whose file is absent.
    composer.pendingImages().add(std::make_shared<PendingImage>("gone.png", folder + "/gone.png", 400, 300));
    composer.imagesAdded();
    save("composer-images");
}

} // namespace
} // namespace dravik::test
