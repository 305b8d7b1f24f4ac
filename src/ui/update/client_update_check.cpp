/*
 * Carries one check from the manifest to the user's choice. maybePromptClientUpdate guards the run
 * with the flags kept in AppState, then hands over to promptSteps, which fetches, asks and opens
 * the download dialog. The screen or the session can go during an await; promptSteps then throws
 * CheckLeft, and the outer function turns that into an empty result.
 */
#include "ui/update/client_update_check.h"

#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/update/update_download.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/update/client_update_prompt.h"
#include "ui/update/update_download_dialog.h"

namespace dravik {
namespace {

// The screen is gone, or another session has taken over.
struct CheckLeft {};

UpdateDownloadPlace downloadPlace(const AppState &state, const Api &api)
{
    return {.folder = state.platform().folders.applicationSupport + "/updates", .tls = api.tls()};
}

// Throws instead of returning null, so callers can use the result at once. A context that is gone
// and one without a navigator end the check alike.
Navigator &navigatorOf(const QPointer<QWidget> &context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        throw CheckLeft();
    return *navigator;
}

Task<std::optional<AppUpdate>> promptSteps(AppState &state, QPointer<QWidget> context, std::shared_ptr<Api> api,
                                           bool manual)
{
    // To be called after an await, before the context or the session is used again. The
    // coroutine's own pointer keeps the old Api alive, so a new session's Api cannot have the same
    // address.
    const auto requireStill = [&] {
        if (!context || state.api() != api)
            throw CheckLeft();
    };
    const std::optional<AppUpdate> update = co_await fetchClientUpdate(api);
    requireStill();
    if (!update) {
        if (manual)
            showError(*context, "当前已是最新版本");
        co_return std::nullopt;
    }
    const std::optional<QString> ignored = co_await ignoredClientUpdateVersion(state.platform().secureStorage);
    requireStill();
    // An ignored version is still returned, so that the caller can offer it without a dialog. With
    // 1.4.0 ignored, an automatic check that finds 1.4.0 stops here, while a manual one goes on to
    // ask.
    if (!manual && ignored == update->version)
        co_return update;

    const ClientUpdateChoice choice = co_await showClientUpdatePrompt(navigatorOf(context), *update, !manual);
    requireStill();
    if (choice == ClientUpdateChoice::Download) {
        auto *dialog = new UpdateDownloadDialog(*update, clientUpdateAddress(*api, *update), downloadPlace(state, *api),
                                                state.platform().opener);
        co_await navigatorOf(context).open(dialog);
    } else if (choice == ClientUpdateChoice::Ignore) {
        co_await settled(ignoreClientUpdateVersion(state.platform().secureStorage, update->version));
        if (context)
            showError(*context, "已忽略 " + update->version + "，可在“我 → 版本更新”中查看或手动更新");
    }
    co_return update;
}

} // namespace

Task<std::optional<AppUpdate>> maybePromptClientUpdate(AppState &state, QPointer<QWidget> context, bool manual)
{
    ClientUpdateChecks &checks = state.clientUpdateChecks();
    // A manual check is held back only by one that is still running, an automatic one also by
    // automaticDone.
    if (checks.running || (!manual && checks.automaticDone))
        co_return std::nullopt;
    const std::shared_ptr<Api> api = state.api();
    if (!api)
        co_return std::nullopt;
    checks.running = true;
    // Set before the first await, and by a manual check too, which thus takes the place of the
    // automatic one.
    checks.automaticDone = true;
    const auto release = finally(&state, [&checks] { checks.running = false; });
    try {
        co_return co_await promptSteps(state, context, api, manual);
    } catch (const CheckLeft &) {
    } catch (const Abandoned &) {
        // The navigator went, and the screen with it.
    } catch (const std::exception &) {
        // Only a failure lets the automatic check run again. The two handlers above leave
        // automaticDone set.
        checks.automaticDone = false;
        if (manual && context)
            showError(*context, "检查更新失败，请稍后重试");
    }
    co_return std::nullopt;
}

} // namespace dravik
