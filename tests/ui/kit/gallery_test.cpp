// Renders the kit's pieces to PNG files in the build folder's "gallery", at 100, 150 and 200 percent, to be looked
// at; "@window" is what the window shows at the scale it runs with (QT_SCALE_FACTOR=2 for 200 percent).

#include "kit_fixture.h"

#include "base/async.h"
#include "support/paths.h"
#include "support/wait.h"
#include "ui/kit/badge.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/chip.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/sheet.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"
#include "ui/kit/toggles.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

// Goes into a chip, a label, list rows and a menu item, so the pictures show at once if one of
// them reads it as markup or as a shortcut.
constexpr auto kTrickyName = "<img src=x>&a %2";

// A round stand-in for an avatar.
class Disc : public QWidget {
public:
    Disc(QColor color, QString letter, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
        , m_letter(std::move(letter))
    {
        // Equal sides make the ellipse a circle; the size is fixed so that a layout can't stretch
        // it.
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen for the disc, or it would get an outline. The white pen set afterwards is for the
        // letter.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Qt::white);
        painter.setFont(theme::font(theme::TextStyle::Title));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QColor m_color;
    QString m_letter;
};

// The tests build their widgets, show them and hand them to save(). Apart from the saving itself
// little is asserted, because the pictures are meant for the eye.
class Gallery : public KitTest {
protected:
    // Writes four pictures for each name: three drawn again at a fixed scale, and one grabbed at
    // the scale the window runs with. An ASSERT that fails leaves just this function, so the
    // calling test goes on to its next picture.
    void save(QWidget *widget, const QString &name)
    {
        // Layout and repaints still waiting in the event loop have to be done first, or the
        // picture would show the state before them.
        settle();
        QDir().mkpath(buildPath("gallery"));
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            // The pixmap is sized in device pixels: a panel of 860 by 480 at a scale of 1.5 gets
            // 1290 by 720.
            QPixmap pixmap((QSizeF(widget->size()) * scale).toSize());
            // With the ratio set, render() keeps painting in logical coordinates and fills the
            // larger pixmap with finer detail. Without it the widget would cover just the top left
            // part.
            pixmap.setDevicePixelRatio(scale);
            // A new pixmap has undefined content, and a widget that paints no background of its
            // own would let it show through.
            pixmap.fill(theme::kBackground);
            widget->render(&pixmap);
            // QString::number() writes 1.0 as "1", so the names end in "@1x.png", "@1.5x.png" and
            // "@2x.png".
            const QString path = buildPath("gallery/" + name + "@" + QString::number(scale) + "x.png");
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
        const QString shown = buildPath("gallery/" + name + "@window.png");
        ASSERT_TRUE(widget->grab().save(shown)) << shown.toStdString();
    }

    // Puts the content on a panel in the surface colour. The panel becomes the content's parent,
    // so whoever deletes the panel deletes both.
    QWidget *surface(QWidget *content)
    {
        auto *panel = new QWidget;
        // A plain QWidget doesn't fill itself when it is a child, so the palette colour below
        // would have no effect without this.
        panel->setAutoFillBackground(true);
        QPalette colors = panel->palette();
        colors.setColor(QPalette::Window, theme::kSurface);
        panel->setPalette(colors);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        return panel;
    }

    Tile *conversation(const QString &title, const QString &preview, const QString &time, int unread, QColor color)
    {
        auto *tile = new Tile(title, preview);
        // The letter is the title's first character, whatever it is: the title that starts with a
        // tag gets "<".
        tile->setLeading(new Disc(color, title.left(1)));
        tile->setMeta(time);
        tile->setBadge(unread);
        return tile;
    }
};

TEST_F(Gallery, Controls)
{
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    // Two columns. The rows of buttons and icons span both, and below them the fields stand side
    // by side.
    grid->setContentsMargins(28, 24, 28, 24);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(18);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(new Button("登录组织"));
    buttons->addWidget(new Button("取消", Button::Kind::Secondary));
    buttons->addWidget(new Button("了解更多", Button::Kind::Text));
    buttons->addWidget(new Button("删除成员", Button::Kind::Danger));
    auto *disabled = new Button("下一步");
    // Disabled and busy buttons are placed in the same row, so that the two looks can be told
    // apart.
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto *busy = new Button("登录组织");
    busy->setBusy(true);
    buttons->addWidget(busy);
    auto *withIcon = new Button("发起群聊", Button::Kind::Secondary);
    withIcon->setLeadingIcon(Icon("account-multiple-plus-outline"));
    buttons->addWidget(withIcon);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 2);

    auto *icons = new QHBoxLayout;
    // The icon's name serves as the button's label as well, since nobody reads it in the picture.
    for (const auto *name :
         {"refresh", "dots-vertical", "plus-circle-outline", "account-cog-outline", "office-building"})
        icons->addWidget(new IconButton(Icon(name), name));
    auto *badged = new IconButton(Icon("bell-outline"), "通知");
    badged->setBadge(128);
    icons->addWidget(badged);
    auto *current = new IconButton(Icon("domain"), "当前组织");
    current->setHighlighted(true);
    icons->addWidget(current);
    icons->addSpacing(20);
    // One digit, two digits and a number past the limit, which shows as "99+", to compare the
    // badge's widths.
    for (const int count : {1, 42, 100})
        icons->addWidget(new Badge(count));
    icons->addSpacing(20);
    auto *chosen = new Chip("全部成员");
    chosen->setChecked(true);
    icons->addWidget(chosen);
    icons->addWidget(new Chip("研发中心 / 平台组"));
    auto *tricky = new Chip(kTrickyName);
    icons->addWidget(tricky);
    icons->addStretch(1);
    grid->addLayout(icons, 1, 0, 1, 2);

    auto *address = new TextField("服务地址");
    address->setHint("https://im.example.com");
    grid->addWidget(address, 2, 0, Qt::AlignTop);
    auto *account = new TextField("账号");
    account->setText("zhangwei");
    // The error stands beside a field without one. Both are aligned to the top of their row, so
    // the extra line can't shift the neighbour.
    account->setError("账号或密码错误");
    grid->addWidget(account, 2, 1, Qt::AlignTop);
    auto *password = new TextField("密码", TextField::Mode::Password);
    password->setText("correct horse");
    grid->addWidget(password, 3, 0, Qt::AlignTop);
    auto *search = new TextField({}, TextField::Mode::Search);
    search->setHint("搜索会话");
    grid->addWidget(search, 3, 1, Qt::AlignTop);
    auto *area = new TextArea("完整邀请内容", 3, 6);
    area->setText("{\"server_url\": \"https://im.example.com\",\n \"invite_token\": \"…\"}");
    grid->addWidget(area, 4, 0, Qt::AlignTop);

    auto *misc = new QVBoxLayout;
    auto *tabs = new TabBar;
    tabs->addTab("连接");
    tabs->addTab("授权记录");
    tabs->addTab("邮件自动化");
    misc->addWidget(tabs);
    auto *progress = new QHBoxLayout;
    progress->addWidget(new Spinner);
    auto *bar = new ProgressBar;
    bar->setValue(0.62);
    progress->addWidget(bar, 1);
    misc->addLayout(progress);
    auto *literal = new Label(QString("名字：") + kTrickyName);
    misc->addWidget(literal);
    auto *elided = new Label("一段很长很长的说明文字，放不下的部分应当以省略号结束，而不是把旁边的控件挤开");
    // The cap makes the sentence too long for its label even though the column has room to spare.
    elided->setMaximumWidth(300);
    misc->addWidget(elided);
    auto *emoji = new QHBoxLayout;
    emoji->addWidget(new Label("表情 😀 👍 ❤️"));
    auto *panelCell = new Label("⚠️ ✌️ 🎉");
    // The first label mixes emoji into ordinary text, while this one uses the emoji font directly,
    // so the two ways can be compared.
    panelCell->setFont(theme::emojiFont(20));
    emoji->addWidget(panelCell);
    emoji->addStretch(1);
    misc->addLayout(emoji);
    grid->addLayout(misc, 4, 1, Qt::AlignTop);
    // Row 5 is empty and takes the spare height, which keeps rows 0 to 4 together at the top.
    grid->setRowStretch(5, 1);

    // The panel has no parent, so the pointer owns it, and with it everything built above.
    const std::unique_ptr<QWidget> panel(surface(body));
    panel->resize(860, 480);
    panel->show();
    // Focus with a Tab reason, as if reached by keyboard, so the picture includes the look of a
    // focused field.
    address->setFocus(Qt::TabFocusReason);
    save(panel.get(), "controls");
}

TEST_F(Gallery, ConversationList)
{
    auto *page = new Page("消息");
    page->addAction(new IconButton(Icon("dots-vertical"), "会话列表选项"));
    page->addAction(new IconButton(Icon("plus-circle-outline"), "发起群聊"));
    page->addAction(new IconButton(Icon("refresh"), "刷新"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(4);
    auto *search = new TextField({}, TextField::Mode::Search);
    search->setHint("搜索会话");
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 6);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    column->addWidget(
        conversation("产品研发群", "李娜：下午三点评审，记得带原型", "09:05", 3, QColor(0x5B, 0x8D, 0xEF)));
    auto *selected = conversation("王芳", "好的，我看一下", "08:41", 0, QColor(0xF0, 0x9A, 0x4A));
    // One row is selected, so its highlight can be judged next to ordinary rows.
    selected->setSelected(true);
    column->addWidget(selected);
    column->addWidget(conversation("小维 · 数字员工", "已为你整理好本周的周报草稿，请查收。这一段很长的预览会被截断",
                                   "昨天", 128, QColor(0x0C, 0xA6, 0x6B)));
    // The preview has a tag and an ampersand too, which tries the subtitle as well as the title.
    column->addWidget(conversation(kTrickyName, "<b>不是粗体</b> & 不是快捷键", "12/31", 0, QColor(0x9B, 0x6B, 0xD6)));
    auto *member = new Tile("陈磊", "数字员工");
    member->setLeading(new Disc(QColor(0x3D, 0xB3, 0xA0), "陈"));
    // A button at the end of the tile takes the place where the other rows have a time and a
    // badge.
    member->addTrailing(new IconButton(Icon("dots-vertical"), "员工管理"));
    column->addWidget(member);
    column->addStretch(1);
    page->setBody(body);

    auto *rail = new NavigationBar(NavigationBar::Placement::Rail);
    rail->setHeader(new Disc(QColor(0xF0, 0x9A, 0x4A), "我"));
    // The first entry spells out std::pair, which settles the element type; the entries after it
    // are converted to it.
    for (const auto &[icon, label] : {std::pair{"chat", "消息"},
                                      {"card-account-details", "通讯录"},
                                      {"folder", "文件"},
                                      {"forum", "反馈"},
                                      {"briefcase", "工作"},
                                      {"account", "我"}})
        rail->addItem(icon, label);
    rail->setBadge(0, 7);

    auto *empty = new Page;
    empty->setBody(new EmptyState(Icon("forum-outline"), "把同事连在一起", "从通讯录开始聊天，或点击右上角创建群聊"));

    // Stands in for the wide home screen: rail, list page, dividing line and empty chat from left
    // to right. The window owns them through its layout.
    const auto window = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rail);
    page->setFixedWidth(340);
    row->addWidget(surface(page));
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    // The line is a bare widget one pixel wide, which needs the fill and the palette to be seen.
    divider->setAutoFillBackground(true);
    QPalette colors = divider->palette();
    colors.setColor(QPalette::Window, theme::kDivider);
    divider->setPalette(colors);
    row->addWidget(divider);
    row->addWidget(empty, 1);
    window->resize(1000, 560);
    window->show();
    save(window.get(), "conversations");
}

TEST_F(Gallery, FormsAndCards)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *card = new Card;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setSpacing(12);
    cardColumn->addWidget(new Label("通知", theme::TextStyle::Heading));
    // One switch on and one off, so both looks are in the picture.
    for (const auto &[text, on] : {std::pair{"新消息提醒", true}, {"来电铃声", false}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(new Label(text));
        auto *toggle = new Switch;
        toggle->setChecked(on);
        row->addWidget(toggle);
        cardColumn->addLayout(row);
    }
    cardColumn->addWidget(new Divider);
    auto *checked = new CheckBox("关闭窗口时最小化到托盘");
    checked->setChecked(true);
    cardColumn->addWidget(checked);
    cardColumn->addWidget(new CheckBox("开机时启动"));
    auto *off = new CheckBox("不可用的选项");
    off->setEnabled(false);
    cardColumn->addWidget(off);
    column->addWidget(card);

    auto *loading = new ProgressBar;
    // No value is set here, as this bar stands for work whose length isn't known, unlike the bar
    // at 0.62 among the controls.
    loading->setIndeterminate(true);
    column->addWidget(loading);
    auto *failed = new Banner;
    failed->setText(
        "加载失败：无法连接服务（连接超时）。请检查网络后重试；如果问题一直存在，请联系组织管理员。这一句放不下，会在第二行末尾省略。");
    failed->setAction("重试");
    column->addWidget(failed);
    auto *department = new ChoiceField("部门");
    department->setItems({{.value = "", .text = "全部成员"}, {.value = "d1", .text = "研发中心 / 平台组"}});
    department->setValue("d1");
    column->addWidget(department);
    auto *none = new ChoiceField("上级部门");
    // This field gets neither items nor a value, so the placeholder shows where a choice would be.
    none->setPlaceholder("不选择");
    column->addWidget(none);

    // The list doesn't own its model. The model is declared before the window, so it is destroyed
    // after it and the list can't outlive it.
    QStandardItemModel model;
    for (const auto &[name, on] : {std::pair{"王芳", true}, {"陈磊", false}, {"小维", true}}) {
        auto *item = new QStandardItem(name);
        item->setData(on, TileRole::Checked);
        // name is a plain C string, and comparing that with a literal would compare addresses;
        // QString compares the text.
        item->setData(QString(name) == "小维" ? "数字员工" : "团队成员", TileRole::Subtitle);
        model.appendRow(item);
    }
    auto *members = new TileList;
    members->setModel(&model);
    members->setDense(true);
    column->addWidget(members, 1);

    // Taken over late, once the content is complete. No surface() panel here, so the background is
    // the one save() fills in.
    const std::unique_ptr<QWidget> window(body);
    window->resize(420, 640);
    window->show();
    save(window.get(), "forms");
}

TEST_F(Gallery, LongList)
{
    // Declared before the panel that holds the list, so the list is destroyed first and its model
    // stays valid throughout.
    QStandardItemModel model;
    const QList<QColor> colors = {QColor(0x5B, 0x8D, 0xEF), QColor(0xF0, 0x9A, 0x4A), QColor(0x0C, 0xA6, 0x6B),
                                  QColor(0x9B, 0x6B, 0xD6)};
    const QStringList names = {"产品研发群", "王芳", "小维 · 数字员工", kTrickyName, "市场部周会", "陈磊"};
    for (int row = 0; row < 2000; ++row) {
        // Six names repeat over the 2000 rows: row 6 has the name of row 0 again.
        auto *item = new QStandardItem(names[row % names.size()]);
        item->setData(row == 2 ? "我" : "", TileRole::Trailing);
        item->setData(QString("第 %1 条预览：下午三点评审，记得带原型和上周的数据").arg(row), TileRole::Subtitle);
        item->setData(row < 3 ? "09:05" : "3/7", TileRole::Meta);
        // Row 0 has 3 unread messages, row 3 has 100 to get past the limit, and the rest have
        // none.
        item->setData(row == 0 ? 3 : row == 3 ? 100 : 0, TileRole::Badge);
        item->setData(row == 1, TileRole::Selected);
        model.appendRow(item);
    }
    auto *list = new TileList;
    list->setModel(&model);
    // The colours are captured by reference, which holds because they are declared before the
    // panel and so outlive the list that keeps this painter.
    list->setLeadingPainter([&colors](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        painter.setPen(Qt::NoPen);
        // Four colours against six names, so rows 0 and 6 share a name but not a colour; the
        // pattern repeats every 12 rows.
        painter.setBrush(colors[index.row() % colors.size()]);
        painter.drawEllipse(rect);
        painter.setPen(Qt::white);
        painter.setFont(theme::font(theme::TextStyle::Title));
        painter.drawText(rect, Qt::AlignCenter, index.data().toString().left(1));
    });
    const std::unique_ptr<QWidget> panel(surface(list));
    panel->resize(360, 420);
    panel->show();
    save(panel.get(), "tile-list");

    // Half-way through a swipe of the third row.
    list->setSwipeAction(Icon("eye-off-outline"), [](const QPersistentModelIndex &) { return ready(false); });
    // Starts 120 pixels right of the row's centre, because the swipe goes 120 to the left and so
    // ends on the centre, still inside the row.
    const QPoint from = list->visualRect(model.index(2, 0)).center() + QPoint(120, 0);
    // Item views get their mouse events through the viewport, so the events go there and not to
    // the list itself.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // Moves in steps of 30 pixels up to 120, since a drag is told from a click by the moves
    // between press and release.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(list->viewport(), from - QPoint(30 * step, 0));
    // Saved with the button still down: letting go would end the swipe, and the row would no
    // longer be held aside.
    save(panel.get(), "tile-list-swipe");
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, from - QPoint(120, 0));
    // Lets the swipe finish, so that the next gesture starts from a list at rest.
    settle();

    // Pulled down from the top, far enough to refresh, not yet let go.
    const Completer<> refreshed;
    // The refresh runs until complete() is called at the end of the test. pull refers to the list
    // and to the completer, and as the last one declared it is destroyed before both.
    PullToRefresh pull(*list, [&refreshed] { return refreshed.task(); });
    const QPoint top = list->visualRect(model.index(0, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, top);
    // Five moves of 24 pixels, 120 in total. The release below is at the same point, so letting go
    // adds no further movement.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(list->viewport(), top + QPoint(0, 24 * step));
    save(panel.get(), "tile-list-pull");
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, top + QPoint(0, 120));
    settle();
    // Ends the refresh while the list and the pull still exist, so no waiting task is left behind.
    refreshed.complete();
}

// Stands in for the home screen at phone width: search field and list fill the page, with the
// navigation at the bottom instead of in a rail.
TEST_F(Gallery, NarrowWindow)
{
    QStandardItemModel model;
    const QStringList names = {"产品研发群", "王芳", "小维 · 数字员工", "市场部周会", "陈磊", "李娜", "客服中心"};
    for (int row = 0; row < 40; ++row) {
        auto *item = new QStandardItem(names[row % names.size()]);
        item->setData(row == 0 ? "[图片]" : "好的，我下午把方案发到群里", TileRole::Subtitle);
        item->setData(row < 2 ? "09:05" : "12/28", TileRole::Meta);
        // Badges of two digits, one digit and none within the first three rows, so their alignment
        // can be compared.
        item->setData(row == 0 ? 12 : row == 2 ? 1 : 0, TileRole::Badge);
        model.appendRow(item);
    }
    auto *page = new Page("消息");
    page->addAction(new IconButton(Icon("plus-circle-outline"), "发起群聊"));
    page->addAction(new IconButton(Icon("refresh"), "刷新"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *search = new TextField({}, TextField::Mode::Search);
    search->setHint("搜索会话");
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 4);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    auto *list = new TileList;
    list->setModel(&model);
    list->setLeadingPainter([](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        // Built inside the painter on each call, so the lambda captures nothing and depends on no
        // local.
        const QList<QColor> colors = {QColor(0x5B, 0x8D, 0xEF), QColor(0xF0, 0x9A, 0x4A), QColor(0x0C, 0xA6, 0x6B)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[index.row() % colors.size()]);
        painter.drawEllipse(rect);
        painter.setPen(Qt::white);
        painter.setFont(theme::font(theme::TextStyle::Title));
        painter.drawText(rect, Qt::AlignCenter, index.data().toString().left(1));
    });
    column->addWidget(list, 1);
    page->setBody(body);

    const auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the page the height that the bar leaves, which holds the bar at the lower
    // edge.
    layout->addWidget(page, 1);
    auto *bar = new NavigationBar(NavigationBar::Placement::Bottom);
    for (const auto &[icon, label] : {std::pair{"chat", "消息"},
                                      {"card-account-details", "通讯录"},
                                      {"folder", "文件"},
                                      {"forum", "反馈"},
                                      {"briefcase", "工作"},
                                      {"account", "我"}})
        bar->addItem(icon, label);
    bar->setBadge(0, 13);
    layout->addWidget(bar);
    window->resize(420, 760);
    window->show();
    save(window.get(), "narrow");
}

TEST_F(Gallery, BottomNavigation)
{
    const auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // Fills the space above the bar, so it sits at the lower edge as it would in a real window.
    column->addStretch(1);
    auto *bar = new NavigationBar(NavigationBar::Placement::Bottom);
    for (const auto &[icon, label] : {std::pair{"chat", "消息"},
                                      {"card-account-details", "通讯录"},
                                      {"folder", "文件"},
                                      {"forum", "反馈"},
                                      {"briefcase", "工作"},
                                      {"account", "我"}})
        bar->addItem(icon, label);
    bar->setBadge(0, 100);
    // The current item is not the one with the badge, so the picture shows the badge on an item
    // that isn't selected.
    bar->setCurrent(1);
    column->addWidget(bar);
    window->resize(420, 140);
    window->show();
    save(window.get(), "bottom-navigation");
}

TEST_F(Gallery, DialogsMenusSheetsAndNotices)
{
    // A page lies under what opens next, so the pictures also show how dialogs, menus and sheets
    // cover it.
    m_root->setBody(new EmptyState(Icon("forum-outline"), "把同事连在一起", "从通讯录开始聊天，或点击右上角创建群聊"));

    // Each of these calls returns a task at once and leaves its dialog open, which gives save()
    // time to draw it. closeTop() then dismisses it unanswered, and the last line of the test
    // checks that its task ended.
    const auto asked = confirm(*m_root, "隐藏会话", "隐藏后，这个会话只在本机不再显示；有新消息时会重新出现。",
                               {.confirmLabel = "隐藏", .destructive = true});
    save(m_window.get(), "confirm");
    m_navigator->closeTop();

    const auto named = askText(*m_root, "群名称", {.hint = "输入群名称", .initial = "产品研发群"});
    save(m_window.get(), "ask-text");
    m_navigator->closeTop();

    const auto described = askText(*m_root, "说明", {.hint = "写点什么", .multiline = true});
    save(m_window.get(), "ask-text-multiline");
    m_navigator->closeTop();

    // The entries cover an icon with plain text, the tricky name, and a destructive item, whose
    // look should differ.
    const auto chosen = openMenu(
        *m_root, m_root->mapToGlobal(QPoint(300, 200)),
        {{.value = "rename", .text = "重命名", .icon = Icon("pencil-outline")},
         {.value = "copy", .text = kTrickyName, .icon = Icon("content-copy")},
         {.value = "hide", .text = "隐藏会话（仅本机）", .icon = Icon("eye-off-outline"), .destructive = true}});
    save(m_window.get(), "menu");
    m_navigator->closeTop();

    auto *sheet = new Sheet("选择部门");
    auto *choices = new QWidget;
    auto *list = new QVBoxLayout(choices);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const auto *name : {"全部成员", "研发中心", "市场部"})
        list->addWidget(new Tile(name, {}));
    sheet->setContent(choices);
    // Opened straight on the navigator, but the task behaves like those of the dialogs: closing
    // the sheet ends it.
    const auto picked = m_navigator->open(sheet);
    save(m_window.get(), "sheet");
    m_navigator->closeTop();

    class Failing : public QObject {
    public:
        Task<> fail()
        {
            // Waits once before throwing, so the error arrives after the action has returned its
            // task, as a refusal from a service would.
            co_await delay(0ms);
            throw ApiException(409, "conflict", "该成员仍是群主，无法删除");
        }
    } failing;
    // The action refers to the local object, which is declared before the task and lives until the
    // end of the test.
    const auto refused =
        confirm(*m_root, "删除成员", "删除后，该成员将无法再登录本组织。",
                {.confirmLabel = "删除", .destructive = true, .action = [&failing] { return failing.fail(); }});
    // Pressing confirm starts the action, and settle() gives it time to fail. The dialog stays
    // open with the error, so it still has to be closed afterwards.
    click(find("dialog-confirm"));
    settle();
    save(m_window.get(), "confirm-failed");
    m_navigator->closeTop();

    // Passed as text, so it is shown as written; nothing adds the prefix here.
    showError(*m_root, "Bad state: 组织已切换");
    save(m_window.get(), "notice");
    settle();
    // Closing without an answer must end a task too. One that stayed pending would leave its
    // caller waiting for good.
    EXPECT_TRUE(refused.done() && asked.done() && named.done() && described.done() && chosen.done() && picked.done());
}

} // namespace
} // namespace dravik::test
