#include "equipment/ui/TQuerySbForm.h"
#include "equipment/ui/TSbFrame.h"
#include "equipment/ui/TSbSelForm.h"

#include "equipment/ui/EquipmentPageFixture.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "support/XlsxRead.h"
#include "widgets/DataGrid.h"
#include "widgets/DepartmentField.h"
#include "widgets/Pickers.h"
#include "widgets/ShellHooks.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using qorvel::widgets::DataGrid;
using qorvel::widgets::pickEquipment;
using qorvel::widgets::setEquipmentPicker;
using qorvel::widgets::ShellStep;
using qorvel::widgets::runShellStep;

using namespace qorvel;

namespace {

struct EquipmentPage : test::EquipmentPageTest {
    QTreeWidgetItem *node(int top, int child = -1) const
    {
        QTreeWidgetItem *n = tree->topLevelItem(top);
        return child < 0 ? n : n->child(child);
    }
    void click(QTreeWidgetItem *item) { page->treeNodeClicked(item); }
    QPushButton *button(const char *name) const
    {
        return page->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QString footer(const char *key) const { return page->grid()->footerText(QString::fromLatin1(key)); }
};

} // namespace

TEST_F(EquipmentPage, TreeNodesFilterTheListAndSetTheCurrentDepartment)
{
    // The group starts on "所有设备".
    EXPECT_EQ(tree->currentItem(), node(0));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(footer("id"), QStringLiteral("6"));
    EXPECT_EQ(footer("zcyz"), QStringLiteral("27100"));
    EXPECT_EQ(node(4)->childCount(), 4);

    QTreeWidgetItem *workshop = node(1, 0)->child(0); // 总厂 > 一车间
    ASSERT_EQ(workshop->text(0), QStringLiteral("一车间"));
    page->searchBox()->setText(QStringLiteral("x"));
    // A click on the tree reaches the page through the shell.
    emit tree->itemClicked(workshop, 0);
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6}));
    EXPECT_EQ(form->context().filterDepartmentId, 2);
    EXPECT_EQ(page->searchBox()->text(), QString());
    EXPECT_EQ(page->title()->text(), QStringLiteral("设备管理"));
    EXPECT_EQ(footer("id"), QStringLiteral("3"));
    EXPECT_EQ(form->context().currentEquipmentId, 1);

    click(node(2, 0)); // 在用
    EXPECT_EQ(listed(), (QList<qint64>{1, 3, 4}));
    EXPECT_EQ(form->context().filterDepartmentId, 0);
    click(node(4, 2)); // the third mark
    EXPECT_EQ(listed(), (QList<qint64>{2, 3, 4, 6}));
    click(node(4));
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(EquipmentPage, CustomSearchKeepsItsEntriesAndCancelChangesNothing)
{
    click(node(3, 4)); // 水泵
    const QList<qint64> before = listed();
    int shown = 0;
    page->setSearchRunner([&](TQuerySbForm &f) {
        ++shown;
        auto *name = f.findChild<QLineEdit *>(QStringLiteral("editName"));
        if (shown == 1)
            return int(QDialog::Rejected);
        if (shown == 2) {
            name->setText(QStringLiteral("泵"));
            f.findChild<QComboBox *>(QStringLiteral("comboCostOp"))->setCurrentIndex(3); // 小于
            f.findChild<QLineEdit *>(QStringLiteral("editCost"))->setText(QStringLiteral("500"));
            return int(QDialog::Accepted);
        }
        EXPECT_EQ(name->text(), QStringLiteral("泵")); // kept from the last use
        return int(QDialog::Rejected);
    });
    click(node(6));
    EXPECT_EQ(listed(), before);
    click(node(6));
    EXPECT_EQ(listed(), (QList<qint64>{4, 5}));
    click(node(6));
    EXPECT_EQ(listed(), (QList<qint64>{4, 5}));
    EXPECT_EQ(shown, 3);
}

TEST_F(EquipmentPage, SearchDialogMarksAndDepartment)
{
    TQuerySbForm *f = page->searchForm();
    auto *marks = f->findChild<QMenu *>(QStringLiteral("menuMarks"));
    auto *markButton = f->findChild<QWidget *>(QStringLiteral("buttonMarks"));
    ASSERT_EQ(marks->actions().size(), 4);
    EXPECT_EQ(markButton->property("text").toString(), QStringLiteral("请选择"));
    marks->actions()[0]->setChecked(true);
    marks->actions()[2]->setChecked(true);
    EXPECT_EQ(f->search().marks, 5);
    EXPECT_EQ(markButton->property("text").toString(), QStringLiteral("重点耗能设备，特种设备"));
    f->setDepartment(2, QStringLiteral("0101"), QStringLiteral("一车间"));
    EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("editDept"))->text(), QStringLiteral("一车间"));
    page->setSearchRunner([](TQuerySbForm &) { return int(QDialog::Accepted); });
    click(node(6));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6})); // marks 1/4/15 within 一车间's subtree

    // "×" clears the department; the box's own pick list sets it again.
    QTest::mouseClick(f->findChild<QWidget *>(QStringLiteral("buttonDeptClear")), Qt::LeftButton);
    EXPECT_EQ(f->search().departmentId, 0);
    auto *box = f->findChild<widgets::DepartmentField *>(QStringLiteral("editDept"));
    box->setPicker([](QWidget *, qint64 *id, QString *name) {
        *id = 2;
        *name = QStringLiteral("一车间");
        return true;
    });
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("一车间"));
    click(node(6));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6}));
}

TEST_F(EquipmentPage, QuickSearchReplacesTheFilterButKeepsTheDepartment)
{
    click(node(1, 0)->child(0));
    ASSERT_EQ(form->context().filterDepartmentId, 2);
    page->searchBox()->setText(QStringLiteral("zg"));
    QTest::mouseClick(button("buttonSearch"), Qt::LeftButton);
    EXPECT_EQ(listed(), (QList<qint64>{1}));
    EXPECT_EQ(form->context().filterDepartmentId, 2);
    page->searchBox()->setText(QStringLiteral("'"));
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    EXPECT_EQ(listed(), (QList<qint64>{5}));
    EXPECT_TRUE(t.prompter.informed.isEmpty());
    page->searchBox()->clear();
    page->quickSearch();
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(EquipmentPage, DeleteAsksThenRemovesTheRowAndItsRecords)
{
    db.exec(QStringLiteral("INSERT INTO tb_wx (id, sbid) VALUES (20, 2)"));
    page->grid()->setCurrentRow(1);
    t.prompter.answers = {false};
    QTest::mouseClick(button("buttonDelete"), Qt::LeftButton);
    EXPECT_EQ(t.prompter.asked, QStringList{QStringLiteral("确认删除选择设备及所有相关信息？")});
    EXPECT_EQ(listed().size(), 6);
    t.prompter.answers = {true};
    page->deleteEquipment();
    EXPECT_EQ(listed(), (QList<qint64>{1, 3, 4, 5, 6}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_wx")).toInt(), 0);
    EXPECT_EQ(footer("id"), QStringLiteral("5"));
    EXPECT_EQ(page->grid()->currentRow(), 1);

    // An empty list asks nothing.
    page->searchBox()->setText(QStringLiteral("不存在"));
    page->quickSearch();
    t.prompter.asked.clear();
    page->deleteEquipment();
    page->viewEquipment();
    EXPECT_TRUE(t.prompter.asked.isEmpty());
}

TEST_F(EquipmentPage, ExportWritesRowNumbersOnlyIntoTheNumberColumn)
{
    const QString file = t.folder() + QStringLiteral("list.xlsx");
    t.files.nextNames = {file};
    page->exportExcel();
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(file, &sheet));
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(sheet.text(0, 1), QStringLiteral("设备编号"));
    EXPECT_EQ(sheet.cell(1, 0).toDouble(), 1);
    EXPECT_EQ(sheet.cell(6, 0).toDouble(), 6);
    EXPECT_EQ(sheet.cell(3, 5).toDouble(), 20000); // currency as a plain number

    // With "序号" hidden the number column comes first and keeps its values.
    form->checkItem(QStringLiteral("SbDZN1"))->trigger();
    t.files.nextNames = {file};
    page->exportExcel();
    ASSERT_TRUE(test::readXlsx(file, &sheet));
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("设备编号"));
    EXPECT_EQ(sheet.text(1, 0), QStringLiteral("SB001"));

    page->searchBox()->setText(QStringLiteral("不存在"));
    page->quickSearch();
    page->exportExcel();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("表格中无数据，无法导出!")});
}

TEST_F(EquipmentPage, ColumnChoiceAndSorting)
{
    DataGrid *g = page->grid();
    QAction *maker = form->checkItem(QStringLiteral("SbDZN5"));
    maker->trigger();
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("sccs")));
    maker->trigger();
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("sccs")));
    form->checkItem(QStringLiteral("SbDZN312"))->trigger();
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("resDt3")));
    // The page's buttons show the main window's persisted menus.
    EXPECT_EQ(button("buttonColumns")->menu(), form->columnMenu());
    EXPECT_EQ(button("buttonStatistics")->menu(), form->statisticsMenu());

    QHeaderView *header = g->view()->horizontalHeader();
    g->setCurrentRow(g->rowCount() - 1); // id 6
    emit header->sectionClicked(g->columnIndex(QStringLiteral("zcyz")));
    EXPECT_EQ(listed(), (QList<qint64>{5, 4, 6, 1, 2, 3}));
    EXPECT_EQ(page->model()->idAt(g->currentRow()), 6); // the current record stays current
    emit header->sectionClicked(g->columnIndex(QStringLiteral("zcyz")));
    EXPECT_EQ(listed(), (QList<qint64>{3, 2, 1, 6, 4, 5}));
    emit header->sectionClicked(g->columnIndex(QStringLiteral("id")));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
}

TEST_F(EquipmentPage, NewAndViewCallTheRecordDialogAndFindItsRecord)
{
    click(node(1, 0)->child(0)); // 一车间: 1, 2, 6
    QList<TSbFrame::RecordRequest> requests;
    page->setRecordDialog([&](TSbFrame &p, const TSbFrame::RecordRequest &r) {
        requests << r;
        TSbFrame::RecordOutcome o;
        if (r.isNew) {
            db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sydwId) VALUES (?, '新设备', ?)"),
                    {r.id, r.departmentId});
            o.saved = 1;
            o.id = r.id;
        } else {
            // The arrows walk the page's list; there is nothing after the last row.
            EXPECT_EQ(p.neighbourId(r.id, 1), 0);
            EXPECT_EQ(p.neighbourId(r.id, -1), 6);
            o.accepted = true;
            o.id = p.neighbourId(r.id, -1);
        }
        return o;
    });
    QTest::mouseClick(button("buttonAdd"), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].isNew);
    EXPECT_EQ(requests[0].id, 7);
    EXPECT_EQ(requests[0].departmentId, 2);
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6, 7}));
    EXPECT_EQ(page->grid()->currentRow(), 3);

    page->viewEquipment();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1].isNew);
    EXPECT_EQ(requests[1].id, 7);
    EXPECT_EQ(page->model()->idAt(page->grid()->currentRow()), 6);

    // Cancelled without saving: the list is not read again.
    page->setRecordDialog([](TSbFrame &, const TSbFrame::RecordRequest &) { return TSbFrame::RecordOutcome{}; });
    db.exec(QStringLiteral("DELETE FROM tb_sb WHERE id=7"));
    page->viewEquipment();
    EXPECT_EQ(listed().size(), 4);
}

TEST_F(EquipmentPage, UpdateNetValuesAsksRunsAndRemembersTheDay)
{
    db.exec(QStringLiteral("UPDATE tb_sb SET zj_ff=1, zj_nx=10, zj_jcl=5, zcyz=12000, gmsj='2025-12-01' WHERE id=1"));
    t.prompter.answers = {false};
    page->updateNetValues();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='JZGX'")).toInt(), 0);
    t.prompter.answers = {true};
    QTest::mouseClick(button("buttonNetValues"), Qt::LeftButton);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='JZGX'")).toString(),
              QStringLiteral("2026-12-12"));
    // The list shows the new net value.
    EXPECT_EQ(page->grid()->text(0, QStringLiteral("zj_jz")), QStringLiteral("10860.00"));
}

TEST_F(EquipmentPage, ReportEntriesOpenTheTemplateMenusAndRunTheOutputCommands)
{
    // The show sequence hangs the template menus under the page's entries.
    runShellStep(ShellStep::BuildTemplateMenus, form->context(), nullptr);
    QAction *word = nullptr, *labels = nullptr;
    for (QAction *a : page->reportMenu()->actions()) {
        if (a->objectName() == QLatin1String("actSbWordTemplate"))
            word = a;
        if (a->objectName() == QLatin1String("actSbLabel"))
            labels = a;
    }
    ASSERT_TRUE(word && labels);
    ASSERT_NE(word->menu(), nullptr);
    EXPECT_EQ(word->menu()->actions().value(0)->text(), QStringLiteral("<无>"));
    // "设备标签" acts on the page's list: a cancelled save writes nothing.
    click(node(2, 0));
    labels->trigger();
    EXPECT_TRUE(t.prompter.informed.isEmpty()) << t.prompter.informed.join('|').toStdString();
    EXPECT_TRUE(t.files.opened.isEmpty());
}

TEST_F(EquipmentPage, RepairButtonRecordsARepairOfTheSelectedEquipment)
{
    page->grid()->setCurrentRow(1);
    const qint64 selected = page->model()->idAt(1);
    test::whenModal([](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("维修记录"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("buttonOk")), Qt::LeftButton);
    });
    QTest::mouseClick(button("buttonRepairs"), Qt::LeftButton);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_wx WHERE sbid=?"), {selected}).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_wx")).toInt(), 1);
}

// --- picker -----------------------------------------------------------------

TEST_F(EquipmentPage, PickerSearchesAndChooses)
{
    db.exec(QStringLiteral("UPDATE tb_sb SET sbbh='Y2-300' WHERE id=3"));
    TSbSelForm f(db);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("选择设备"));
    f.search();
    EXPECT_EQ(test::listedIds(f.model()), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    auto *box = f.findChild<QLineEdit *>(QStringLiteral("editSearch"));
    EXPECT_EQ(box->placeholderText(), QStringLiteral("输入名称、编号或型号查询..."));
    box->setText(QStringLiteral("Y2")); // models of 1 and 6, number of 3
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(test::listedIds(f.model()), (QList<qint64>{1, 3, 6}));

    box->setText(QStringLiteral("不存在"));
    f.search();
    f.choose();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
    EXPECT_EQ(f.chosenId(), 0);

    box->clear();
    f.search(4); // preselects the caller's equipment
    EXPECT_EQ(f.grid()->currentRow(), 3);
    f.findChild<QPushButton *>(QStringLiteral("buttonOk"))->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.chosenId(), 4);
}

TEST_F(EquipmentPage, PickEquipmentShowsThePicker)
{
    TSbSelForm::install(db);
    test::ModalWatcher watch([](QDialog *d) {
        auto *f = qobject_cast<TSbSelForm *>(d);
        ASSERT_NE(f, nullptr);
        f->grid()->setCurrentRow(1);
        f->choose();
    });
    EXPECT_EQ(pickEquipment(nullptr), 2);
    setEquipmentPicker({});
}
