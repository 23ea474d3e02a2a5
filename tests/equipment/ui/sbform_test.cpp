#include "equipment/ui/CustomFieldLabels.h"
#include "equipment/ui/TSbForm.h"

#include "equipment/EquipmentPickLists.h"

#include "data/DataModule.h"
#include "documents/Documents.h"
#include "documents/ui/DocumentsPanel.h"
#include "equipment/EquipmentFixture.h"
#include "maintenance/ui/EquipmentRepairsTab.h"
#include "spareparts/ui/EquipmentPartsTab.h"
#include "spareparts/ui/TSelOnePjForm.h"
#include "support/ModalHelpers.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using qorvel::widgets::DataGrid;

using namespace qorvel;
using qorvel::test::clickButton;

namespace {

struct SbForm : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override { test::addEquipmentDepartments(db); }

    static void type(QWidget &form, const char *name, const QString &text)
    {
        QWidget *w = test::child<QWidget>(&form, name);
        if (auto *box = qobject_cast<QComboBox *>(w))
            box->setEditText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(text);
    }
    static void tickMarks(QWidget &form, std::initializer_list<int> boxes)
    {
        for (int k : boxes)
            test::child<QCheckBox>(&form, QStringLiteral("checkMark%1").arg(k).toLatin1().constData())->setChecked(true);
    }
    int rows() { return test::countRows(db, QStringLiteral("tb_sb")); }
    // "添加" on the "维修" tab, the repair dialog filled with an applicant.
    static void addRepair(TSbForm &f, const QString &applicant)
    {
        test::whenModal([applicant](QWidget *w) {
            test::child<QComboBox>(w, "edit_sqr")->setEditText(applicant);
            clickButton(w, "buttonOk");
        });
        clickButton(f.repairsTab(), "buttonAddRepair");
    }
};

} // namespace

TEST_F(SbForm, NewRecordShowsThePresetDepartmentAndSavesMarks)
{
    TSbForm f(t.dm());
    f.openNew(2);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("设备详细信息"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editDept")->text(), QStringLiteral("总厂\\一车间"));
    EXPECT_TRUE(test::child<QCheckBox>(&f, "checkContinue")->isVisibleTo(&f));
    EXPECT_FALSE(test::child<QToolButton>(&f, "buttonNext")->isVisibleTo(&f));
    // Mark captions come from "设备标识".
    EXPECT_EQ(test::child<QCheckBox>(&f, "checkMark2")->text(), QStringLiteral("淘汰类设备"));
    EXPECT_GT(test::child<QComboBox>(&f, "comboType")->count(), 0);

    // Nothing typed: refused, dialog open, nothing written.
    f.show();
    f.save();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请输入设备名称或编码")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(rows(), 0);

    type(f, "comboName", QStringLiteral("空压机"));
    tickMarks(f, {1, 4});
    f.save();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.saveCount(), 1);
    const qint64 id = f.currentId();
    EXPECT_EQ(test::equipmentField(db, id, QStringLiteral("sblbM")).toInt(), 9);
    EXPECT_EQ(test::equipmentField(db, id, QStringLiteral("sbpy")).toString(), QStringLiteral("KYJ"));
    EXPECT_EQ(test::equipmentField(db, id, QStringLiteral("sydwId")).toInt(), 2);

    // Opened again, exactly these two boxes are ticked, and the name is offered.
    TSbForm again(t.dm());
    again.openExisting(id, {id});
    EXPECT_TRUE(test::child<QCheckBox>(&again, "checkMark1")->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(&again, "checkMark2")->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(&again, "checkMark3")->isChecked());
    EXPECT_TRUE(test::child<QCheckBox>(&again, "checkMark4")->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(&again, "checkContinue")->isVisibleTo(&again));
    EXPECT_TRUE(test::child<QToolButton>(&again, "buttonNext")->isVisibleTo(&again));
    EXPECT_GE(test::child<QComboBox>(&again, "comboName")->findText(QStringLiteral("空压机")), 0);
    EXPECT_EQ(test::child<QComboBox>(&again, "comboName")->currentText(), QStringLiteral("空压机"));
}

TEST_F(SbForm, DuplicateNumberIsRefused)
{
    test::insertEquipment(db, 1, QStringLiteral("泵"), QStringLiteral("P-1"));
    TSbForm f(t.dm());
    f.openNew();
    f.show();
    type(f, "comboName", QStringLiteral("另一台泵"));
    type(f, "editNumber", QStringLiteral("P-1"));
    f.save();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("设备编号已经存在")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(rows(), 1);
}

TEST_F(SbForm, ContinuousAddOfThreeThenCancel)
{
    TSbForm f(t.dm());
    f.openNew(3);
    f.show();
    test::child<QCheckBox>(&f, "checkContinue")->setChecked(true);
    for (int i = 1; i <= 3; ++i) {
        type(f, "comboName", QStringLiteral("灯%1").arg(i));
        f.save();
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(f.savedIds(), (QList<qint64>{1, 2, 3}));
    // The fourth record is empty, in new mode with the next id and the preset department.
    EXPECT_EQ(f.currentId(), 4);
    EXPECT_EQ(test::child<QComboBox>(&f, "comboName")->currentText(), QString());
    EXPECT_EQ(test::child<QLineEdit>(&f, "editDept")->text(), QStringLiteral("动力厂"));
    // A link made for the fourth record goes with it on cancel.
    db.exec(QStringLiteral("INSERT INTO tb_sbpj (sbid, pjid) VALUES (4, 1)"));
    f.reject();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.saveCount(), 3);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_sbpj")), 0);
}

TEST_F(SbForm, SaveAndCopyGivesAnUnsavedCopyWithoutNumber)
{
    TSbForm f(t.dm());
    f.openNew(2);
    f.show();
    type(f, "comboName", QStringLiteral("变压器"));
    type(f, "editNumber", QStringLiteral("T-1"));
    type(f, "comboModel", QStringLiteral("S11-500"));
    tickMarks(f, {3});
    test::child<QPlainTextEdit>(&f, "editNotes")->setPlainText(QStringLiteral("主变"));
    f.saveAndCopy();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(f.currentId(), 2);
    EXPECT_EQ(test::child<QComboBox>(&f, "comboName")->currentText(), QStringLiteral("变压器"));
    EXPECT_EQ(test::child<QComboBox>(&f, "comboModel")->currentText(), QStringLiteral("S11-500"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editNumber")->text(), QString());
    EXPECT_EQ(test::child<QPlainTextEdit>(&f, "editNotes")->toPlainText(), QStringLiteral("主变"));
    EXPECT_TRUE(test::child<QCheckBox>(&f, "checkMark3")->isChecked());
    type(f, "editNumber", QStringLiteral("T-2"));
    f.save();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(test::equipmentField(db, 2, QStringLiteral("ggxh")).toString(), QStringLiteral("S11-500"));
    EXPECT_EQ(test::equipmentField(db, 2, QStringLiteral("sblbM")).toInt(), 4);
    EXPECT_EQ(test::equipmentField(db, 2, QStringLiteral("sydwName")).toString(), QStringLiteral("总厂\\一车间"));
}

TEST_F(SbForm, ArrowsMoveThroughTheCallersListAndStopAtItsEnds)
{
    for (qint64 id : {3, 5, 9})
        test::insertEquipment(db, id, QStringLiteral("设备%1").arg(id), QVariant());
    TSbForm f(t.dm());
    QList<qint64> shown;
    QObject::connect(&f, &TSbForm::recordShown, [&](qint64 id) { shown << id; });
    f.openExisting(5, {3, 5, 9});
    f.next();
    EXPECT_EQ(f.currentId(), 9);
    EXPECT_EQ(test::child<QComboBox>(&f, "comboName")->currentText(), QStringLiteral("设备9"));
    f.next(); // the last row shows itself again
    EXPECT_EQ(f.currentId(), 9);
    f.previous();
    f.previous();
    f.previous();
    EXPECT_EQ(f.currentId(), 3);
    EXPECT_EQ(shown, (QList<qint64>{5, 9, 9, 5, 3, 3}));
    // Unsaved edits of the record left behind are dropped.
    type(f, "comboName", QStringLiteral("改过"));
    f.next();
    EXPECT_EQ(test::equipmentField(db, 3, QStringLiteral("sbName")).toString(), QStringLiteral("设备3"));
}

TEST_F(SbForm, DepreciationFollowsItsInputs)
{
    TSbForm f(t.dm());
    f.openNew();
    f.show();
    test::child<QComboBox>(&f, "comboMethod")->setCurrentIndex(1);
    type(f, "editResidual", QStringLiteral("5"));
    type(f, "editYears", QStringLiteral("10"));
    test::child<QDateEdit>(&f, "dateBought")->setDate(QDate(2025, 12, 1));
    type(f, "editCost", QStringLiteral("12000"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editAccumulated")->text(), QStringLiteral("1140.00"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editMonthly")->text(), QStringLiteral("95.00"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editNet")->text(), QStringLiteral("10860.00"));
    type(f, "editCost", QStringLiteral("24000"));
    EXPECT_EQ(test::child<QLineEdit>(&f, "editNet")->text(), QStringLiteral("21720.00"));
    type(f, "comboName", QStringLiteral("锅炉"));
    // Delete empties a date box; the depreciation then keeps what it had.
    auto *resDt = test::child<QDateEdit>(&f, "dateResDt1");
    resDt->setDate(QDate(2024, 5, 1));
    QTest::keyClick(resDt, Qt::Key_Delete);
    EXPECT_EQ(resDt->date(), QDate(1900, 1, 1));
    f.save();
    EXPECT_TRUE(test::equipmentField(db, 1, QStringLiteral("resDt1")).isNull());
    EXPECT_DOUBLE_EQ(test::equipmentField(db, 1, QStringLiteral("zj_jz")).toDouble(), 21720);
    EXPECT_EQ(test::equipmentField(db, 1, QStringLiteral("gmsj")).toString(), QStringLiteral("2025-12-01"));
    EXPECT_EQ(test::equipmentField(db, 1, QStringLiteral("zj_ff")).toInt(), 1);
}

TEST_F(SbForm, DepartmentPickerStoresTheNodeText)
{
    TSbForm f(t.dm());
    f.setDepartmentPicker([](QWidget *, qint64 *id, QString *text) {
        *id = 4;
        *text = QStringLiteral("机修班");
        return true;
    });
    f.openNew(2);
    f.show();
    QTest::mouseClick(test::child<QLineEdit>(&f, "editDept"), Qt::LeftButton);
    EXPECT_EQ(test::child<QLineEdit>(&f, "editDept")->text(), QStringLiteral("机修班"));
    type(f, "comboName", QStringLiteral("车床"));
    f.save();
    EXPECT_EQ(test::equipmentField(db, 1, QStringLiteral("sydwName")).toString(), QStringLiteral("机修班"));
    EXPECT_EQ(test::equipmentField(db, 1, QStringLiteral("sydwIndex")).toString(), QStringLiteral("010101"));
}

TEST_F(SbForm, EnterMovesOnExceptInTheMemo)
{
    TSbForm f(t.dm());
    f.openNew();
    f.show();
    QApplication::setActiveWindow(&f);
    auto *number = test::child<QLineEdit>(&f, "editNumber");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_FALSE(number->hasFocus());
    EXPECT_TRUE(f.isVisible());
    auto *name = test::child<QComboBox>(&f, "comboName");
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.saveCount(), 0);
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(4);
    auto *memo = test::child<QPlainTextEdit>(&f, "editNotes");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
}

TEST_F(SbForm, PartsTabListsLinksAndUnlinksOnConfirmation)
{
    test::insertEquipment(db, 1, QStringLiteral("泵"), QVariant());
    db.exec(QStringLiteral("INSERT INTO tb_pj (id, pjName, pjxh) VALUES (1, '轴承', '6205'), (2, '密封圈', 'M1')"));
    db.exec(QStringLiteral("INSERT INTO tb_sbpj (sbid, pjid) VALUES (1, 1)"));
    TSbForm f(t.dm());
    f.openExisting(1);
    f.show();
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(1);
    DataGrid *g = f.partsTab()->grid();
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->text(0, QStringLiteral("pjName")), QStringLiteral("轴承"));
    // "加入配件" twice with the same part: linked once.
    for (int i = 0; i < 2; ++i) {
        test::whenModal([](QWidget *w) {
            auto *picker = qobject_cast<TSelOnePjForm *>(w);
            ASSERT_NE(picker, nullptr);
            for (int r = 0; r < picker->grid()->rowCount(); ++r)
                if (picker->grid()->text(r, QStringLiteral("pjName")) == QStringLiteral("密封圈"))
                    picker->grid()->setCurrentRow(r);
            picker->choose();
        });
        clickButton(f.partsTab(), "buttonAddExisting");
    }
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_sbpj")), 2);

    g->setCurrentRow(0);
    t.prompter.answers = {false, true};
    clickButton(f.partsTab(), "buttonRemovePart"); // cancelled
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_sbpj")), 2);
    g->setCurrentRow(0);
    clickButton(f.partsTab(), "buttonRemovePart");
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_sbpj")), 1);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_pj")), 2); // the part itself stays
    EXPECT_TRUE(t.prompter.asked.first().startsWith(QStringLiteral("确定删除所选配件？")));

    // The next record opened lists its own links when the tab is shown again.
    test::insertEquipment(db, 2, QStringLiteral("阀"), QVariant());
    f.openExisting(2);
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(1);
    EXPECT_EQ(f.partsTab()->equipmentId(), 2);
    EXPECT_EQ(g->rowCount(), 0);
}

TEST_F(SbForm, CustomLabelsCaptionTheUserFields)
{
    db.exec(QStringLiteral("UPDATE tb_conf SET ItemV='额定电压' WHERE GID='自定义' AND ord=4"));
    ApplyCustomFieldLabels(t.dm());
    TSbForm f(t.dm());
    f.openNew();
    EXPECT_EQ(test::child<QLabel>(&f, "labelResS4")->text(), QStringLiteral("额定电压"));

    DataGrid grid;
    grid.setColumns({{.key = QStringLiteral("sbName"), .caption = QStringLiteral("设备名称")},
                     {.key = QStringLiteral("resS4"), .caption = QStringLiteral("数字型1")}});
    ApplyCustomFieldLabels(grid, equipment::customFieldLabels(t.dm()));
    EXPECT_EQ(grid.columns().at(1).caption, QStringLiteral("额定电压"));
    EXPECT_EQ(grid.columns().at(0).caption, QStringLiteral("设备名称"));
}

TEST_F(SbForm, RepairsTabListsRecordsAndDeletesOneWithItsParts)
{
    test::insertEquipment(db, 1, QStringLiteral("泵"), QVariant());
    db.exec(QStringLiteral("INSERT INTO tb_wx (id, sbid, sqr, wxend) VALUES (1, 1, '张三', 0), (2, 1, '李四', 1), "
                           "(3, 9, '王五', 0)"));
    db.exec(QStringLiteral("INSERT INTO tb_WxPj (wxid, pjid, sl) VALUES (1, 1, 2), (2, 1, 1)"));
    TSbForm f(t.dm());
    f.openExisting(1);
    f.show();
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(3);
    DataGrid *g = f.repairsTab()->grid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->text(0, QStringLiteral("sqr")), QStringLiteral("张三"));
    EXPECT_EQ(g->text(0, QStringLiteral("wxend")), QStringLiteral("维修中"));
    EXPECT_EQ(g->text(1, QStringLiteral("wxend")), QStringLiteral("维修完成"));

    g->setCurrentRow(0);
    t.prompter.answers = {true};
    clickButton(f.repairsTab(), "buttonRemoveRepair");
    EXPECT_EQ(t.prompter.asked, QStringList{QStringLiteral("确定删除选中的维修记录？")});
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx")), 2);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_WxPj"), QStringLiteral("WHERE wxid=1")), 0);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_WxPj"), QStringLiteral("WHERE wxid=2")), 1);
}

TEST_F(SbForm, RepairAddedOnTheTabIsWrittenOnlyWithTheEquipment)
{
    test::insertEquipment(db, 1, QStringLiteral("泵"), QStringLiteral("P-1"));
    TSbForm f(t.dm());
    f.openExisting(1, {1});
    f.show();
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(3);
    // The repair dialog shows the name as typed, not yet saved.
    type(f, "comboName", QStringLiteral("新泵"));
    test::whenModal([](QWidget *w) {
        EXPECT_EQ(test::child<QLineEdit>(w, "edit_sbName")->text(), QStringLiteral("新泵"));
        test::child<QComboBox>(w, "edit_sqr")->setEditText(QStringLiteral("张三"));
        clickButton(w, "buttonOk");
    });
    clickButton(f.repairsTab(), "buttonAddRepair");
    EXPECT_EQ(f.repairsTab()->grid()->rowCount(), 1);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx")), 0);

    f.save();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx"), QStringLiteral("WHERE sbid=1 AND sqr='张三'")), 1);

    // A refused save writes no repair; a cancelled dialog drops it.
    test::insertEquipment(db, 2, QStringLiteral("阀"), QStringLiteral("V-1"));
    f.openExisting(1, {1});
    f.show();
    addRepair(f, QStringLiteral("李四"));
    type(f, "editNumber", QStringLiteral("V-1"));
    f.save();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("设备编号已经存在"));
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx")), 1);
    f.reject();
    f.openExisting(1, {1});
    EXPECT_EQ(f.repairsTab()->grid()->rowCount(), 1);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx")), 1);
}

TEST_F(SbForm, RepairsOfACancelledNewRecordAreDropped)
{
    TSbForm f(t.dm());
    f.openNew();
    f.show();
    type(f, "comboName", QStringLiteral("锅炉"));
    addRepair(f, QStringLiteral("王五"));
    EXPECT_EQ(f.repairsTab()->equipmentId(), 1);
    f.reject();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx")), 0);

    // Saved with the new record, the repair carries its id.
    f.openNew();
    f.show();
    type(f, "comboName", QStringLiteral("锅炉"));
    addRepair(f, QStringLiteral("王五"));
    f.save();
    EXPECT_EQ(test::countRows(db, QStringLiteral("tb_wx"), QStringLiteral("WHERE sbid=1")), 1);
}

TEST_F(SbForm, DocumentAddedToANewRecordIsRemovedOnCancel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("manual.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pdf");
    }
    test::insertEquipment(db, 1, QStringLiteral("泵"), QVariant());
    TSbForm f(t.dm());
    f.openExisting(1);
    f.show();
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(2);
    EXPECT_EQ(f.documentsPanel()->equipmentId(), 1);
    f.documentsPanel()->addFiles({path});
    EXPECT_EQ(f.documentsPanel()->list()->count(), 1);
    f.reject(); // an existing record keeps its documents
    EXPECT_EQ(documents::listEquipmentDocuments(db, 1).size(), 1);

    f.openNew();
    f.show();
    test::child<QTabWidget>(&f, "tabWidget")->setCurrentIndex(2);
    EXPECT_EQ(f.documentsPanel()->equipmentId(), 2);
    EXPECT_EQ(f.documentsPanel()->list()->count(), 0);
    f.documentsPanel()->addFiles({path});
    EXPECT_EQ(documents::listEquipmentDocuments(db, 2).size(), 1);
    f.reject();
    EXPECT_TRUE(documents::listEquipmentDocuments(db, 2).isEmpty());
    EXPECT_EQ(documents::listEquipmentDocuments(db, 1).size(), 1);
}
