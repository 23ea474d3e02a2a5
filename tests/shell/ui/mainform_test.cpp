#include "admin/Operators.h"
#include "data/DbMaintenance.h"
#include "metering/Meters.h"
#include "equipment/EquipmentList.h"
#include "support/ModalHelpers.h"
#include "widgets/ShellHooks.h"
#include "shell/TMainForm.h"
#include "support/TestDb.h"
#include "widgets/TreeImages.h"
#include "widgets/WaitBox.h"
#include "support/Builders.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using qorvel::widgets::DepartmentImage;
using qorvel::widgets::EnergyTypeImage;
using qorvel::widgets::FixedNodeImage;
using qorvel::widgets::NavGroup;
using qorvel::widgets::ShellContext;
using qorvel::widgets::ShellStep;
using qorvel::widgets::ShellStepRegistrar;
using qorvel::widgets::menuCommand;
using qorvel::widgets::treeImage;
using qorvel::widgets::treeImageOf;

using qorvel::admin::addOperator;

using namespace qorvel;
using qorvel::test::clickButton;

namespace {

// The top-level node with that caption, or nullptr.
QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == caption)
            return tree->topLevelItem(i);
    return nullptr;
}

// The shipped colour schemes and manual, copied into the test's own folder.
void copyShippedFiles(const test::TestDb &t)
{
    for (const QString &rel :
         {QStringLiteral("styles/light-blue.qss"), QStringLiteral("styles/cool-black.qss"),
          QStringLiteral("styles/arrow-up.png"), QStringLiteral("styles/arrow-down.png"),
          QStringLiteral("styles/arrow-up-light.png"), QStringLiteral("styles/arrow-down-light.png"),
          QStringLiteral("styles/check-light.png"), QStringLiteral("styles/dot-light.png"),
          QStringLiteral("manual/Qorvel.html")}) {
        QDir().mkpath(QFileInfo(t.folder() + rel).absolutePath());
        QFile::copy(test::appDir() + rel, t.folder() + rel);
    }
}

struct Shell {
    explicit Shell(test::TestDb &t) : form(t.dm())
    {
        form.setRestarter([this] {
            ++restarts;
            return true;
        });
        form.setNetValueReminder([this](DataModule &, Progress *p) {
            ++reminders;
            reminderProgress = p;
        });
    }
    TMainForm form;
    int restarts = 0;
    int reminders = 0;
    Progress *reminderProgress = nullptr;
};

QStringList topCaptions(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

QStringList childCaptions(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

int customCheckRows(test::TestDb &t)
{
    return t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_custom_check")).toInt();
}

// Counts the reloads of the shared pick lists the main window asks for.
int pickListLoads = 0;
const ShellStepRegistrar countPickListLoads(ShellStep::LoadPickLists,
                                            [](ShellContext &, Progress *) { ++pickListLoads; });

} // namespace

TEST(MainForm, ShowSequenceWithoutAccountsNeedsNoLogin)
{
    test::TestDb t;
    Shell s(t);
    test::ModalWatcher watcher;
    ASSERT_TRUE(s.form.runShowSequence());
    EXPECT_TRUE(watcher.seen.isEmpty()) << watcher.seen.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(s.form.activeGroup(), 0);
    EXPECT_EQ(s.form.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("V2.06"));
    // The last step hands the net-value reminder the wait box.
    EXPECT_EQ(s.reminders, 1);
    EXPECT_EQ(s.reminderProgress, static_cast<Progress *>(s.form.waitBox()));
    EXPECT_FALSE(s.form.waitBox()->isVisible());
    EXPECT_TRUE(s.form.isMaximized());
    // Taken out of the maximised state, the window goes back to it.
    s.form.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.form.isMaximized(); }, 2000));
    s.form.close();
}

TEST(MainForm, ShowSequenceAsksForLoginWhenAccountsExist)
{
    test::TestDb t;
    addOperator(t.db(), QStringLiteral("管理员"), QStringLiteral("secret"));
    addOperator(t.db(), QStringLiteral("李四"), QStringLiteral("lisi"));
    Shell s(t);
    test::ModalWatcher watcher([](QDialog *dlg) {
        auto *name = dlg->findChild<QComboBox *>(QStringLiteral("cbName"));
        auto *pwd = dlg->findChild<QLineEdit *>(QStringLiteral("edPassword"));
        // The first account is preselected and the focus waits in the password.
        EXPECT_EQ(name->currentText(), QStringLiteral("管理员"));
        name->setCurrentIndex(1);
        pwd->setText(QStringLiteral("wrong"));
        clickButton(dlg, "btnLogin");
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(pwd->text().isEmpty());
        pwd->setText(QStringLiteral("lisi"));
        clickButton(dlg, "btnLogin");
    });
    ASSERT_TRUE(s.form.runShowSequence());
    EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("TLoginForm")});
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("口令错误，请重新输入")});
    EXPECT_EQ(s.reminders, 1);
    s.form.close();
}

TEST(MainForm, CancelledLoginEndsWithoutSavingSettings)
{
    test::TestDb t;
    addOperator(t.db(), QStringLiteral("a"), QStringLiteral("b"));
    t.db().exec(QStringLiteral("DELETE FROM tb_custom_check"));
    Shell s(t);
    QSignalSpy closed(&s.form, &TMainForm::closed);
    test::ModalWatcher watcher([](QDialog *dlg) { clickButton(dlg, "btnExit"); });
    EXPECT_FALSE(s.form.runShowSequence());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(customCheckRows(t), 0);
    EXPECT_EQ(s.reminders, 0);
    EXPECT_EQ(s.form.activeGroup(), -1);
}

// The accounts cannot be read: the login fails closed, with the engine's
// message, instead of opening without a login.
TEST(MainForm, UnreadableAccountsEndTheProgram)
{
    test::TestDb t;
    addOperator(t.db(), QStringLiteral("a"), QStringLiteral("b"));
    t.db().exec(QStringLiteral("DELETE FROM tb_custom_check"));
    t.db().exec(QStringLiteral("ALTER TABLE tb_gly RENAME TO tb_gly_gone"));
    Shell s(t);
    QSignalSpy closed(&s.form, &TMainForm::closed);
    test::ModalWatcher watcher;
    EXPECT_FALSE(s.form.runShowSequence());
    EXPECT_TRUE(watcher.seen.isEmpty());
    ASSERT_EQ(t.prompter.informed.size(), 1);
    EXPECT_TRUE(t.prompter.informed.first().contains(QStringLiteral("tb_gly"))) << t.prompter.informed.first().toStdString();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(customCheckRows(t), 0);
    EXPECT_EQ(s.reminders, 0);
    EXPECT_EQ(s.form.activeGroup(), -1);
}

TEST(MainForm, TreeNodesShowTheirImages)
{
    test::TestDb t;
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    struct {
        NavGroup group;
        QStringList path; // captions from the top down; "*" takes the first child
        int image;
    } cases[] = {
        {NavGroup::Ledger, {"按单位"}, FixedNodeImage},
        {NavGroup::Ledger, {"按单位", "*"}, DepartmentImage},
        {NavGroup::Ledger, {"按时间", "*"}, DepartmentImage},
        {NavGroup::Ledger, {"按时间", "*", "*"}, DepartmentImage},
        {NavGroup::Equipment, {"所有设备"}, FixedNodeImage},
        {NavGroup::Equipment, {"按部门", "*"}, DepartmentImage},
        {NavGroup::Equipment, {"按使用状态", "*"}, FixedNodeImage},
        {NavGroup::Equipment, {"主要能耗种类", "*"}, EnergyTypeImage},
        {NavGroup::Metering, {"对应能源类型", "*"}, EnergyTypeImage},
        {NavGroup::Metering, {"计量级别", "*"}, FixedNodeImage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        s.form.activateGroup(static_cast<int>(c.group));
        QTreeWidget *tree = s.form.groupTree(c.group);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->itemDelegate()->objectName(), QStringLiteral("treeImages"));
        QTreeWidgetItem *item = topNode(tree, c.path.first());
        for (int i = 1; item && i < c.path.size(); ++i)
            item = item->childCount() > 0 ? item->child(0) : nullptr;
        ASSERT_NE(item, nullptr);
        QModelIndex index;
        {
            QList<int> rows;
            for (QTreeWidgetItem *x = item; x; x = x->parent())
                rows.prepend(x->parent() ? x->parent()->indexOfChild(x) : tree->indexOfTopLevelItem(x));
            for (int r : rows)
                index = tree->model()->index(r, 0, index);
        }
        EXPECT_EQ(treeImageOf(index), c.image);
    }
    EXPECT_FALSE(treeImage(FixedNodeImage).isNull());
    EXPECT_NE(treeImage(DepartmentImage).pixmap(16).toImage(), treeImage(FixedNodeImage).pixmap(16).toImage());
    EXPECT_NE(treeImage(EnergyTypeImage).pixmap(16).toImage(), treeImage(DepartmentImage).pixmap(16).toImage());
    s.form.close();
}

TEST(MainForm, NewDatabaseRunsTheWizardOnce)
{
    test::TestDb t;
    t.dm().setNewDatabase(true);
    Shell s(t);
    test::ModalWatcher watcher; // cancels the wizard: its result is ignored
    ASSERT_TRUE(s.form.runShowSequence());
    EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("TInitForm")});
    EXPECT_EQ(s.form.activeGroup(), 0);
    s.form.close();
}

TEST(MainForm, DisplaySettingsSurviveARestart)
{
    test::TestDb t;
    copyShippedFiles(t);
    t.db().exec(QStringLiteral("DELETE FROM tb_custom_check"));
    {
        Shell s(t);
        ASSERT_TRUE(s.form.runShowSequence());
        // Defaults: every column ticked, no statistics panel, light blue.
        EXPECT_TRUE(s.form.checkItem(QStringLiteral("SbDZN5"))->isChecked());
        EXPECT_FALSE(s.form.checkItem(QStringLiteral("N20"))->isChecked());
        EXPECT_EQ(s.form.scheme(), TMainForm::LightBlue);
        s.form.checkItem(QStringLiteral("N31"))->trigger();
        s.form.checkItem(QStringLiteral("SbDZN5"))->trigger();
        s.form.checkItem(QStringLiteral("N20"))->trigger();
        EXPECT_FALSE(s.form.checkItem(QStringLiteral("N30"))->isChecked());
        EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#23272e")));
        s.form.close();
    }
    // One row per existing item: N20, N30, N31 and the 22 column items.
    EXPECT_EQ(customCheckRows(t), 25);
    qApp->setStyleSheet(QString());
    {
        Shell s(t);
        // Column effects are applied through the items' signals.
        QSignalSpy column(s.form.checkItem(QStringLiteral("SbDZN5")), &QAction::toggled);
        ASSERT_TRUE(s.form.runShowSequence());
        EXPECT_EQ(s.form.scheme(), TMainForm::CoolBlack);
        EXPECT_TRUE(s.form.checkItem(QStringLiteral("N31"))->isChecked());
        EXPECT_FALSE(s.form.checkItem(QStringLiteral("N30"))->isChecked());
        EXPECT_FALSE(s.form.checkItem(QStringLiteral("SbDZN5"))->isChecked());
        EXPECT_TRUE(s.form.checkItem(QStringLiteral("SbDZN6"))->isChecked());
        EXPECT_TRUE(s.form.checkItem(QStringLiteral("N20"))->isChecked());
        EXPECT_FALSE(column.isEmpty());
        EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#23272e")));
        s.form.checkItem(QStringLiteral("N30"))->trigger();
        s.form.close();
    }
    EXPECT_EQ(customCheckRows(t), 25);
    {
        Shell s(t);
        ASSERT_TRUE(s.form.runShowSequence());
        EXPECT_EQ(s.form.scheme(), TMainForm::LightBlue);
        EXPECT_FALSE(s.form.checkItem(QStringLiteral("N31"))->isChecked());
        EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#eef4fb")));
        s.form.close();
    }
    qApp->setStyleSheet(QString());
}

TEST(MainForm, SchemeImagesAreFoundBesideTheSheet)
{
    test::TestDb t;
    copyShippedFiles(t);
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    for (int scheme = 0; scheme < 2; ++scheme) {
        const QString sheet = qApp->styleSheet();
        EXPECT_FALSE(sheet.contains(QStringLiteral("url(./"))) << scheme;
        // Every image the sheet names exists where it says.
        const QRegularExpression url(QStringLiteral(R"re(url\("([^"]+)"\))re"));
        int images = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext(); ++images) {
            const QString path = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            EXPECT_TRUE(path.startsWith(QFileInfo(t.folder() + QStringLiteral("styles")).absoluteFilePath()))
                << path.toStdString();
        }
        EXPECT_GT(images, 0) << scheme;
        s.form.checkItem(QStringLiteral("N31"))->trigger();
    }
    s.form.close();
    qApp->setStyleSheet(QString());
}

TEST(MainForm, StoredRowsForUnknownItemsAreSkipped)
{
    test::TestDb t;
    t.db().exec(QStringLiteral("DELETE FROM tb_custom_check"));
    t.db().exec(QStringLiteral("INSERT INTO tb_custom_check (name, down) VALUES ('SbDZN999', 0), ('N31', 1), "
                               "('Nothing', 1), ('N30', 0)"));
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    EXPECT_EQ(s.form.scheme(), TMainForm::CoolBlack);
    s.form.close();
    // The unknown rows stay as they were; no row for an item that does not exist.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_custom_check WHERE name='SbDZN999'")).toInt(), 1);
    EXPECT_EQ(customCheckRows(t), 4 + 23);
    qApp->setStyleSheet(QString());
}

TEST(MainForm, NavigationGroupsTreesAndFrames)
{
    test::TestDb t(false);
    test::addDepartments(t.db(), {{.id = 1, .name = QStringLiteral("总厂"), .code = QStringLiteral("01")},
                                  {.id = 2, .name = QStringLiteral("一车间"), .parentId = 1, .code = QStringLiteral("0101")}});
    t.db().exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES ('设备标识','第五个标识',5)"));
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());

    auto *navBar = s.form.findChild<QWidget *>(QStringLiteral("navBar"));
    ASSERT_NE(navBar, nullptr);
    QStringList groupCaptions;
    for (QAction *a : s.form.findChild<QMenu *>(QStringLiteral("menuGo"))->actions())
        groupCaptions << a->text();
    EXPECT_EQ(groupCaptions, (QStringList{QStringLiteral("能耗台帐"), QStringLiteral("能耗计划"),
                                          QStringLiteral("报表图表"), QStringLiteral("耗能设备"),
                                          QStringLiteral("计量设备")}));

    // The equipment tree is built before the login, with its fixed nodes.
    QTreeWidget *eq = s.form.groupTree(NavGroup::Equipment);
    EXPECT_EQ(topCaptions(eq), equipment::equipmentTreeCaptions());
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("按部门"))), QStringList{QStringLiteral("总厂")});
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("按部门"))->child(0)), QStringList{QStringLiteral("一车间")});
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("按使用状态"))).first(), QStringLiteral("在用"));
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("按设备类型"))).first(), QStringLiteral("电动机"));
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("按设备标识"))).size(), 4);
    EXPECT_EQ(childCaptions(topNode(eq, QStringLiteral("主要能耗种类"))).size(), t.dm().energyTypes().size());

    // Menu "前往" switches groups; the metering group keeps one frame.
    for (int round = 0; round < 3; ++round) {
        s.form.findChild<QAction *>(QStringLiteral("actGo4"))->trigger();
        s.form.findChild<QAction *>(QStringLiteral("actGo3"))->trigger();
        s.form.findChild<QAction *>(QStringLiteral("actGo4"))->trigger();
    }
    EXPECT_EQ(s.form.activeGroup(), 4);
    QWidget *host = s.form.findChild<QWidget *>(QStringLiteral("pageMetering"));
    EXPECT_EQ(host->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(s.form.groupPage(NavGroup::Ledger), nullptr);
    EXPECT_NE(s.form.groupPage(NavGroup::Equipment), nullptr);

    QTreeWidget *meter = s.form.groupTree(NavGroup::Metering);
    QStringList meterNodes = metering::meterTreeNodes();
    meterNodes.last() = metering::dueNodeCaption(metering::countDueMeters(t.db(), Clock::current().today()));
    EXPECT_EQ(topCaptions(meter), meterNodes);
    EXPECT_EQ(childCaptions(topNode(meter, QStringLiteral("计量级别"))), metering::meterLevelNodes());
    EXPECT_EQ(childCaptions(topNode(meter, QStringLiteral("按部门"))), QStringList{QStringLiteral("总厂")});
    QStringList energy;
    for (const EnergyType &e : t.dm().energyTypes())
        energy << e.name;
    EXPECT_EQ(childCaptions(topNode(meter, QStringLiteral("对应能源类型"))), energy);
    EXPECT_EQ(meter->currentItem()->text(0), QStringLiteral("所有计量设备"));

    // A department node of the equipment tree becomes the current department.
    s.form.activateGroup(3);
    QTreeWidgetItem *dept = topNode(eq, QStringLiteral("按部门"))->child(0)->child(0);
    eq->scrollToItem(dept);
    QTest::mouseClick(eq->viewport(), Qt::LeftButton, {}, eq->visualItemRect(dept).center());
    EXPECT_EQ(s.form.context().filterDepartmentId, 2);
    QTreeWidgetItem *all = eq->topLevelItem(0);
    QTest::mouseClick(eq->viewport(), Qt::LeftButton, {}, eq->visualItemRect(all).center());
    EXPECT_EQ(s.form.context().filterDepartmentId, 0);
    s.form.close();
}

TEST(MainForm, MenuHoldsEveryItemAndLaterOnesSaySo)
{
    test::TestDb t;
    Shell s(t);
    const struct {
        const char *menu;
        QStringList items;
    } menus[] = {
        {"menuSystem", {QStringLiteral("数据库优化"), QStringLiteral("数据备份"), QStringLiteral("数据恢复"),
                        QStringLiteral("重新初始化"), QString(), QStringLiteral("退出")}},
        {"menuSettings", {QStringLiteral("管理员设置"), QStringLiteral("参数设置")}},
        {"menuImport", {QStringLiteral("从Excel导入设备信息")}},
        {"menuTemplates", {QStringLiteral("自定义模板管理"), QStringLiteral("修改设备标签模板"),
                           QStringLiteral("查看软件自带模板"), QStringLiteral("修改设备清单模板")}},
        {"menuTools", {QStringLiteral("文档管理器"), QStringLiteral("配件管理"), QStringLiteral("维修记录")}},
        {"menuTheme", {QStringLiteral("淡蓝"), QStringLiteral("酷黑")}},
        {"menuHelp", {QStringLiteral("手册"), QStringLiteral("关于")}},
    };
    for (const auto &m : menus) {
        auto *menu = s.form.findChild<QMenu *>(QLatin1String(m.menu));
        ASSERT_NE(menu, nullptr) << m.menu;
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts, m.items) << m.menu;
    }
    for (const char *name : {"actImportExcel", "actTemplateManage", "actEditLabelTemplate", "actViewTemplates",
                             "actEditListTemplate", "actDocuments"}) {
        // Commands already provided by their subsystems open their windows.
        if (menuCommand(QLatin1String(name)))
            continue;
        t.prompter.informed.clear();
        s.form.findChild<QAction *>(QLatin1String(name))->trigger();
        ASSERT_EQ(t.prompter.informed.size(), 1) << name;
        EXPECT_TRUE(t.prompter.informed.first().contains(QStringLiteral("尚未提供"))) << name;
    }
}

TEST(MainForm, HelpOpensTheManualOrSaysItIsMissing)
{
    test::TestDb t;
    Shell s(t);
    copyShippedFiles(t);
    s.form.findChild<QAction *>(QStringLiteral("actManual"))->trigger();
    EXPECT_EQ(t.files.opened, QStringList{t.folder() + QStringLiteral("manual/Qorvel.html")});
    EXPECT_TRUE(t.prompter.informed.isEmpty());

    // The manual of the program's own folder stands in when the application
    // folder lacks it; here neither has it.
    QFile::remove(t.folder() + QStringLiteral("manual/Qorvel.html"));
    t.files.opened.clear();
    s.form.openManual();
    if (!QFileInfo::exists(DataModule::defaultAppFolder() + QStringLiteral("manual/Qorvel.html"))) {
        EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("手册文件丢失，请重新安装!")});
        EXPECT_TRUE(t.files.opened.isEmpty());
    }

    test::ModalWatcher watcher([](QDialog *dlg) {
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("lblCaption"))->text(), QStringLiteral("Qorvel V2.03"));
        clickButton(dlg, "btnClose");
    });
    s.form.findChild<QAction *>(QStringLiteral("actAbout"))->trigger();
    EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("TAboutForm")});
}

TEST(MainForm, BackupAndRestoreFromTheMenu)
{
    test::TestDb t;
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    addOperator(t.db(), QStringLiteral("保留"), QStringLiteral("pw"));
    const QString backup = t.folder() + QStringLiteral("b/备份.nydb");

    t.files.nextNames = {backup};
    s.form.findChild<QAction *>(QStringLiteral("actBackup"))->trigger();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("备份完成!"));
    EXPECT_TRUE(dbmaint::BackupFileProblem(backup).isEmpty());

    // A backup that cannot be written says so.
    QDir().mkpath(t.folder() + QStringLiteral("dir.nydb"));
    t.files.nextNames = {t.folder() + QStringLiteral("dir.nydb")};
    s.form.backupDatabase();
    EXPECT_TRUE(t.prompter.informed.last().startsWith(QStringLiteral("备份失败"))) << t.prompter.informed.last().toStdString();

    // Refused files change nothing and leave the database open.
    QFile text(t.folder() + QStringLiteral("note.nydb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    QFile empty(t.folder() + QStringLiteral("empty.nydb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString &bad : {t.folder() + QStringLiteral("note.nydb"), t.folder() + QStringLiteral("empty.nydb")}) {
        t.files.nextNames = {bad};
        s.form.restoreDatabase();
        EXPECT_TRUE(t.prompter.informed.last().startsWith(QStringLiteral("未恢复数据"))) << bad.toStdString();
        EXPECT_TRUE(t.db().isOpen());
        EXPECT_EQ(s.restarts, 0);
    }

    t.db().exec(QStringLiteral("DELETE FROM tb_gly"));
    t.files.nextNames = {backup};
    s.form.restoreDatabase();
    // The completion message says where the replaced database was kept.
    const QString kept = t.folder() + QStringLiteral("自动备份/2026-12-12恢复前备份.bak");
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("恢复完成！软件将重启。\n原数据库已保存为：%1")
                                              .arg(QDir::toNativeSeparators(kept)));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(s.restarts, 1);
    EXPECT_FALSE(s.form.isVisible());
    Database reopened;
    ASSERT_TRUE(reopened.open(t.dbFile()));
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT gly FROM tb_gly")).toString(), QStringLiteral("保留"));
}

TEST(MainForm, CompactSavesSettingsAndRestarts)
{
    test::TestDb t;
    t.db().exec(QStringLiteral("DELETE FROM tb_custom_check"));
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    t.prompter.answers = {false};
    s.form.compactDatabase();
    EXPECT_EQ(s.restarts, 0);
    EXPECT_TRUE(t.db().isOpen());
    t.prompter.answers = {true};
    s.form.compactDatabase();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("完成优化,软件将重新启动."));
    EXPECT_EQ(s.restarts, 1);
    Database reopened;
    ASSERT_TRUE(reopened.open(t.dbFile()));
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT count(*) FROM tb_custom_check")).toInt(), 25);
}

TEST(MainForm, ReinitialiseDeletesTheDatabaseAfterTheTick)
{
    test::TestDb t;
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    {
        test::ModalWatcher cancel([](QDialog *dlg) { clickButton(dlg, "btnCancel"); });
        s.form.reinitialiseDatabase();
    }
    EXPECT_TRUE(QFileInfo::exists(t.dbFile()));
    EXPECT_EQ(s.restarts, 0);
    test::ModalWatcher confirm([](QDialog *dlg) {
        auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("btnOk"));
        EXPECT_FALSE(ok->isEnabled());
        dlg->findChild<QCheckBox *>(QStringLiteral("chkConfirm"))->setChecked(true);
        clickButton(dlg, "btnOk");
    });
    // Without the template the database is not deleted: the next start
    // could not make a new one.
    s.form.reinitialiseDatabase();
    EXPECT_TRUE(QFileInfo::exists(t.dbFile()));
    EXPECT_TRUE(t.prompter.informed.last().contains(QStringLiteral("数据库模板文件丢失")));
    EXPECT_TRUE(t.db().isOpen());
    EXPECT_EQ(s.restarts, 0);

    ASSERT_TRUE(QFile::copy(test::emptyDbTemplate(), t.folder() + QStringLiteral("Db/Empty.db")));
    s.form.reinitialiseDatabase();
    EXPECT_FALSE(QFileInfo::exists(t.dbFile()));
    const QString kept = t.folder() + QStringLiteral("自动备份/2026-12-12初始化前备份.bak");
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("数据已清除，软件将重启并初始化。\n原数据库已保存为：%1")
                                              .arg(QDir::toNativeSeparators(kept)));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(s.restarts, 1);
    EXPECT_FALSE(s.form.savesSettingsOnClose());
}

TEST(MainForm, MaintenanceRefusedWhileAnotherProgramHasTheDatabaseAndAFailedRestartIsReported)
{
    test::TestDb t;
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    const QString backup = t.folder() + QStringLiteral("b.nydb");
    ASSERT_TRUE(dbmaint::BackupDatabase(t.db(), backup, nullptr));
    {
        // Another running program holds the database.
        dbmaint::DatabaseLock other(t.dbFile());
        ASSERT_TRUE(other.tryLock());
        t.prompter.answers = {true};
        s.form.compactDatabase();
        EXPECT_TRUE(t.prompter.informed.last().contains(QStringLiteral("正在被 Qorvel 使用")))
            << t.prompter.informed.last().toStdString();
        t.files.nextNames = {backup};
        s.form.restoreDatabase();
        EXPECT_TRUE(t.prompter.informed.last().startsWith(QStringLiteral("未恢复数据")));
        EXPECT_TRUE(t.db().isOpen());
        EXPECT_EQ(s.restarts, 0);
    }
    // The program cannot start itself again: the user hears it.
    s.form.setRestarter([] { return false; });
    t.prompter.answers = {true};
    s.form.compactDatabase();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("软件未能自动重新启动，请手动启动 Qorvel。"));
}

TEST(MainForm, SettingsOkRebuildsTheEquipmentTree)
{
    test::TestDb t;
    Shell s(t);
    const int loadsBefore = pickListLoads;
    ASSERT_TRUE(s.form.runShowSequence());
    EXPECT_EQ(pickListLoads, loadsBefore + 1);
    s.form.activateGroup(static_cast<int>(NavGroup::Equipment));
    QTreeWidget *eq = s.form.groupTree(NavGroup::Equipment);
    t.db().exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES ('使用状况', '外借', 99)"));
    {
        test::ModalWatcher cancel;
        s.form.findChild<QAction *>(QStringLiteral("actConf"))->trigger();
        EXPECT_EQ(cancel.seen, QStringList{QStringLiteral("TConfForm")});
    }
    EXPECT_FALSE(childCaptions(topNode(eq, QStringLiteral("按使用状态"))).contains(QStringLiteral("外借")));
    EXPECT_EQ(pickListLoads, loadsBefore + 1);
    {
        test::ModalWatcher ok([](QDialog *dlg) { dlg->accept(); });
        // The link under the tree does the same as the menu item.
        QTest::mouseClick(s.form.findChild<QPushButton *>(QStringLiteral("lnkSettings")), Qt::LeftButton);
        EXPECT_EQ(ok.seen, QStringList{QStringLiteral("TConfForm")});
    }
    EXPECT_TRUE(childCaptions(topNode(eq, QStringLiteral("按使用状态"))).contains(QStringLiteral("外借")));
    EXPECT_EQ(eq->currentItem(), eq->topLevelItem(0));
    // Only the confirmed dialog fills the pick lists again.
    EXPECT_EQ(pickListLoads, loadsBefore + 2);
    s.form.close();
}

TEST(MainForm, SettingsOkShowsTheChangedDepartmentsOnTheLedgerAndPlanPages)
{
    test::TestDb t;
    Shell s(t);
    ASSERT_TRUE(s.form.runShowSequence());
    for (NavGroup group : {NavGroup::Ledger, NavGroup::Plan}) {
        s.form.activateGroup(static_cast<int>(group));
        QTreeWidget *tree = s.form.groupTree(group);
        const QString name = QStringLiteral("新建车间%1").arg(static_cast<int>(group));
        // What "单位组成" writes when the user adds a department.
        test::addDepartment(t.db(), {.id = 900 + static_cast<int>(group), .name = name, .code = QStringLiteral("99")});
        ASSERT_TRUE(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        // The ledger is left with OK, the plans with Cancel: the department
        // tree of the dialog saves at once, so both show the change.
        const bool accept = group == NavGroup::Ledger;
        test::ModalWatcher close([accept](QDialog *dlg) { accept ? dlg->accept() : dlg->reject(); });
        s.form.findChild<QAction *>(QStringLiteral("actConf"))->trigger();
        EXPECT_EQ(close.seen, QStringList{QStringLiteral("TConfForm")});
        // (The plan tree holds the departments under both plan types.)
        EXPECT_FALSE(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            << static_cast<int>(group);
    }
    s.form.close();
}
