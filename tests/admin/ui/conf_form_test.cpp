#include "admin/Departments.h"
#include "admin/Dictionaries.h"
#include "admin/Settings.h"
#include "admin/ui/TAddDwForm.h"
#include "admin/ui/TConfForm.h"
#include "widgets/TSelectDwForm.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "widgets/DepartmentTree.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using qorvel::widgets::FindNodeByDepartment;
using qorvel::widgets::TSelectDwForm;
using qorvel::widgets::nodeData;

using qorvel::admin::Department;
using qorvel::admin::EnergyTypeEdit;
using qorvel::admin::LoadDictionaryList;
using qorvel::admin::addDepartment;
using qorvel::admin::childPlace;
using qorvel::admin::companyName;
using qorvel::admin::findDepartment;
using qorvel::admin::loadCustomLabels;
using qorvel::admin::loadDepartments;
using qorvel::admin::loadEnergyTypeEdits;
using qorvel::admin::topLevelPlace;

using namespace qorvel;
using qorvel::test::child;

namespace {

// Runs the step once the next modal dialog runs its event loop.
void whenShown(std::function<void()> step)
{
    QTimer::singleShot(0, std::move(step));
}

void typeAndSave(TAddDwForm *f, const QString &name, const QString &product = QString(), const QString &unit = QString())
{
    child<QLineEdit>(f, "edName")->setText(name);
    if (!product.isNull())
        child<QLineEdit>(f, "edProduct")->setText(product);
    if (!unit.isNull())
        child<QLineEdit>(f, "edUnit")->setText(unit);
    QTest::mouseClick(child<QPushButton>(f, "btnSave"), Qt::LeftButton);
}

QTreeWidgetItem *nodeOf(QTreeWidget *tree, qint64 id)
{
    return FindNodeByDepartment(tree, id);
}

qint64 idByName(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT ID FROM tb_dwTree WHERE Name=?"), {name}).toLongLong();
}

} // namespace

TEST(TConfForm, ShowsItsTabsAndTheFirstDictionaryGroup)
{
    test::TestDb t;
    TConfForm dlg(t.dm());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参数设置"));
    auto *tabs = child<QTabWidget>(&dlg, "tabs");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("单位组成"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("能源设置"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("自定义字段"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("其他参数"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>(&dlg, "lblGroup")->text(), QStringLiteral("项目：设备类型"));
    EXPECT_TRUE(child<QPlainTextEdit>(&dlg, "memoDict")->toPlainText().startsWith(QStringLiteral("电动机\n变压器")));
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    auto *grid = child<QTableWidget>(&dlg, "gridNylx");
    EXPECT_EQ(grid->rowCount(), t.dm().energyTypes().size());
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("折标系数"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "edLabel10")->text(), QStringLiteral("自定义1"));
}

TEST(TConfForm, AddsChildrenOneAfterAnotherWithKeepAdding)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = addDepartment(db, topLevelPlace(db), {QStringLiteral("总厂"), QString(), QString()});
    TConfForm dlg(t.dm());
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");
    tree->setCurrentItem(nodeOf(tree, top));

    bool checked = false;
    whenShown([&] {
        TAddDwForm *f = dlg.addForm();
        ASSERT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("添加单位"));
        auto *keep = child<QCheckBox>(f, "chkContinue");
        EXPECT_TRUE(keep->isVisible());
        EXPECT_TRUE(keep->isChecked());
        typeAndSave(f, QStringLiteral("一车间"), QStringLiteral("齿轮"), QStringLiteral("台"));
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(child<QLineEdit>(f, "edName")->text().isEmpty());
        EXPECT_EQ(child<QLineEdit>(f, "edProduct")->text(), QStringLiteral("齿轮"));
        typeAndSave(f, QString()); // empty name: nothing happens
        EXPECT_TRUE(f->isVisible());
        typeAndSave(f, QStringLiteral("二车间's \"B\""));
        keep->setChecked(false);
        typeAndSave(f, QStringLiteral("三车间😀"));
        EXPECT_FALSE(f->isVisible());
        checked = true;
    });
    dlg.addChild();
    ASSERT_TRUE(checked);

    const QList<Department> all = loadDepartments(db);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.at(1).name, QStringLiteral("一车间"));
    EXPECT_EQ(all.at(1).product, QStringLiteral("齿轮"));
    EXPECT_EQ(all.at(1).productUnit, QStringLiteral("台"));
    EXPECT_EQ(all.at(2).name, QStringLiteral("二车间's \"B\""));
    EXPECT_EQ(all.at(3).name, QStringLiteral("三车间😀"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(all.at(i).pid, top);
        EXPECT_EQ(all.at(i).level, 1);
        EXPECT_EQ(all.at(i).order, i);
        EXPECT_EQ(all.at(i).index, QStringLiteral("010%1").arg(i));
    }
    // The tree shows them and the last one added is selected.
    EXPECT_EQ(nodeOf(tree, top)->childCount(), 3);
    EXPECT_EQ(nodeData(tree->currentItem()).id, all.at(3).id);

    // "添加同级" on a child continues under the same parent.
    whenShown([&] { typeAndSave(dlg.addForm(), QStringLiteral("四车间")); QTest::mouseClick(child<QPushButton>(dlg.addForm(), "btnCancel"), Qt::LeftButton); });
    dlg.addSameLevel();
    const Department fourth = findDepartment(db, idByName(db, QStringLiteral("四车间"))).value();
    EXPECT_EQ(fourth.pid, top);
    EXPECT_EQ(fourth.index, QStringLiteral("0104"));

    // Departments are written at once: cancelling the settings keeps them.
    dlg.reject();
    EXPECT_EQ(loadDepartments(db).size(), 5);
}

TEST(TConfForm, AddsTheFirstTopLevelDepartmentIntoAnEmptyTree)
{
    test::TestDb t(false);
    TConfForm dlg(t.dm());
    whenShown([&] {
        TAddDwForm *f = dlg.addForm();
        child<QCheckBox>(f, "chkContinue")->setChecked(false);
        typeAndSave(f, QStringLiteral("华源公司"));
    });
    dlg.addSameLevel();
    const QList<Department> all = loadDepartments(t.db());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().index, QStringLiteral("01"));
    EXPECT_EQ(all.first().order, 1);
    EXPECT_EQ(all.first().level, 0);
}

TEST(TConfForm, RenamesTheSelectedDepartment)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 id = addDepartment(db, topLevelPlace(db), {QStringLiteral("旧名"), QStringLiteral("钢"), QStringLiteral("吨")});
    TConfForm dlg(t.dm());
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");
    whenShown([&] {
        TAddDwForm *f = dlg.addForm();
        EXPECT_FALSE(child<QCheckBox>(f, "chkContinue")->isVisible());
        EXPECT_EQ(child<QLineEdit>(f, "edName")->text(), QStringLiteral("旧名"));
        EXPECT_EQ(child<QLineEdit>(f, "edProduct")->text(), QStringLiteral("钢"));
        EXPECT_EQ(child<QLineEdit>(f, "edUnit")->text(), QStringLiteral("吨"));
        typeAndSave(f, QStringLiteral("新名\\"), QStringLiteral("铁'"), QStringLiteral("千克"));
    });
    dlg.renameSelected();
    const Department d = findDepartment(db, id).value();
    EXPECT_EQ(d.name, QStringLiteral("新名\\"));
    EXPECT_EQ(d.product, QStringLiteral("铁'"));
    EXPECT_EQ(d.productUnit, QStringLiteral("千克"));
    EXPECT_EQ(d.index, QStringLiteral("01"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("新名\\"));
}

TEST(TConfForm, CancelledAddOrRenameWritesNothing)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 id = addDepartment(db, topLevelPlace(db), {QStringLiteral("总厂"), QStringLiteral("钢"), QStringLiteral("吨")});
    TConfForm dlg(t.dm());
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");
    const struct {
        const char *what;
        std::function<void()> open;
    } cases[] = {
        {"add child", [&] { dlg.addChild(); }},
        {"add same level", [&] { dlg.addSameLevel(); }},
        {"rename", [&] { dlg.renameSelected(); }},
    };
    for (const auto &c : cases) {
        tree->setCurrentItem(nodeOf(tree, id));
        bool shown = false;
        whenShown([&] {
            TAddDwForm *f = dlg.addForm();
            shown = f->isVisible();
            child<QLineEdit>(f, "edName")->setText(QStringLiteral("不要"));
            child<QLineEdit>(f, "edProduct")->setText(QStringLiteral("铁"));
            QTest::mouseClick(child<QPushButton>(f, "btnCancel"), Qt::LeftButton);
        });
        c.open();
        EXPECT_TRUE(shown) << c.what;
        const QList<Department> all = loadDepartments(db);
        ASSERT_EQ(all.size(), 1) << c.what;
        EXPECT_EQ(all.first().name, QStringLiteral("总厂")) << c.what;
        EXPECT_EQ(all.first().product, QStringLiteral("钢")) << c.what;
        EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("总厂")) << c.what;
    }
}

TEST(TConfForm, DeletesOnlyAfterConfirmationAndChildrenMoveToTheTop)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = addDepartment(db, topLevelPlace(db), {QStringLiteral("总厂"), {}, {}});
    const qint64 mid = addDepartment(db, childPlace(db, top, QStringLiteral("01"), 0), {QStringLiteral("生产部"), {}, {}});
    addDepartment(db, childPlace(db, mid, QStringLiteral("0101"), 1), {QStringLiteral("车间"), {}, {}});
    TConfForm dlg(t.dm());
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");

    tree->setCurrentItem(nodeOf(tree, mid));
    t.prompter.answers = {false};
    dlg.deleteSelected();
    // It still has a sub-department: the question says what stays behind.
    EXPECT_EQ(t.prompter.asked.last(),
              QStringLiteral("确认删除部门：生产部?\n该部门还有下级部门 1 个。只删除该部门本身，"
                             "这些下级部门将保留在数据库中（下级部门将显示在最上层）。"));
    EXPECT_EQ(loadDepartments(db).size(), 3);

    tree->setCurrentItem(nodeOf(tree, mid));
    t.prompter.answers = {true};
    dlg.deleteSelected();
    EXPECT_EQ(loadDepartments(db).size(), 2);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("车间"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
}

TEST(TConfForm, MovesAmongSiblingsKeepingPathCodes)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = addDepartment(db, topLevelPlace(db), {QStringLiteral("总厂"), {}, {}});
    QList<qint64> ids;
    for (const char *n : {"甲", "乙", "丙"})
        ids << addDepartment(db, childPlace(db, top, QStringLiteral("01"), 0), {QString::fromUtf8(n), {}, {}});
    TConfForm dlg(t.dm());
    auto *tree = child<QTreeWidget>(&dlg, "treeDw");
    auto names = [&] {
        QStringList s;
        QTreeWidgetItem *p = nodeOf(tree, top);
        for (int i = 0; i < p->childCount(); ++i)
            s << p->child(i)->text(0);
        return s.join(QString());
    };

    tree->setCurrentItem(nodeOf(tree, ids.at(2)));
    dlg.moveUp();
    EXPECT_EQ(names(), QStringLiteral("甲丙乙"));
    EXPECT_EQ(nodeData(tree->currentItem()).id, ids.at(2));
    dlg.moveUp();
    EXPECT_EQ(names(), QStringLiteral("丙甲乙"));
    dlg.moveUp(); // already first: nothing happens
    EXPECT_EQ(names(), QStringLiteral("丙甲乙"));
    tree->setCurrentItem(nodeOf(tree, ids.at(0)));
    dlg.moveDown();
    EXPECT_EQ(names(), QStringLiteral("丙乙甲"));
    dlg.moveDown();
    EXPECT_EQ(names(), QStringLiteral("丙乙甲"));

    EXPECT_EQ(findDepartment(db, ids.at(0))->index, QStringLiteral("0101"));
    EXPECT_EQ(findDepartment(db, ids.at(2))->index, QStringLiteral("0103"));
    EXPECT_EQ(findDepartment(db, ids.at(2))->order, 1);
}

TEST(TConfForm, EnergyTypeEditsAreWrittenOnlyOnConfirm)
{
    test::TestDb t(false);
    const QList<EnergyTypeEdit> before = loadEnergyTypeEdits(t.db());
    {
        TConfForm dlg(t.dm());
        auto *grid = child<QTableWidget>(&dlg, "gridNylx");
        grid->item(0, 2)->setText(QStringLiteral("0.88"));
        dlg.addEnergyType();
        grid->item(grid->rowCount() - 1, 0)->setText(QStringLiteral("蒸汽"));
        dlg.reject();
    }
    EXPECT_EQ(loadEnergyTypeEdits(t.db()).size(), before.size());
    EXPECT_DOUBLE_EQ(loadEnergyTypeEdits(t.db()).first().price.toDouble(), before.first().price.toDouble());

    TConfForm dlg(t.dm());
    auto *grid = child<QTableWidget>(&dlg, "gridNylx");
    dlg.show();
    // Edit the price of the first type through the cell editor.
    grid->setCurrentCell(0, 2);
    grid->editItem(grid->item(0, 2));
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.88"));
    // Delete the second type: refused once, then confirmed.
    t.prompter.answers = {false, true};
    grid->setCurrentCell(1, 0);
    dlg.deleteEnergyType();
    EXPECT_EQ(t.prompter.asked.last(), QStringLiteral("确认删除该能源类型？"));
    EXPECT_EQ(grid->rowCount(), before.size());
    dlg.deleteEnergyType();
    EXPECT_EQ(grid->rowCount(), before.size() - 1);
    dlg.addEnergyType();
    grid->item(grid->rowCount() - 1, 0)->setText(QStringLiteral("蒸汽'"));
    grid->item(grid->rowCount() - 1, 3)->setText(QStringLiteral("0.1286"));

    QTest::mouseClick(child<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const QList<EnergyTypeEdit> after = loadEnergyTypeEdits(t.db());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_DOUBLE_EQ(after.first().price.toDouble(), 0.88);
    EXPECT_EQ(after.at(1).id, before.at(2).id);
    // Rows not touched read back exactly as they were, small factors included.
    for (int i = 1; i + 1 < after.size(); ++i) {
        EXPECT_EQ(after.at(i).name, before.at(i + 1).name);
        EXPECT_EQ(after.at(i).price.toDouble(), before.at(i + 1).price.toDouble());
        EXPECT_EQ(after.at(i).factor.toDouble(), before.at(i + 1).factor.toDouble());
    }
    EXPECT_EQ(after.last().name, QStringLiteral("蒸汽'"));
    EXPECT_DOUBLE_EQ(after.last().factor.toDouble(), 0.1286);
    // The data module's energy types follow.
    EXPECT_DOUBLE_EQ(t.dm().energyTypes().first().price, 0.88);
    EXPECT_EQ(t.dm().energyTypes().last().name, QStringLiteral("蒸汽'"));
}

TEST(TConfForm, RefusesANumberCellThatIsNotANumber)
{
    test::TestDb t(false);
    TConfForm dlg(t.dm());
    auto *grid = child<QTableWidget>(&dlg, "gridNylx");
    grid->item(0, 3)->setText(QStringLiteral("abc"));
    dlg.confirm();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_FALSE(t.prompter.informed.isEmpty());
    EXPECT_EQ(child<QTabWidget>(&dlg, "tabs")->currentIndex(), 1);
}

TEST(TConfForm, RefusesAnEnergyRowWithoutANameAndWarnsBeforeDeletingAUsedType)
{
    test::TestDb t(false);
    t.db().exec(QStringLiteral("INSERT INTO tb_nhtz (djbid, nylx) VALUES (1, '电'), (2, '电')"));
    const QList<EnergyTypeEdit> before = loadEnergyTypeEdits(t.db());
    TConfForm dlg(t.dm());
    auto *grid = child<QTableWidget>(&dlg, "gridNylx");
    dlg.addEnergyType();
    const int added = grid->rowCount() - 1;
    grid->item(added, 1)->setText(QStringLiteral("吨"));
    dlg.confirm();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请输入能源名称")});
    EXPECT_EQ(child<QTabWidget>(&dlg, "tabs")->currentIndex(), 1);
    EXPECT_EQ(grid->currentRow(), added);
    EXPECT_EQ(loadEnergyTypeEdits(t.db()).size(), before.size());

    // 电 is used by two registration lines: the question says so.
    grid->setCurrentCell(0, 0);
    t.prompter.answers = {false};
    dlg.deleteEnergyType();
    EXPECT_TRUE(t.prompter.asked.last().startsWith(QStringLiteral("确认删除该能源类型？\n“电”仍被能耗登记 2 条使用")))
        << t.prompter.asked.last().toStdString();
    EXPECT_EQ(grid->rowCount(), before.size() + 1);

    grid->item(added, 0)->setText(QStringLiteral("蒸汽"));
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(loadEnergyTypeEdits(t.db()).last().name, QStringLiteral("蒸汽"));
}

TEST(TConfForm, DictionariesLabelsAndCompanyNameWaitForConfirm)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("DELETE FROM tb_conf WHERE GID='自定义' AND ord>=10"));
    const QStringList typesBefore = LoadDictionaryList(db, QStringLiteral("设备类型"));

    auto edit = [&](TConfForm &dlg) {
        auto *memo = child<QPlainTextEdit>(&dlg, "memoDict");
        auto *groups = child<QListWidget>(&dlg, "listGroups");
        memo->setPlainText(QStringLiteral("泵\n\n阀'"));
        groups->setCurrentRow(5);
        EXPECT_EQ(child<QLabel>(&dlg, "lblGroup")->text(), QStringLiteral("项目：维修级别"));
        memo->setPlainText(QStringLiteral("大修"));
        groups->setCurrentRow(0); // back: shows the text typed before
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("泵\n\n阀'"));
        EXPECT_EQ(child<QLineEdit>(&dlg, "edLabel10")->text(), QStringLiteral("自定义1"));
        child<QLineEdit>(&dlg, "edLabel1")->setText(QStringLiteral("出厂编号"));
        child<QLineEdit>(&dlg, "edCompanyName")->setText(QStringLiteral("华源\"机械\""));
    };
    {
        TConfForm dlg(t.dm());
        edit(dlg);
        QTest::mouseClick(child<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(LoadDictionaryList(db, QStringLiteral("设备类型")), typesBefore);
    EXPECT_EQ(loadCustomLabels(db).first(), QStringLiteral("文本型1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='自定义'")).toInt(), 9);
    EXPECT_TRUE(readSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName")).isEmpty());

    TConfForm dlg(t.dm());
    edit(dlg);
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(LoadDictionaryList(db, QStringLiteral("设备类型")), (QStringList{QStringLiteral("泵"), QStringLiteral("阀'")}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ord FROM tb_conf WHERE GID='设备类型' AND ItemV=?"), {QStringLiteral("阀'")}).toInt(), 3);
    EXPECT_EQ(LoadDictionaryList(db, QStringLiteral("维修级别")), QStringList{QStringLiteral("大修")});
    EXPECT_EQ(loadCustomLabels(db).first(), QStringLiteral("出厂编号"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='自定义'")).toInt(), 11);
    EXPECT_EQ(companyName(db), QStringLiteral("华源\"机械\""));
}

TEST(TConfForm, ShowsTheEnginesMessageAndStaysOpenWhenSavingFails)
{
    test::TestDb t(false);
    TConfForm dlg(t.dm());
    child<QTableWidget>(&dlg, "gridNylx")->item(0, 0)->setText(QStringLiteral("电力"));
    child<QPlainTextEdit>(&dlg, "memoDict")->setPlainText(QStringLiteral("泵"));
    t.db().exec(QStringLiteral("ALTER TABLE tb_nylx RENAME TO tb_nylx_gone"));
    dlg.confirm();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(t.prompter.informed.size(), 1);
    EXPECT_TRUE(t.prompter.informed.first().contains(QStringLiteral("tb_nylx"))) << t.prompter.informed.first().toStdString();
    // Nothing of the confirmation was written.
    EXPECT_NE(LoadDictionaryList(t.db(), QStringLiteral("设备类型")), QStringList{QStringLiteral("泵")});
}

TEST(TAddDwForm, EnterMovesToTheNextField)
{
    test::TestDb t(false);
    TAddDwForm f(t.db());
    f.prepareAdd(topLevelPlace(t.db()));
    f.show();
    QApplication::setActiveWindow(&f);
    auto *name = child<QLineEdit>(&f, "edName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&f, "edProduct"));
    QTest::keyClick(child<QLineEdit>(&f, "edProduct"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&f, "edUnit"));
    QTest::keyClick(child<QLineEdit>(&f, "edUnit"), Qt::Key_Return);
    QTest::keyClick(child<QCheckBox>(&f, "chkContinue"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(&f, "btnSave"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(loadDepartments(t.db()).isEmpty());
}

TEST(TSelectDwForm, HandsTheChosenDepartmentToTheCallback)
{
    test::TestDb t;
    TSelectDwForm pick(t.db());
    Department chosen;
    QString text;
    int calls = 0;
    pick.pick(QPoint(10, 10), [&](const Department &d, const QString &nodeText) {
        chosen = d;
        text = nodeText;
        ++calls;
    });
    EXPECT_TRUE(pick.isVisible());
    EXPECT_EQ(pick.windowTitle(), QStringLiteral("选择单位"));
    auto *tree = child<QTreeWidget>(&pick, "treeDw");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    ASSERT_GT(top->childCount(), 0);
    QTreeWidgetItem *item = top->child(0);
    emit tree->itemDoubleClicked(item, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pick.isVisible());
    EXPECT_EQ(text, item->text(0));
    EXPECT_EQ(chosen.id, nodeData(item).id);
    EXPECT_EQ(chosen.index, nodeData(item).dwIndex);

    // "取消" closes without a call.
    pick.pick(QPoint(10, 10), [&](const Department &, const QString &) { ++calls; });
    QTest::mouseClick(child<QPushButton>(&pick, "btnCancel"), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pick.isVisible());
}
