/*
 * Shows the avatar page and runs one change at a time. Choosing a photo goes straight to change(),
 * while clearing asks first in askToClear(). change() holds the busy flag, the error and the
 * temporary file around changeSteps(), which picks, prepares and uploads. updateNow() derives the
 * buttons and the error line from those fields and the user's record, so it has to run after they
 * change.
 */
#include "ui/profile/avatar_editor.h"

#include "base/errors.h"
#include "core/avatars/avatar_image.h"
#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "platform/file_dialogs.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/surfaces.h"
#include "ui/profile/page_column.h"

#include <QFile>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kPreviewSize = 120;
constexpr int kContentWidth = 420;

Label *centredNote(const QString &text)
{
    auto *label = new Label(text);
    label->setColor(theme::kSecondaryText);
    label->setWrapping(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AvatarEditor::AvatarEditor(AppState &state, QWidget *parent)
    : Page("我的头像", parent)
    , m_state(state)
    , m_choose(new Button("选择照片"))
    , m_clear(new Button("清除头像", Button::Kind::Text))
    , m_errorLine(new Label)
{
    setObjectName("avatar-editor");
    m_choose->setObjectName("choose-avatar");
    m_clear->setObjectName("clear-avatar");
    m_errorLine->setObjectName("avatar-editor-error");
    m_errorLine->setColor(theme::kError);
    m_errorLine->setWrapping(true);
    m_errorLine->setAlignment(Qt::AlignHCenter);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, theme::kGapHuge, 0, theme::kGapHuge);
    column->setSpacing(theme::kGapLarge);
    column->addWidget(new PersonAvatar(state, state.user(), {.size = kPreviewSize}), 0, Qt::AlignHCenter);
    column->addWidget(centredNote("组织内的同事会在通讯录和聊天中看到你的头像。"));
    column->addWidget(centredNote("选择不超过 20 MB 的 PNG 或 JPEG 照片。App 会等比缩小后上传，原照片不会改变。"));
    column->addWidget(m_choose, 0, Qt::AlignHCenter);
    column->addWidget(m_clear, 0, Qt::AlignHCenter);
    column->addWidget(m_errorLine);
    column->addStretch();

    setBody(centredColumn(content, kContentWidth));

    // The lambda drops the signal's checked flag, which a direct connection would pass on as the
    // `clear` argument.
    connect(m_choose, &QAbstractButton::clicked, this, [this] { change(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { askToClear(); });
    connect(&m_state, &AppState::changed, this, &AvatarEditor::updateNow);
    updateNow();
}

QString AvatarEditor::error() const
{
    return m_error.value_or(QString());
}

void AvatarEditor::updateNow()
{
    // The preview follows the state by itself; the buttons follow the user's record and the change running.
    const auto &user = m_state.user();
    // No user, no avatar id and an empty id all count as having no avatar, which hides the clear
    // button.
    const bool hasAvatar = user && !user->avatarId().value_or(QString()).isEmpty();
    m_choose->setLabel(m_busy ? "正在更新…" : "选择照片");
    m_choose->setLeadingIcon(m_busy ? Icon() : Icon("image-multiple-outline"));
    m_choose->setBusy(m_busy);
    m_clear->setVisible(hasAvatar);
    m_clear->setEnabled(!m_busy);
    m_errorLine->setText(error());
    m_errorLine->setVisible(m_error.has_value());
}

Task<> AvatarEditor::askToClear()
{
    if (m_busy)
        co_return;
    if (!co_await confirm(*this, "清除头像？", "将恢复显示姓名或数字员工图标。", {.confirmLabel = "清除"}))
        co_return;
    // The question is awaited, so change() tests the busy flag again instead of relying on the
    // test above.
    co_await change(true);
}

Task<> AvatarEditor::change(bool clear)
{
    if (m_busy)
        co_return;
    // Set before the first wait, so that a second call made during the file dialog or the upload
    // returns at once.
    m_busy = true;
    m_error.reset();
    updateNow();
    // The temporary PNG goes once the change is over, whether or not the page is still there.
    auto prepared = std::make_shared<QString>();
    // changeSteps() fills the shared path. It is still empty when the avatar is cleared or the
    // file dialog is cancelled, and then there is nothing to remove.
    const auto removePrepared = qScopeGuard([prepared] {
        if (!prepared->isEmpty())
            QFile::remove(*prepared);
    });
    try {
        co_await changeSteps(clear, prepared);
    } catch (const std::exception &failure) {
        m_error = errorText(failure);
    }
    m_busy = false;
    updateNow();
}

Task<> AvatarEditor::changeSteps(bool clear, std::shared_ptr<QString> prepared)
{
    // Noted before the dialog and the shrinking, since the session can change during either. The
    // weak pointer remembers the session's API without keeping it alive.
    const std::weak_ptr<Api> api = m_state.api();
    const QString userId = m_state.userId();
    // Stays empty when clearing, and goes to updateAvatar() like that.
    std::optional<QString> path;
    if (!clear) {
        const auto chosen = co_await m_state.platform().fileDialogs->openFile({"图片", {"png", "jpg", "jpeg"}});
        if (!chosen || chosen->isEmpty())
            co_return;
        *prepared = co_await prepareAvatarFile(*chosen, m_state.platform().folders.temporary);
        path = *prepared;
    }
    // Signed out or switched meanwhile: nothing goes to the next session.
    if (m_state.api() != api.lock() || !m_state.api() || m_state.userId() != userId)
        co_return;
    co_await m_state.directory().updateAvatar(path);
    // Compared again after the upload, so that a user who has switched meanwhile is not told about
    // the earlier account's avatar.
    if (m_state.api() == api.lock() && m_state.userId() == userId)
        showError(*this, QString(clear ? "已恢复默认头像" : "头像已更新"));
}

} // namespace dravik
