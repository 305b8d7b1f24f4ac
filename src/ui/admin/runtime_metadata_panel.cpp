/*
 * Shows what an agent's host has reported about itself and lets an administrator declare host
 * name, version and model. load() and save() each send one request and feed the returned record to
 * apply(), which fills the fields; update() then derives every label, visibility and enabled state
 * from the record, the flags and the error. Both take a number from a shared generation counter,
 * and an answer whose number is no longer the latest is ignored. authorityChanged() advances the
 * same counter, which cuts off pending answers.
 */
#include "ui/admin/runtime_metadata_panel.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/kit/button.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;

// A reported value as shown: "未确认" when it is missing or empty.
QString reported(const QString &value)
{
    return value.isEmpty() ? QString("未确认") : value;
}

// Anything but the two known sources, an empty one included, is shown as unconfirmed.
QString sourceLabel(const QString &source)
{
    if (source == "configured")
        return "配置声明";
    if (source == "observed")
        return "宿主观察声明";
    return "未确认";
}

Label *strong(const QString &text)
{
    return new Label(text, theme::TextStyle::BodyStrong);
}

// The exception is rethrown to learn its type. The pointer must not be null, which holds in save()
// because it asks only when no record was produced. A status of 401 or 403 gives true; 500, or an
// error that is no ApiException, gives false.
bool refusedAccess(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.status() == kUnauthorized || error.status() == kForbidden;
    } catch (...) {
        return false;
    }
}

} // namespace

RuntimeMetadataPanel::RuntimeMetadataPanel(AppState &state, QString memberId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_memberId(std::move(memberId))
    , m_scope(state)
    , m_card(new Card)
    , m_progress(new ProgressBar)
    , m_noReport(new Label("宿主尚未报告，当前运行值未确认"))
    , m_report(new QWidget)
    , m_reportTitle(strong({}))
    , m_reportHost(new Label)
    , m_reportModel(new Label)
    , m_reportSource(new Label)
    , m_updatedAt(noteLabel({}))
    , m_hostName(new TextField("宿主名称"))
    , m_hostVersion(new TextField("宿主版本（选填）"))
    , m_model(new TextField("模型标识（选填）"))
    , m_errorLine(new Label)
    , m_save(new Button("保存填写资料", Button::Kind::Primary))
    , m_refresh(new Button("刷新宿主报告", Button::Kind::Text))
{
    setObjectName("runtime-metadata-panel");
    m_progress->setIndeterminate(true);
    m_noReport->setObjectName("runtime-no-report");
    m_noReport->setWrapping(true);
    m_reportTitle->setObjectName("runtime-report-title");
    m_reportHost->setObjectName("runtime-report-host");
    m_reportModel->setObjectName("runtime-report-model");
    m_reportSource->setObjectName("runtime-report-source");
    m_updatedAt->setObjectName("runtime-updated-at");
    m_hostName->setObjectName("runtime-host-name");
    m_hostName->setHint("例如 Codex、QZR");
    m_hostVersion->setObjectName("runtime-host-version");
    m_model->setObjectName("runtime-model");
    m_errorLine->setObjectName("runtime-error");
    m_errorLine->setWrapping(true);
    m_errorLine->setColor(theme::kError);
    m_save->setObjectName("runtime-save");
    m_refresh->setObjectName("runtime-refresh");

    auto *reportColumn = new QVBoxLayout(m_report);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    reportColumn->setSpacing(theme::kGapSmall);
    reportColumn->addWidget(m_reportTitle);
    reportColumn->addWidget(m_reportHost);
    reportColumn->addWidget(m_reportModel);
    reportColumn->addWidget(m_reportSource);
    // This note sits inside the report widget, so it appears and disappears together with the
    // reported values.
    reportColumn->addWidget(noteLabel("由宿主自行报告，未经平台独立认证。"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(theme::kGap);
    buttons->addWidget(m_save);
    buttons->addWidget(m_refresh);
    buttons->addStretch();

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(new Label("运行资料 · 仅管理员可见", theme::TextStyle::Title));
    column->addWidget(
        noteLabel("填写宿主软件和模型标识，不填写机器名、密钥、服务地址或本地路径。资料不会改变宿主配置。"));
    column->addWidget(m_progress);
    column->addWidget(m_noReport);
    column->addWidget(m_report);
    column->addWidget(strong("管理员填写"));
    column->addWidget(m_updatedAt);
    column->addWidget(m_hostName);
    column->addWidget(m_hostVersion);
    column->addWidget(m_model);
    column->addWidget(m_errorLine);
    column->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { load(); });
    // One signal covers every state change; the handler itself sorts out whether the panel is
    // affected.
    connect(&m_state, &AppState::changed, this, &RuntimeMetadataPanel::authorityChanged);
    update();
    load();
}

Task<> RuntimeMetadataPanel::load()
{
    const auto api = m_state.api();
    // Tested before the counter moves, so a call that cannot send anything does not invalidate a
    // pending one.
    if (!current() || !api)
        co_return;
    // If this load holds 4 and authorityChanged() moves the counter to 5 during the await, the
    // answer arrives with 4 and is dropped.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    update();
    // Both outcomes are carried past the try block, so success and failure go through the same
    // check for staleness.
    std::exception_ptr failure;
    std::optional<RuntimeMetadataRecord> record;
    try {
        record = RuntimeMetadataRecord(co_await api->get(ApiPath("members") / m_memberId / "runtime-metadata"));
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale answer touches neither the fields nor the flags, which by now may describe something
    // newer.
    if (!current() || generation != m_generation)
        co_return;
    if (record) {
        apply(*record);
    } else {
        // After a failed load the previous values are removed, so they are not taken for the
        // current ones beside the error.
        clear();
        m_error = errorText(failure);
    }
    m_loading = false;
    update();
}

Task<> RuntimeMetadataPanel::save()
{
    const auto api = m_state.api();
    // The saving flag is tested as well as the button being disabled, because save() can also be
    // entered without the button.
    if (!current() || m_saving || !api)
        co_return;
    const QString hostName = m_hostName->text().trimmed();
    const QString hostVersion = m_hostVersion->text().trimmed();
    const QString model = m_model->text().trimmed();
    // The limits count UTF-8 bytes after trimming, not characters: "模型" is two characters but six
    // bytes. A text that is too long is refused here, before the counter moves and a request is
    // sent, and what was typed stays in the fields.
    if (utf8Length(hostName) > kHostTextBytes || utf8Length(hostVersion) > kHostTextBytes ||
        utf8Length(model) > kModelBytes) {
        m_error = kTooLong;
        update();
        co_return;
    }
    const quint64 generation = ++m_generation;
    m_saving = true;
    m_error.clear();
    update();
    // All three values are sent every time, so a field the administrator has emptied goes out as
    // an empty string instead of being left out.
    const OrderedJson body{{"host_name", hostName}, {"host_version", hostVersion}, {"model", model}};
    std::exception_ptr failure;
    std::optional<RuntimeMetadataRecord> record;
    try {
        record = RuntimeMetadataRecord(
            co_await api->request("PATCH", ApiPath("members") / m_memberId / "runtime-metadata", body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current() || generation != m_generation)
        co_return;
    if (record) {
        // The fields take the values from the service's answer, which replace what was typed.
        apply(*record);
    } else {
        // Only a refusal of access wipes the panel. After any other failure, such as a lost
        // connection, the typed values stay so that saving can be tried again.
        if (refusedAccess(failure))
            clear();
        m_error = errorText(failure);
    }
    m_saving = false;
    update();
}

// Overwrites the three fields, including unsaved text; a record without a declaration empties
// them. The caller has to run update() afterwards to show the report.
void RuntimeMetadataPanel::apply(const RuntimeMetadataRecord &record)
{
    m_record = record;
    const auto declared = record.declared();
    m_hostName->setText(declared ? declared->hostName() : QString());
    m_hostVersion->setText(declared ? declared->hostVersion() : QString());
    m_model->setText(declared ? declared->model() : QString());
}

void RuntimeMetadataPanel::clear()
{
    m_record.reset();
    m_hostName->setText({});
    m_hostVersion->setText({});
    m_model->setText({});
}

// Does nothing while the panel is still current, so ordinary state changes do not disturb typing.
// Otherwise it drops the record and the entered text.
void RuntimeMetadataPanel::authorityChanged()
{
    if (current())
        return;
    // Advanced first, so a request still under way finds its number outdated and cannot fill the
    // cleared panel again.
    ++m_generation;
    clear();
    // The dropped answers will not reset these flags, so it is done here.
    m_saving = false;
    m_loading = false;
    m_error.clear();
    update();
}

void RuntimeMetadataPanel::update()
{
    setVisible(current());
    // Without a record both parts are absent, and each may also be missing from a record that
    // exists.
    const auto report = m_record ? m_record->reported() : std::nullopt;
    const auto declared = m_record ? m_record->declared() : std::nullopt;
    const bool idle = !m_loading && !m_saving;
    m_progress->setVisible(m_loading);
    // During a load it is not yet known whether a report exists, so the note waits. A report
    // already shown stays visible while it is being refreshed.
    m_noReport->setVisible(!report && !m_loading);
    m_report->setVisible(report.has_value());
    if (report) {
        m_reportTitle->setText(report->isCurrentInstance() ? "宿主报告 · 当前实例"
                                                           : "宿主报告 · 历史实例（非当前运行值）");
        // Host name and version are replaced separately: if both are empty the line reads "宿主：未确认
        // 未确认".
        m_reportHost->setText("宿主：" + reported(report->hostName()) + "  " + reported(report->hostVersion()));
        m_reportModel->setText("模型：" + reported(report->model()));
        const auto at = report->reportedAt();
        // For the source "observed" the line reads "依据：宿主观察声明 · " followed by the time, which is
        // left out when the report has none.
        m_reportSource->setText("依据：" + sourceLabel(report->modelSource()) + " · " +
                                (at ? shortTime(*at) : QString()));
    }
    const auto updatedAt = declared ? declared->updatedAt() : std::nullopt;
    // The line depends on the declaration, not on its time, which can be absent on its own.
    m_updatedAt->setVisible(declared.has_value());
    m_updatedAt->setText("更新于 " + (updatedAt ? shortTime(*updatedAt) : QString()));
    // The fields are locked during a request because apply() would overwrite anything typed in the
    // meantime.
    for (TextField *field : {m_hostName, m_hostVersion, m_model})
        field->setEnabled(idle);
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_save->setLabel(m_saving ? "保存中…" : "保存填写资料");
    m_save->setEnabled(idle);
    m_refresh->setEnabled(idle);
}

} // namespace dravik
