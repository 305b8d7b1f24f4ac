/*
 * Loads the person's organizations through the client held since construction and shows them as
 * tiles, each marked as current or offering a switch. load() and switchTo() change the flags, the
 * list and the error text, then call update(), which derives all visibility from them. After an
 * await, load() asks current() before it stores anything, so an answer obtained with a replaced
 * client is dropped. A successful switch unwinds the navigator to its first entry.
 */
#include "ui/admin/organizations_page.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/organization_management_page.h"
#include "ui/admin/tile_rows.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 720;
constexpr int kSpinnerSize = 32;

} // namespace

OrganizationsPage::OrganizationsPage(AppState &state, QWidget *parent)
    : Page("我的组织", parent)
    , m_state(state)
    , m_api(state.api())
    , m_spinner(new Spinner(kSpinnerSize))
    , m_manage(new Tile("管理当前组织", "成员权限、部门与邀请"))
    , m_manageCard(new Card)
    , m_errorBanner(new Banner(Banner::Kind::Error))
    , m_rowsCard(new Card)
    , m_switchProgress(new ProgressBar)
{
    setObjectName("organizations-page");
    m_manage->setObjectName("organizations-manage");
    m_manage->setLeading(new IconView(Icon("account-cog", Icon::Shape::Outlined)));
    m_manage->addTrailing(new IconView(Icon("chevron-right")));
    auto *manageColumn = new QVBoxLayout(m_manageCard);
    manageColumn->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    manageColumn->addWidget(m_manage);
    m_errorBanner->setObjectName("organizations-error");
    m_errorBanner->setAction("重试");
    m_rowsColumn = new QVBoxLayout(m_rowsCard);
    m_rowsColumn->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    m_rowsColumn->setSpacing(0);
    m_switchProgress->setIndeterminate(true);
    m_switchProgress->setObjectName("organizations-switching");

    auto *list = new ManagedBody(kMaximumWidth, {}, ManagedBody::Scrolling::Pane);
    auto &column = list->column();
    column.addWidget(noteLabel("切换本人已加入的组织。每个组织的成员、消息和文件独立。"));
    column.addWidget(m_manageCard);
    column.addWidget(m_errorBanner);
    column.addWidget(m_rowsCard);
    column.addWidget(m_switchProgress);
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_content = new QWidget;
    auto *stack = new QStackedLayout(m_content);
    // The order matters: update() selects index 0 for the spinner and index 1 for the list.
    stack->addWidget(loading);
    stack->addWidget(list);
    setBody(m_content);
    // The scroll area is made inside the managed body, so it has to be searched for. Pulling it
    // down runs the same load() as the retry button.
    if (auto *pane = list->findChild<QScrollArea *>())
        new PullToRefresh(*pane, [this] { return load(); });

    connect(m_manage, &Tile::clicked, this, [this] {
        // The right is checked at the click as well, not just when the card's visibility was last
        // set.
        if (auto *navigator = Navigator::of(this); navigator && m_state.isOrganizationAdmin())
            navigator->push(new OrganizationManagementPage(m_state));
    });
    connect(m_errorBanner, &Banner::actionPressed, this, [this] { load(); });
    connect(&m_state, &AppState::changed, this, &OrganizationsPage::update);
    // The spinner page is selected before the first request goes out.
    update();
    load();
}

bool OrganizationsPage::current() const
{
    // Compares the client by identity. A page built without a client is never current.
    return m_api && m_state.api() == m_api;
}

Task<> OrganizationsPage::load()
{
    if (!m_api)
        co_return;
    // The local shared pointer keeps the client alive for as long as the request is pending.
    const auto api = m_api;
    try {
        auto organizations = co_await api->list<OrganizationRecord>(ApiPath("organizations"));
        // The client may have been replaced during the await; the list then belongs to the former
        // one and is discarded.
        if (current()) {
            m_organizations = std::move(organizations);
            m_error.clear();
        }
    } catch (...) {
        // The organizations loaded earlier stay in place, so after a failed refresh the banner
        // appears above the old list.
        if (current())
            m_error = errorText(std::current_exception());
    }
    // Nothing raises this flag again, so a later refresh or retry leaves the list on screen
    // instead of bringing back the spinner.
    if (current())
        m_loading = false;
    update();
}

Task<> OrganizationsPage::switchTo(OrganizationRecord organization)
{
    // One switch at a time, and none from a page whose client has been replaced.
    if (m_switching || !current())
        co_return;
    m_switching = true;
    update();
    // The failure is kept for later so that the flag and the progress bar are reset on both
    // outcomes before anything is reported.
    std::exception_ptr failure;
    try {
        co_await m_state.switchOrganization(organization.id());
    } catch (...) {
        failure = std::current_exception();
    }
    m_switching = false;
    update();
    if (failure) {
        showError(*this, "组织切换未完成：" + errorText(failure) + "。若连接中断，请用最初组织的账号重新登录。");
        co_return;
    }
    // Back to the home screen, which is now the new organization's.
    if (Navigator *navigator = Navigator::of(this)) {
        // Pops until one entry is left: with four entries, three pops. A pop that returns false
        // ends the loop, which would otherwise never finish. The loop relies on the local pointer,
        // since this page can be among the entries removed.
        while (navigator->entries().size() > 1 && navigator->pop()) {
        }
    }
}

void OrganizationsPage::update()
{
    // The cast relies on the constructor having given m_content a stacked layout.
    static_cast<QStackedLayout *>(m_content->layout())->setCurrentIndex(m_loading ? 0 : 1);
    m_manageCard->setVisible(m_state.isOrganizationAdmin());
    m_errorBanner->setText(m_error);
    m_errorBanner->setVisible(!m_error.isEmpty());
    m_switchProgress->setVisible(m_switching);
    updateRows();
}

// Works in two steps: the tiles are rebuilt only when the ids call for it, then every row's texts
// and buttons are refreshed, so a renamed organization keeps its tile.
void OrganizationsPage::updateRows()
{
    QStringList ids;
    for (const OrganizationRecord &organization : m_organizations)
        ids.append(organization.id());
    // When this is false, m_rows must be empty, because the new rows are appended and later
    // matched to the organizations by position.
    if (!keepRows(m_rows, ids)) {
        for (const OrganizationRecord &organization : m_organizations) {
            const QString id = organization.id();
            auto *tile = new Tile;
            tile->setObjectName("organization-" + id);
            tile->setLeading(new IconView(Icon("office-building", Icon::Shape::Outlined)));
            auto *currentLabel = new Label("当前组织", theme::TextStyle::Caption);
            currentLabel->setColor(theme::kPrimary);
            tile->addTrailing(currentLabel);
            auto *switchButton = new Button("切换", Button::Kind::Secondary);
            switchButton->setObjectName("organization-switch-" + id);
            switchButton->setDense(true);
            tile->addTrailing(switchButton);
            // The handler captures the id and looks the record up at the click, because a refresh
            // may have replaced the list since the tile was made.
            connect(switchButton, &QAbstractButton::clicked, this, [this, id] {
                for (const OrganizationRecord &each : m_organizations) {
                    if (each.id() == id)
                        switchTo(each);
                }
            });
            m_rowsColumn->addWidget(tile);
            m_rows.append({id, tile, switchButton, currentLabel});
        }
    }
    const auto &here = m_state.organization();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Row i and organization i belong together; a change to either list's order must be made
        // to both.
        const OrganizationRecord &organization = m_organizations.at(i);
        const Row &row = m_rows.at(i);
        // With no organization in the state no row counts as current, and each one offers the
        // switch.
        const bool isCurrent = here && here->id() == organization.id();
        row.tile->setTitle(organization.name());
        // Any role other than exactly "admin" is shown as "成员".
        row.tile->setSubtitle(organization.slug() + " · " + (organization.role() == "admin" ? "管理员" : "成员"));
        row.currentLabel->setVisible(isCurrent);
        row.switchButton->setVisible(!isCurrent);
        // All the buttons are disabled during a switch, not just the one pressed.
        row.switchButton->setEnabled(!m_switching);
    }
    // An empty list would otherwise leave a bare card showing nothing but its margins.
    m_rowsCard->setVisible(!m_rows.isEmpty());
}

} // namespace dravik
