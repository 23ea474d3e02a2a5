/*
 * Tests the template manager TModelForm and its add/edit dialog TAddMbForm, running the dialog
 * through an injected runner that clicks OK after each deliberate mistake. The prompter collects
 * the messages in order, so one expected list shows the checks run in sequence: no file, wrong
 * format, file cleared by the format switch, missing row range. SetUp writes a one-caption
 * workbook into the test folder to serve as the chosen template file.
 */
#include "equipment/ui/TAddMbForm.h"
#include "equipment/ui/TModelForm.h"

#include "office/XlsxExport.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace qorvel;
using qorvel::test::child;

namespace {

struct TemplateDialogs : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    QString xlsx;
    void SetUp() override
    {
        // The app folder is the test folder, so stored templates and the edit working copy under
        // 模板/修改/ land there.
        t.dm().setAppFolder(t.folder());
        office::XlsxTable table;
        table.captions = {QStringLiteral("名称")};
        xlsx = t.folder() + QStringLiteral("清单.xlsx");
        ASSERT_TRUE(office::writeXlsx(xlsx, table));
    }
    // The cell must already have an item; the test writes text straight into it.
    static void setCell(TAddMbForm &f, int row, int column, const QString &text)
    {
        f.fieldTable()->item(row, column)->setText(text);
    }
};

} // namespace

TEST_F(TemplateDialogs, TheTemplateDialogChecksInOrderAndSaves)
{
    TModelForm manager(t.dm());
    // Returning f.result() lets the manager see Accepted only once the last OK passed every check.
    manager.setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TAddMbForm &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("模板设置"));
        EXPECT_EQ(f.fieldTable()->rowCount(), 24);
        EXPECT_EQ(f.fieldTable()->item(13, 0)->text(), QStringLiteral("复杂系数（机）"));
        child<QPushButton>(&f, "buttonOk")->click();
        t.files.nextNames << xlsx;
        child<QPushButton>(&f, "buttonChoose")->click(); // Word is chosen: a workbook is the wrong format
        child<QPushButton>(&f, "buttonOk")->click();
        child<QRadioButton>(&f, "radioExcel")->setChecked(true); // the format change empties the box
        child<QPushButton>(&f, "buttonOk")->click();
        t.files.nextNames << xlsx;
        child<QPushButton>(&f, "buttonChoose")->click();
        child<QRadioButton>(&f, "radioMany")->setChecked(true);
        // With many records, column 1 of the field table is read-only.
        EXPECT_FALSE(f.fieldTable()->item(0, 1)->flags() & Qt::ItemIsEditable);
        // A first row of 0 raises the range message; the 3 to 9 range set next passes.
        child<QSpinBox>(&f, "spinFirstRow")->setValue(0);
        child<QPushButton>(&f, "buttonOk")->click();
        child<QSpinBox>(&f, "spinFirstRow")->setValue(3);
        child<QSpinBox>(&f, "spinLastRow")->setValue(9);
        setCell(f, 0, 2, QStringLiteral("1"));
        // A "0" is not stored, which the edit runner later sees as an empty cell.
        setCell(f, 1, 2, QStringLiteral("0"));
        child<QPushButton>(&f, "buttonOk")->click();
        return f.result();
    });
    child<QPushButton>(&manager, "buttonAdd")->click();
    EXPECT_EQ(t.prompter.informed,
              (QStringList{"请选择模板文件", "文件格式不正确！", "请选择模板文件", "请设置多行记录输出时的最大范围！"}));
    ASSERT_EQ(manager.list()->count(), 1);
    EXPECT_EQ(manager.list()->item(0)->text(), QStringLiteral("清单.xlsx"));
    // changed() must report that the manager altered its templates after the add.
    EXPECT_TRUE(manager.changed());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_mitem")).toInt(), 1);

    // Editing shows what was stored, from the working copy.
    t.prompter.informed.clear();
    child<QPushButton>(&manager, "buttonEdit")->click();
    EXPECT_EQ(t.prompter.informed.value(0), QStringLiteral("请选择要修改的文件"));
    manager.list()->setCurrentRow(0);
    manager.list()->item(0)->setSelected(true);
    manager.setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TAddMbForm &>(d);
        EXPECT_TRUE(child<QRadioButton>(&f, "radioExcel")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&f, "radioMany")->isChecked());
        EXPECT_EQ(child<QSpinBox>(&f, "spinFirstRow")->value(), 3);
        EXPECT_EQ(f.fieldTable()->item(0, 2)->text(), QStringLiteral("1"));
        EXPECT_EQ(f.fieldTable()->item(1, 2)->text(), QString()); // a zero was not stored
        EXPECT_TRUE(f.form().path.contains(QStringLiteral("模板/修改/")));
        return int(QDialog::Rejected);
    });
    child<QPushButton>(&manager, "buttonEdit")->click();

    // Answers are used in order: the first delete is declined and the list keeps its entry; the
    // second is confirmed after reselecting and empties tb_model.
    t.prompter.answers = {false, true};
    child<QPushButton>(&manager, "buttonDelete")->click();
    EXPECT_EQ(manager.list()->count(), 1);
    manager.list()->item(0)->setSelected(true);
    child<QPushButton>(&manager, "buttonDelete")->click();
    EXPECT_EQ(t.prompter.asked.value(0), QStringLiteral("确认删除该文档？"));
    EXPECT_EQ(manager.list()->count(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_model")).toInt(), 0);
}
