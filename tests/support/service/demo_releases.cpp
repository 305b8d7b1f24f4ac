#include "support/service/demo_releases.h"

namespace dravik::standin {

QByteArray demoUpdateArchive()
{
    // The end-of-central-directory record alone: a valid archive with no entries.
    QByteArray archive("PK\x05\x06", 4);
    // With the 4 signature bytes this makes 22, the record's full length when its comment is
    // empty.
    archive.append(18, '\0');
    return archive;
}

void seedDemoReleases(Releases &releases)
{
    releases.addRelease(
        "0.6.9+20", "消息撤回与组织文件夹",
        {"两分钟内发送的消息可以撤回", "组织文件支持新建文件夹和移动文件", "断网恢复后自动补齐漏收的消息"},
        {"撤回后，对方可能已经看到通知", "文件夹暂不支持单独设置权限"}, "2026-12-15");
    releases.addRelease("0.6.8", "更快的启动", {"启动时先显示上次的会话列表，再在后台刷新", "头像改为本地缓存"}, {},
                        "2026-11-20");
    releases.addRelease("0.6.5", "论坛与反馈", {"新增论坛，可以提交问题并跟进处理进度"}, {}, "2026-10-02");
    releases.publishUpdate("0.7.0", demoUpdateArchive());
}

} // namespace dravik::standin
