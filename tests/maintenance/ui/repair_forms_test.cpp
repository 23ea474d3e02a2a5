/*
 * Tests the repair dialogs and windows through their widgets. Each test first arms whenModal with
 * the steps to run inside the next modal dialog, then triggers the action that opens it. The
 * equipment picker is replaced by a stub fed from picks, and the prompter records its messages and
 * answers. addRepairForEquipment writes records at once and returns how many were saved.
 * EquipmentRepairsTab holds additions in its RecordSet until records().save runs, and
 * TWxManageForm lists, filters, edits and exports stored records.
 */
#include "maintenance/ui/EquipmentRepairsTab.h"
#include "maintenance/ui/TSetWxForm.h"
#include "maintenance/ui/TWxManageForm.h"

#include "data/SuggestionLists.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "widgets/DataGrid.h"
#include "widgets/Pickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qorvel::widgets::setEquipmentPicker;

using namespace qorvel;
using namespace qorvel::maintenance;

namespace {

using test::child;
using test::whenModal;
using qorvel::test::clickButton;


struct RepairsUi : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    QList<qint64> picks;
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh, sydwName) VALUES "
                               "(1, '空压机', 'SB-1', '动力部'), (2, '锅炉', 'SB-2', '锅炉房')"));
        // Suggestion lists are reloaded from the seeded database so the dialogs' combo boxes start
        // from its contents.
        t.dm().suggestions().reloadAll(db);
        // The stub hands out the queued ids in order and returns 0 once picks is empty.
        setEquipmentPicker([this](QWidget *, qint64) { return picks.isEmpty() ? 0 : picks.takeFirst(); });
    }
    // Clearing the picker stops the stub, which captures this fixture, from outliving it.
    void TearDown() override { setEquipmentPicker(nullptr); }
    int count(const QString &sql) { return db.scalar(sql).toInt(); }
};

} // namespace

// Pressing OK with nothing typed stores one record for the preselected equipment 2 with NULL
// fields and wxend 0.
TEST_F(RepairsUi, ToolButtonStoresAnUntouchedRecordForTheSelectedEquipment)
{
    whenModal([](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("维修记录"));
        EXPECT_EQ(child<QLineEdit>(w, "edit_sbName")->text(), QStringLiteral("锅炉"));
        EXPECT_EQ(child<QLineEdit>(w, "edit_sydwName")->text(), QStringLiteral("锅炉房"));
        EXPECT_EQ(child<QLineEdit>(w, "edit_sbbh")->text(), QStringLiteral("SB-2"));
        EXPECT_TRUE(child<QPushButton>(w, "buttonChooseEquipment")->isVisibleTo(w));
        EXPECT_GT(child<QComboBox>(w, "edit_wxjb")->count(), 0); // the dictionary "维修级别"
        clickButton(w, "buttonOk");
    });
    EXPECT_EQ(addRepairForEquipment(t.dm(), nullptr, 2), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2 AND sqr IS NULL AND sxsj IS NULL AND wxfy IS NULL "
                    "AND wxend = 0"),
              1);
}

// The choose button takes id 1 from picks, and the saved row goes to equipment 1 instead of the
// preselected 2.
TEST_F(RepairsUi, ChoosingAnotherEquipmentOverridesTheSelectedOne)
{
    picks = {1};
    whenModal([](QWidget *w) {
        clickButton(w, "buttonChooseEquipment");
        EXPECT_EQ(child<QLineEdit>(w, "edit_sbName")->text(), QStringLiteral("空压机"));
        clickButton(w, "buttonOk");
    });
    EXPECT_EQ(addRepairForEquipment(t.dm(), nullptr, 2), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2"), 0);
}

// With equipment id 0, OK shows the no-equipment message and keeps the dialog open; Cancel then
// closes it, and the call returns 0 records.
TEST_F(RepairsUi, WithoutEquipmentTheDialogRefusesAndStaysOpen)
{
    whenModal([this](QWidget *w) {
        clickButton(w, "buttonOk");
        EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请选择维修设备对象!")});
        EXPECT_TRUE(w->isVisible());
        clickButton(w, "buttonCancel");
    });
    EXPECT_EQ(addRepairForEquipment(t.dm(), nullptr, 0), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 0);
}

// With keep-adding checked, each OK saves a row and starts an empty one. The fourth record, typed
// and then cancelled, is not written, so the call returns 3.
TEST_F(RepairsUi, KeepAddingThenCancelWritesTheSavedRowsAndOffersNewNamesAtOnce)
{
    whenModal([](QWidget *w) {
        child<QCheckBox>(w, "checkKeepAdding")->setChecked(true);
        for (int i = 0; i < 3; ++i) {
            child<QComboBox>(w, "edit_sqr")->setEditText(QStringLiteral("新申请人"));
            // Send dates 2026-05-01 to 2026-05-03 make each saved row distinct; the later count
            // finds exactly one on 05-03.
            child<QDateEdit>(w, "edit_sxsj")->setDate(QDate(2026, 5, i + 1));
            child<QLineEdit>(w, "edit_wxfy")->setText(QStringLiteral("100"));
            clickButton(w, "buttonOk");
        }
        // The form starts a further empty record; the name is offered already.
        EXPECT_TRUE(child<QComboBox>(w, "edit_sqr")->currentText().isEmpty());
        EXPECT_GE(child<QComboBox>(w, "edit_sqr")->findText(QStringLiteral("新申请人")), 0);
        child<QComboBox>(w, "edit_sqr")->setEditText(QStringLiteral("取消的"));
        clickButton(w, "buttonCancel");
    });
    EXPECT_EQ(addRepairForEquipment(t.dm(), nullptr, 1), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 1 AND sqr = '新申请人' AND wxfy = 100"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sxsj = '2026-05-03'"), 1);

    // A later dialog of the same run offers the new name.
    TSetWxForm f(t.dm());
    EXPECT_GE(child<QComboBox>(&f, "edit_sqr")->findText(QStringLiteral("新申请人")), 0);
    EXPECT_LT(child<QComboBox>(&f, "edit_sqr")->findText(QStringLiteral("取消的")), 0);
}

TEST_F(RepairsUi, EquipmentTabHoldsAdditionsUntilTheEquipmentIsSaved)
{
    // Stored record 7 is the tab's only row when it opens.
    db.exec(QStringLiteral("INSERT INTO tb_wx (id, sbid, sqr, wxend) VALUES (7, 1, '刘建国', 1)"));
    EquipmentRepairsTab tab(t.dm());
    // The dialog shows the name from this source, 改名的空压机, not the stored 空压机.
    tab.setEquipmentSource([] { return EquipmentInfo{1, QStringLiteral("改名的空压机"), QStringLiteral("动力部"), QString()}; });
    tab.open(1);
    ASSERT_EQ(tab.grid()->rowCount(), 1);
    EXPECT_EQ(tab.grid()->text(0, "wxend"), QStringLiteral("维修完成"));

    whenModal([](QWidget *w) {
        EXPECT_EQ(child<QLineEdit>(w, "edit_sbName")->text(), QStringLiteral("改名的空压机"));
        // Inside the tab, the equipment is fixed, so the choose button is hidden.
        EXPECT_FALSE(child<QPushButton>(w, "buttonChooseEquipment")->isVisibleTo(w));
        child<QComboBox>(w, "edit_sqr")->setEditText(QStringLiteral("张三"));
        clickButton(w, "buttonOk");
    });
    clickButton(&tab, "buttonAddRepair");
    ASSERT_EQ(tab.grid()->rowCount(), 2);
    EXPECT_EQ(tab.grid()->text(1, "wxend"), QStringLiteral("维修中"));
    // The addition shows in the grid but is not written yet: the table still has only record 7.
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 1);

    // "修改" of the stored row: cancelled edits leave it alone.
    tab.grid()->setCurrentRow(0);
    whenModal([](QWidget *w) {
        EXPECT_EQ(child<QComboBox>(w, "edit_sqr")->currentText(), QStringLiteral("刘建国"));
        child<QComboBox>(w, "edit_sqr")->setEditText(QStringLiteral("不要"));
        clickButton(w, "buttonCancel");
    });
    clickButton(&tab, "buttonEditRepair");
    // The cancelled edit leaves the grid row unchanged.
    EXPECT_EQ(tab.grid()->text(0, "sqr"), QStringLiteral("刘建国"));

    tab.records().save(db); // what the equipment save does
    // Record 7 plus the new 张三 row.
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 1"), 2);

    // Deletion is written at once.
    tab.grid()->setCurrentRow(0);
    // The queued answer confirms the delete question.
    t.prompter.answers = {true};
    clickButton(&tab, "buttonRemoveRepair");
    EXPECT_EQ(t.prompter.asked.last(), QStringLiteral("确定删除选中的维修记录？"));
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE id = 7"), 0);
    EXPECT_EQ(tab.grid()->rowCount(), 1);

    // Opening again (a cancelled equipment record) drops what is pending.
    whenModal([](QWidget *w) { clickButton(w, "buttonOk"); });
    clickButton(&tab, "buttonAddRepair");
    tab.open(1);
    EXPECT_EQ(tab.grid()->rowCount(), 1);
    // The one row left is the 张三 record written by records().save; the pending addition made
    // before open was never stored.
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 1);
}

TEST_F(RepairsUi, WindowFiltersEditsAndExports)
{
    db.exec(QStringLiteral("INSERT INTO tb_wx (id, sbid, sqr, sxsj, wxend, wxfy) VALUES "
                           "(1, 1, 'a', '2026-03-01', 1, 100), (2, 2, 'b', '2026-04-01', 0, 50)"));
    TWxManageForm f(t.dm());
    ASSERT_EQ(f.grid()->rowCount(), 2);
    EXPECT_EQ(f.grid()->text(1, "sbName"), QStringLiteral("锅炉"));
    // The footer sums the cost column with two decimals: 100 + 50 = 150.00.
    EXPECT_EQ(f.grid()->footerText("wxfy"), QStringLiteral("150.00"));
    child<QComboBox>(&f, "comboState")->setCurrentIndex(1); // 维修中
    ASSERT_EQ(f.grid()->rowCount(), 1);
    EXPECT_EQ(f.grid()->text(0, "sqr"), QStringLiteral("b"));
    child<QComboBox>(&f, "comboState")->setCurrentIndex(0);
    // From-date filtering takes effect once its checkbox is checked; 04-01 is included, so only
    // record 2 remains.
    child<QDateEdit>(&f, "dateFrom")->setDate(QDate(2026, 4, 1));
    child<QCheckBox>(&f, "checkFrom")->setChecked(true);
    ASSERT_EQ(f.grid()->rowCount(), 1);

    whenModal([](QWidget *w) {
        EXPECT_EQ(child<QLineEdit>(w, "edit_sbName")->text(), QStringLiteral("锅炉"));
        child<QCheckBox>(w, "edit_wxend")->setChecked(true);
        clickButton(w, "buttonOk");
    });
    f.grid()->setCurrentRow(0);
    // Editing from the window writes at once: wxend becomes 1 and the applicant stays unchanged.
    clickButton(&f, "buttonEdit");
    EXPECT_EQ(db.scalar("SELECT wxend FROM tb_wx WHERE id = 2").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT sqr FROM tb_wx WHERE id = 2").toString(), QStringLiteral("b"));

    const QString file = t.folder() + QStringLiteral("wx.xlsx");
    // The file dialog stub returns this name for the export.
    t.files.nextNames = {file};
    clickButton(&f, "buttonExport");
    EXPECT_TRUE(QFile::exists(file));
}
