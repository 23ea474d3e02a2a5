#include "metering/ui/TJLSbFrame.h"

#include "metering/MeterFixture.h"
#include "metering/ui/TAddJLSbForm.h"
#include "metering/ui/TPLJDForm.h"
#include "support/ModalHelpers.h"
#include "support/PageTree.h"
#include "support/XlsxRead.h"
#include "widgets/DataGrid.h"
#include "widgets/Pickers.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using qorvel::widgets::ShellContext;
using qorvel::widgets::setEquipmentPicker;

using namespace qorvel;

namespace {

using test::child;

struct MeterPage : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    ShellContext ctx;
    QMainWindow window;
    QTreeWidget tree;
    std::unique_ptr<TJLSbFrame> page;

    void SetUp() override
    {
        test::addDepartments(db);
        test::addEquipment(db);
        ctx.data = &t.dm();
        ctx.mainWindow = &window;
        // Today is 2026-12-12 (the test clock).
        test::addMeterRow(db, QStringLiteral("总电表"), 1, QVariant(), QStringLiteral("2026-01-05"), 12,
                          QStringLiteral("电"));                                   // due 2027-01-05: soon
        test::addMeterRow(db, QStringLiteral("机修水表"), 2, 4, QStringLiteral("2026-11-02"), 1,
                          QStringLiteral("水"));                                   // due 2026-12-02: due
        test::addMeterRow(db, QStringLiteral("锅炉气表"), 3, QVariant(), QStringLiteral("2026-11-02"), 2,
                          QStringLiteral("天然气"));                                // due 2027-01-02: soon
        test::addMeterRow(db, QStringLiteral("动力表"), 2, 5, QVariant(), 12, QStringLiteral("电"));
    }
    void TearDown() override { setEquipmentPicker(nullptr); }
    void open()
    {
        page = std::make_unique<TJLSbFrame>(ctx);
        page->buildTree(&tree);
    }
    QTreeWidgetItem *node(const QString &text) { return test::treeNode(tree, text); }
    void click(const QString &text) { test::clickTreeNode(tree, *page, text); }
    QStringList listed()
    {
        QStringList l;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            l << page->model()->value(r, QStringLiteral("jlsbName")).toString();
        return l;
    }
    int meters() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb")).toInt(); }
};

} // namespace

TEST_F(MeterPage, TheTreeFiltersTheListAndCountsTheDueMeters)
{
    open();
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << tree.topLevelItem(i)->text(0);
    EXPECT_EQ(top, (QStringList{"所有计量设备", "计量级别", "按部门", "对应能源类型", "需检定 (1)"}));
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("所有计量设备"));
    EXPECT_EQ(listed(), (QStringList{"总电表", "机修水表", "锅炉气表", "动力表"}));
    EXPECT_EQ(node(QStringLiteral("对应能源类型"))->childCount(), t.dm().energyTypes().size());
    struct Case {
        const char *node;
        QStringList names;
    } cases[] = {
        {"二级、部门车间", {"机修水表", "动力表"}},
        {"总厂", {"机修水表"}}, // 机修班 is below 总厂
        {"二车间", {}},
        {"按部门", {}},        // a heading: the list stays as it was
        {"天然气", {"锅炉气表"}},
        {"需检定 (1)", {"机修水表"}},
        {"计量级别", {"机修水表"}},
        {"所有计量设备", {"总电表", "机修水表", "锅炉气表", "动力表"}},
    };
    for (const Case &c : cases) {
        click(QString::fromUtf8(c.node));
        EXPECT_EQ(listed(), c.names) << c.node;
    }
    // Due meters red, meters due within a month amber, the others plain.
    QAbstractItemModel *shown = page->grid()->gridModel();
    const auto colour = [&](int row) {
        return shown->index(row, 1).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(1), QColor(0xC0, 0x00, 0x00));
    EXPECT_EQ(colour(0), colour(2));
    EXPECT_NE(colour(0), colour(1));
    EXPECT_NE(colour(3), colour(1));
    EXPECT_NE(colour(3), colour(0));
    const int next = page->grid()->columnIndex(QStringLiteral("下次检定"));
    EXPECT_EQ(page->grid()->cellText(1, next), QStringLiteral("2026-12-02"));
    // The status bar says how many are due.
    auto *label = window.statusBar()->findChild<QLabel *>(QStringLiteral("labelMetersDue"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("有 1 台计量设备需检定"));
}

TEST_F(MeterPage, TheDialogFollowsTheLevelAndThePickers)
{
    open();
    click(QStringLiteral("三级、重点耗能设备"));
    setEquipmentPicker([](QWidget *, qint64) -> qint64 { return 1; });
    page->setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TAddJLSbForm &>(d);
        auto *dept = child<QLineEdit>(&f, "editDept");
        auto *equipment = child<QLineEdit>(&f, "editEquipment");
        EXPECT_TRUE(child<QRadioButton>(&f, "radioLevel1")->isChecked());
        EXPECT_FALSE(dept->isEnabled());
        EXPECT_FALSE(equipment->isEnabled());
        child<QRadioButton>(&f, "radioLevel2")->setChecked(true);
        EXPECT_TRUE(dept->isEnabled());
        EXPECT_FALSE(equipment->isEnabled());
        f.setDepartmentPicker([](QWidget *, qint64 *id, QString *name) {
            *id = 3;
            *name = QStringLiteral("二车间");
            return true;
        });
        f.chooseDepartment();
        EXPECT_EQ(dept->text(), QStringLiteral("二车间"));
        child<QRadioButton>(&f, "radioLevel3")->setChecked(true);
        EXPECT_FALSE(dept->isEnabled());
        QTest::mouseClick(equipment, Qt::LeftButton);
        EXPECT_EQ(equipment->text(), QStringLiteral("空压机"));
        // Typing the name chooses the energy: water wins over electricity.
        auto *name = child<QComboBox>(&f, "comboName");
        auto *energy = child<QComboBox>(&f, "comboEnergy");
        // Typed as an input method delivers it (keyClicks knows only ASCII).
        name->lineEdit()->insert(QStringLiteral("电磁"));
        EXPECT_EQ(energy->currentText(), QStringLiteral("电"));
        name->lineEdit()->insert(QStringLiteral("水表"));
        EXPECT_EQ(energy->currentText(), QStringLiteral("水"));
        child<QComboBox>(&f, "comboModel")->setEditText(QStringLiteral("LXS-9"));
        child<QComboBox>(&f, "comboCalibrator")->setEditText(QStringLiteral("赵工"));
        child<QLineEdit>(&f, "editPeriod")->setText(QStringLiteral("6"));
        child<QPushButton>(&f, "buttonSave")->click();
        return f.result();
    });
    page->addMeter();
    ASSERT_EQ(meters(), 5);
    const metering::Meter m = metering::loadMeter(db, page->model()->idAt(page->model()->rowCount() - 1));
    EXPECT_EQ(m.name, QStringLiteral("电磁水表"));
    EXPECT_EQ(m.energy, QStringLiteral("水"));
    EXPECT_EQ(m.level, 3);
    EXPECT_EQ(m.object, QStringLiteral("空压机"));
    EXPECT_EQ(m.equipmentId, 1);
    EXPECT_EQ(m.departmentId, 0); // the department was chosen for another level
    // The new meter joins the level-3 list and is current.
    EXPECT_EQ(listed(), (QStringList{"锅炉气表", "电磁水表"}));
    EXPECT_EQ(page->grid()->currentRow(), 1);
    // The shared lists offer the new values.
    EXPECT_TRUE(t.dm().suggestions().list(Suggestion::MeterNames).contains(QStringLiteral("电磁水表")));
    EXPECT_TRUE(t.dm().suggestions().list(Suggestion::MeterModels).contains(QStringLiteral("LXS-9")));
    EXPECT_TRUE(t.dm().suggestions().list(Suggestion::CalibrationPersons).contains(QStringLiteral("赵工")));
}

TEST_F(MeterPage, ContinuousAddingClearsTheFormAndBadValuesKeepItOpen)
{
    open();
    QStringList offeredNames;
    page->setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TAddJLSbForm &>(d);
        auto *name = child<QComboBox>(&f, "comboName");
        auto *period = child<QLineEdit>(&f, "editPeriod");
        auto *date = child<QLineEdit>(&f, "editLastCalibration");
        child<QCheckBox>(&f, "checkContinue")->setChecked(true);
        name->setEditText(QStringLiteral("甲表"));
        period->setText(QStringLiteral("1.5"));
        f.save();
        EXPECT_EQ(t.prompter.informed.value(0), metering::MeterEditor::badPeriodMessage());
        EXPECT_EQ(name->currentText(), QStringLiteral("甲表")); // kept
        period->setText(QStringLiteral("12"));
        date->setText(QStringLiteral("2026-02-30"));
        f.save();
        EXPECT_EQ(t.prompter.informed.value(1), metering::MeterEditor::badDateMessage());
        date->setText(QStringLiteral("2026-02-28"));
        f.save();
        EXPECT_EQ(f.savedIds().size(), 1);
        EXPECT_EQ(f.result(), QDialog::Rejected); // still open
        EXPECT_EQ(name->currentText(), QString()); // cleared for the next one
        EXPECT_EQ(period->text(), QString());
        for (int i = 0; i < name->count(); ++i)
            offeredNames << name->itemText(i);
        name->setEditText(QStringLiteral("乙表"));
        child<QCheckBox>(&f, "checkContinue")->setChecked(false);
        f.save();
        return f.result();
    });
    page->addMeter();
    EXPECT_EQ(meters(), 6);
    EXPECT_TRUE(offeredNames.contains(QStringLiteral("甲表")));
    EXPECT_EQ(listed().mid(4), (QStringList{"甲表", "乙表"}));
}

TEST_F(MeterPage, EditKeepsTheStoredObjectAndTheRowShowsTheChange)
{
    open();
    click(QStringLiteral("二级、部门车间"));
    db.exec(QStringLiteral("UPDATE tb_jlsb SET jldx='机修班' WHERE dwid=4"));
    page->grid()->setCurrentRow(0); // 机修水表, 机修班
    page->setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TAddJLSbForm &>(d);
        EXPECT_EQ(child<QLineEdit>(&f, "editDept")->text(), QStringLiteral("机修班"));
        EXPECT_EQ(child<QLineEdit>(&f, "editEquipment")->text(), QStringLiteral("<点击选择>"));
        EXPECT_EQ(child<QLineEdit>(&f, "editPeriod")->text(), QStringLiteral("1"));
        EXPECT_EQ(child<QLineEdit>(&f, "editLastCalibration")->text(), QStringLiteral("2026-11-02"));
        child<QRadioButton>(&f, "radioLevel1")->setChecked(true);
        child<QLineEdit>(&f, "editPeriod")->setText(QStringLiteral("2"));
        f.save();
        return f.result();
    });
    page->editMeter();
    const metering::Meter m = metering::loadMeter(db, page->model()->idAt(0));
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(m.object, QStringLiteral("机修班"));
    EXPECT_EQ(m.departmentId, 4);
    // The row stays in the list until the next click; the due count follows.
    EXPECT_EQ(page->model()->value(0, QStringLiteral("jljb")).toInt(), 1);
    EXPECT_EQ(node(QStringLiteral("需检定 (0)"))->parent(), nullptr);
}

TEST_F(MeterPage, DeleteAsksAndExportWritesTheList)
{
    open();
    click(QStringLiteral("煤")); // an empty list
    page->deleteMeter();
    EXPECT_TRUE(t.prompter.asked.isEmpty());
    page->exportExcel();
    EXPECT_EQ(t.prompter.informed.value(0), QStringLiteral("表格中无数据，无法导出!"));

    click(QStringLiteral("所有计量设备"));
    page->grid()->setCurrentRow(1);
    t.prompter.answers = {false, true};
    page->deleteMeter();
    EXPECT_EQ(t.prompter.asked.value(0), QStringLiteral("确认删除选择的计量设备？"));
    EXPECT_EQ(meters(), 4);
    page->deleteMeter();
    EXPECT_EQ(meters(), 3);
    EXPECT_EQ(listed(), (QStringList{"总电表", "锅炉气表", "动力表"}));
    EXPECT_EQ(tree.topLevelItem(4)->text(0), QStringLiteral("需检定 (0)"));

    const QString file = t.folder() + QStringLiteral("meters.xlsx");
    t.files.nextNames << file;
    page->exportExcel();
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(file, &sheet));
    EXPECT_EQ(sheet.text(0, 1), QStringLiteral("设备名称"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("锅炉气表"));
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("导出完成!"));
}

TEST_F(MeterPage, BatchCalibrationSetsTheTickedMetersAndReloadsOnTheCurrentOne)
{
    open();
    page->grid()->setCurrentRow(2); // 锅炉气表
    // Nothing ticked: nothing changes, but the page is read again.
    db.exec(QStringLiteral("UPDATE tb_jlsb SET jlsbName='总电表2' WHERE jlsbName='总电表'"));
    page->setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TPLJDForm &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("批量检定"));
        EXPECT_EQ(f.table()->rowCount(), 4);
        EXPECT_EQ(f.dateEdit()->date(), QDate(2026, 12, 12));
        child<QPushButton>(&f, "buttonAll")->click();
        EXPECT_EQ(f.tickedIds().size(), 4);
        child<QPushButton>(&f, "buttonClear")->click();
        child<QPushButton>(&f, "buttonOk")->click();
        return f.result();
    });
    page->batchCalibrate();
    EXPECT_EQ(listed().first(), QStringLiteral("总电表2"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb WHERE scjd='2026-12-12'")).toInt(), 0);
    EXPECT_EQ(page->grid()->currentRow(), 2);

    click(QStringLiteral("需检定 (1)"));
    page->setDialogRunner([&](QDialog &d) {
        auto &f = static_cast<TPLJDForm &>(d);
        EXPECT_EQ(f.table()->rowCount(), 1);
        f.table()->item(0, 0)->setCheckState(Qt::Checked);
        f.dateEdit()->setDate(QDate(2026, 12, 10));
        child<QPushButton>(&f, "buttonOk")->click();
        return f.result();
    });
    page->batchCalibrate();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT scjd FROM tb_jlsb WHERE jlsbName='机修水表'")).toString(),
              QStringLiteral("2026-12-10"));
    EXPECT_TRUE(listed().isEmpty()); // no longer due
    EXPECT_EQ(tree.topLevelItem(4)->text(0), QStringLiteral("需检定 (0)"));
}

TEST_F(MeterPage, EnterMovesToTheNextEditorWithoutSaving)
{
    TAddJLSbForm f(t.dm());
    f.prepareAdd();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto *name = child<QComboBox>(&f, "comboName");
    name->lineEdit()->setFocus();
    name->lineEdit()->insert(QStringLiteral("甲"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&f, "editNumber"));
    auto *contact = child<QLineEdit>(&f, "editContact");
    contact->setFocus();
    QTest::keyClick(contact, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), contact);
    EXPECT_EQ(meters(), 4);
    if (qEnvironmentVariableIsSet("QORVEL_SCREENSHOT_DIR"))
        f.grab().save(qEnvironmentVariable("QORVEL_SCREENSHOT_DIR") + QStringLiteral("/TAddJLSbForm.png"));
    f.close();
}
