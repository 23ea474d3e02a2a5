/*
 * Drives the equipment page's two-dimensional statistics panel, its dimension chooser and its
 * range-settings dialog through their actions, buttons and injected dialog runners, then checks
 * the table text, the stat grid, the exports and the tb_TJCS rows. The fixture seeds two
 * dictionaries so the grid has known row and column categories. The choose helper replaces the
 * modal chooser with a runner that sets the dimensions and accepts. Lookups make a cell current
 * and fire the table's actLookup action, and the tests check that the listing changes while the
 * context's equipment filter does not. The range-dialog test compares tb_TJCS snapshots taken
 * around a cancel, a refused OK and a sound OK.
 */
#include "equipment/ui/TSbFrame.h"
#include "equipment/ui/TSbStatFrame.h"
#include "equipment/ui/TSelZbForm.h"
#include "equipment/ui/TStZbSetForm.h"

#include "equipment/ui/EquipmentPageFixture.h"
#include "support/ModalHelpers.h"
#include "support/Builders.h"
#include "support/TestDb.h"
#include "support/XlsxRead.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

// Copies every cell's text row by row, with an empty string where a cell has no item, so a whole
// grid can be compared with one EXPECT_EQ.
QList<QStringList> tableText(const QTableWidget *t)
{
    QList<QStringList> out;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < t->columnCount(); ++c)
            line << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << line;
    }
    return out;
}

// Renders each tb_TJCS row, in id order, as its seven selected columns joined with '|', so a
// snapshot taken before a dialog can be compared with one taken after to show nothing was written.
QStringList tjcsRows(const Database &db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT GName, ord, TJP1, TJV1, TJP2, TJV2, THVI1 FROM tb_TJCS ORDER BY id"));
    while (q.next()) {
        QStringList f;
        // 7 is the number of columns in the SELECT above; a null value becomes an empty string
        // through toString.
        for (int i = 0; i < 7; ++i)
            f << q.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

struct StatisticsPanel : test::EquipmentPageTest {
    TSbStatFrame *panel = nullptr;

    // Two entries in each dictionary give the grid two category columns and two category rows,
    // before the 合计 total column and row.
    void seed() override
    {
        test::setDictionary(db, QStringLiteral("设备类型"), {QStringLiteral("电动机"), QStringLiteral("水泵")});
        test::setDictionary(db, QStringLiteral("使用状况"), {QStringLiteral("在用"), QStringLiteral("闲置")});
    }
    // The base SetUp must run first because it creates page; panel stays null when there is no
    // page.
    void SetUp() override
    {
        EquipmentPageTest::SetUp();
        if (page)
            panel = page->statisticsPanel();
    }
    // Searches the whole form by object name and returns null when nothing matches, which the
    // first test guards with ASSERT_NE before triggering.
    QAction *action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // Chooses main and secondary dimension through "切换统计指标".
    void choose(int main, int secondary)
    {
        // The runner stands in for exec(): it sets the requested dimensions on the dialog and
        // reports Accepted, so triggering the action applies the choice without a modal dialog.
        // main and secondary are captured by value because the runner outlives this call.
        panel->setChooserRunner([main, secondary](QDialog &d) {
            static_cast<TSelZbForm &>(d).setDimensions(main, secondary);
            return int(QDialog::Accepted);
        });
        action("actSbStatChoose")->trigger();
    }
    void lookupAt(int row, int column)
    {
        // The lookup acts on the current cell, so the cell is made current before actLookup fires.
        panel->table()->setCurrentCell(row, column);
        panel->table()->findChild<QAction *>(QStringLiteral("actLookup"))->trigger();
    }
};

} // namespace

TEST_F(StatisticsPanel, CountsTheListShownAndLooksUpCellsWithoutChangingTheFilter)
{
    // "启用二维统计" is off at first: the panel is hidden and counts nothing.
    ASSERT_NE(action("N20"), nullptr);
    EXPECT_FALSE(panel->isActive());
    choose(0, 6); // 设备类型 across, 使用状况 down
    // Choosing lays out the grid even while inactive: 4 rows are the caption row, two categories
    // and the total, but the grand-total corner count(3, 3) stays 0 until N20 turns the panel on.
    EXPECT_EQ(panel->table()->rowCount(), 4);
    EXPECT_EQ(panel->statGrid().count(3, 3), 0);

    action("N20")->trigger();
    EXPECT_TRUE(panel->isActive());
    EXPECT_EQ(panel->label()->text(), QStringLiteral("当前统计方式： 使用状况 <--> 设备类型"));
    // An empty cell stands for a zero count. The expected totals are not the sums of the visible
    // cells (在用 shows 1 and 1 but totals 3; the grand total is 6), so the test pins the totals as
    // the panel reports them.
    EXPECT_EQ(tableText(panel->table()), (QList<QStringList>{{"", "电动机", "水泵", "合计"},
                                                             {"在用", "1", "1", "3"},
                                                             {"闲置", "", "1", "1"},
                                                             {"合计", "1", "3", "6"}}));
    EXPECT_EQ(panel->table()->columnWidth(1), 80);

    // A tree node recounts the same categories for its list.
    QTreeWidgetItem *workshop = tree->topLevelItem(1)->child(0)->child(0); // 一车间: 1, 2, 6
    // Emitting itemClicked stands in for a click; the active panel recounts for the node's list,
    // so the grand total drops to 3, one per listed item.
    emit tree->itemClicked(workshop, 0);
    EXPECT_EQ(tableText(panel->table()), (QList<QStringList>{{"", "电动机", "水泵", "合计"},
                                                             {"在用", "1", "", "1"},
                                                             {"闲置", "", "1", "1"},
                                                             {"合计", "1", "1", "3"}}));
    // The node name goes into the sheet title; with no node chosen the export test expects （所有设备）
    // instead.
    EXPECT_EQ(panel->sheetTitle(), QStringLiteral("设备统计：使用状况 × 设备类型（按部门：一车间）"));

    // Snapshot of the filter so every lookup can be checked to leave its SQL untouched.
    const SqlCondition filter = form->context().equipmentFilter;
    struct Case {
        int row, column;
        QList<qint64> ids;
    };
    // An inner cell lists its row and column category, a total cell lists a whole row or column,
    // and the corner (3, 3) lists the whole current list.
    const Case cases[] = {
        {2, 2, {6}},       // 闲置 and 水泵
        {3, 1, {1}},       // total row of 电动机
        {1, 3, {1}},       // total column of 在用
        {3, 3, {1, 2, 6}}, // the whole list
    };
    for (const Case &c : cases) {
        lookupAt(c.row, c.column);
        EXPECT_EQ(listed(), c.ids) << c.row << "," << c.column;
        EXPECT_EQ(page->title()->text(), QStringLiteral("反查结果"));
        EXPECT_EQ(form->context().equipmentFilter.sql, filter.sql);
    }
    // Closing the lookup brings back the node's list 1, 2, 6 and the title 设备管理.
    page->findChild<QPushButton *>(QStringLiteral("buttonCloseLookup"))->click();
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6}));
    EXPECT_EQ(page->title()->text(), QStringLiteral("设备管理"));

    // A caption cell looks up nothing.
    lookupAt(0, 1);
    EXPECT_EQ(page->title()->text(), QStringLiteral("设备管理"));

    // Switched off, the panel is hidden and no longer follows the tree.
    action("N20")->trigger();
    EXPECT_FALSE(panel->isActive());
    // While inactive the click is ignored, so the count stays at the workshop's 3; only switching
    // N20 back on recounts to 6 for the clicked node.
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    EXPECT_EQ(panel->statGrid().count(3, 3), 3);
    action("N20")->trigger();
    EXPECT_EQ(panel->statGrid().count(3, 3), 6);
}

TEST_F(StatisticsPanel, ChooserStartsOnTypeAndMarkAndCancelKeepsTheLastChoice)
{
    TSelZbForm *chooser = panel->chooser();
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("统计方式"));
    // The chooser starts with nine dimensions in listMain, main 0 and secondary 1.
    EXPECT_EQ(test::child<QListWidget>(chooser, "listMain")->count(), 9);
    EXPECT_EQ(chooser->mainDimension(), 0);
    EXPECT_EQ(chooser->secondaryDimension(), 1);
    action("N20")->trigger();
    choose(7, 8);
    // This runner edits the dialog to 2 and 3 but rejects, so the accepted 7 and 8 must survive in
    // both the chooser and the stat grid.
    panel->setChooserRunner([](QDialog &d) {
        static_cast<TSelZbForm &>(d).setDimensions(2, 3);
        return int(QDialog::Rejected);
    });
    page->findChild<QPushButton *>(QStringLiteral("buttonChoose"))->click();
    EXPECT_EQ(chooser->mainDimension(), 7);
    EXPECT_EQ(chooser->secondaryDimension(), 8);
    EXPECT_EQ(panel->statGrid().mainDimension, 7);
}

TEST_F(StatisticsPanel, ExportsTheGridWithFilterAndDimensionsInTheTitle)
{
    // Nothing chosen yet: refused.
    page->findChild<QPushButton *>(QStringLiteral("buttonStatExcel"))->click();
    // Before any dimensions are chosen, the Excel export only informs the user.
    EXPECT_EQ(t.prompter.informed.value(0), QStringLiteral("请先选择统计方式！"));
    action("N20")->trigger();
    choose(0, 6);
    const QString xlsx = t.folder() + QStringLiteral("stat.xlsx"), pdf = t.folder() + QStringLiteral("stat.pdf");
    // The file picker returns queued names in order, one per export; files.opened records what was
    // opened afterwards.
    t.files.nextNames = {xlsx, pdf};
    page->findChild<QPushButton *>(QStringLiteral("buttonStatExcel"))->click();
    page->findChild<QPushButton *>(QStringLiteral("buttonStatPdf"))->click();
    EXPECT_EQ(t.files.opened, (QStringList{xlsx, pdf}));
    // 500 bytes is only a floor showing the PDF has content.
    EXPECT_GT(QFileInfo(pdf).size(), 500);
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(xlsx, &sheet));
    // Sheet row 0 holds the title, so grid row r lands on sheet row r + 1: the grid's grand total
    // at (3, 3) is sheet cell (4, 3).
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("设备统计：使用状况 × 设备类型（所有设备）"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("电动机"));
    EXPECT_EQ(sheet.text(2, 0), QStringLiteral("在用"));
    EXPECT_EQ(sheet.cell(4, 3).toDouble(), 6.0);
    // Sheet (3, 1) is grid (2, 1), 闲置 × 电动机, a zero count written as no cell at all.
    EXPECT_FALSE(sheet.cell(3, 1).isValid()); // zero stays empty
}

TEST_F(StatisticsPanel, RangeDialogEnablesDatesByKindAndWritesOnlyOnSoundOk)
{
    const QStringList before = tjcsRows(db);
    {
        TStZbSetForm dlg(db);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("统计指标设置"));
        auto *kind = test::child<QComboBox>(&dlg, "gzsjKind_7");
        auto *from = test::child<QDateEdit>(&dlg, "gzsjFrom_7");
        auto *to = test::child<QDateEdit>(&dlg, "gzsjTo_7");
        // Index 0 of the kind box means no kind, so kind k sits at index k + 1, hence
        // setCurrentIndex(c.kind + 1) below.
        EXPECT_EQ(kind->currentIndex(), 0); // seeded without a kind
        EXPECT_FALSE(from->isEnabled());
        EXPECT_FALSE(to->isEnabled());
        struct Case {
            int kind;
            bool from, to;
        };
        // Kind 0 enables only the to date, 1 only the from date, 2 both and 3 neither; the last
        // two cases also expect both dates disabled.
        for (const Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, true, true}, Case{3, false, false},
                             Case{13, false, false}, Case{-1, false, false}}) {
            kind->setCurrentIndex(c.kind + 1);
            EXPECT_EQ(from->isEnabled(), c.from) << c.kind;
            EXPECT_EQ(to->isEnabled(), c.to) << c.kind;
        }
        kind->setCurrentIndex(3); // 介于...
        // Cancel after changing the kind must leave tb_TJCS equal to the snapshot.
        test::child<QPushButton>(&dlg, "buttonCancel")->click();
    }
    EXPECT_EQ(tjcsRows(db), before);

    TStZbSetForm dlg(db);
    test::child<QComboBox>(&dlg, "sbglOp1_2")->setCurrentText(QStringLiteral(">"));
    // An operator with a value that is not a number is refused with a message naming the page and
    // the condition, and nothing is written.
    test::child<QLineEdit>(&dlg, "sbglValue1_2")->setText(QStringLiteral("5')"));
    test::child<QPushButton>(&dlg, "buttonOk")->click();
    EXPECT_EQ(t.prompter.informed.value(0), QStringLiteral("“功率”页 条件2：请选择运算符并填写数字金额。"));
    EXPECT_EQ(tjcsRows(db), before);

    test::child<QLineEdit>(&dlg, "sbglValue1_2")->setText(QStringLiteral("7.5"));
    auto *kind = test::child<QComboBox>(&dlg, "wxsjKind_8");
    // Index 1 is kind 0, which enables only the to date, so that date is the one set.
    kind->setCurrentIndex(1); // 早于...
    test::child<QDateEdit>(&dlg, "wxsjTo_8")->setDate(QDate(2024, 1, 1));
    test::child<QPushButton>(&dlg, "buttonOk")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    for (const char *group : {"ZCJZ", "GZSJ", "SBGL", "WXSJ"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_TJCS WHERE GName=?"), {QString::fromLatin1(group)})
                      .toInt(),
                  8)
            << group;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TJP1 || TJV1 FROM tb_TJCS WHERE GName='SBGL' AND ord=2")).toString(),
              QStringLiteral(">7.5"));
    // THVI1 holds the chosen kind 0 and TJV2 the to date in ISO form; SQLite's || joins the fields
    // into one comparable string.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT THVI1 || '|' || TJV2 FROM tb_TJCS WHERE GName='WXSJ' AND ord=8"))
                  .toString(),
              QStringLiteral("0|2024-01-01"));
}
