#include "spareparts/ui/EquipmentPartsTab.h"
#include "spareparts/ui/TPjManageForm.h"
#include "spareparts/ui/TPjSetForm.h"
#include "spareparts/ui/TSelOnePjForm.h"

#include "spareparts/PartsFixture.h"
#include "support/ModalHelpers.h"
#include "support/XlsxRead.h"
#include "widgets/DataGrid.h"
#include "widgets/HintSearchBox.h"
#include "widgets/ShellHooks.h"
#include "widgets/Pickers.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qorvel::widgets::menuCommand;
using qorvel::widgets::setEquipmentPicker;

using namespace qorvel;
using namespace qorvel::spareparts;

namespace {

using test::child;
using test::whenModal;

// Equipment 1..3, an empty parts store and a scripted equipment picker.
struct PartsUi : test::PartsFixture {
    QList<qint64> picks; // answers of the scripted equipment picker
    void SetUp() override
    {
        PartsFixture::SetUp();
        setEquipmentPicker([this](QWidget *, qint64) { return picks.isEmpty() ? 0 : picks.takeFirst(); });
    }
    void TearDown() override { setEquipmentPicker(nullptr); }
    static void type(TPjSetForm &f, const char *field, const QString &text)
    {
        QWidget *w = f.fieldEditor(QString::fromLatin1(field));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(text);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(text);
    }
};

} // namespace

TEST_F(PartsUi, RecordDialogShowsItsFieldsWithUserCaptionsAndPickLists)
{
    db.exec(QStringLiteral("UPDATE tb_conf SET ItemV = '颜色' WHERE GID = '自定义' AND ord = 10"));
    db.exec(QStringLiteral("UPDATE tb_conf SET ItemV = '材质' WHERE GID = '自定义' AND ord = 11"));
    TPjSetForm f(t.dm());
    f.openPart(0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("配件信息"));
    EXPECT_EQ(child<QLabel>(&f, "label_pjRes1")->text(), QStringLiteral("颜色"));
    EXPECT_EQ(child<QLabel>(&f, "label_pjRes2")->text(), QStringLiteral("材质"));
    EXPECT_EQ(child<QLabel>(&f, "label_pjdj")->text(), QStringLiteral("单    价"));
    auto *types = child<QComboBox>(&f, "edit_pjtype");
    EXPECT_GT(types->count(), 0);
    EXPECT_EQ(types->itemText(0), QStringLiteral("电气配件"));
    EXPECT_TRUE(types->isEditable());
    EXPECT_EQ(child<QComboBox>(&f, "edit_pjdw")->itemText(0), QStringLiteral("台"));
    EXPECT_FALSE(child<QCheckBox>(&f, "checkKeepAdding")->isChecked());
}

TEST_F(PartsUi, SavingNeedsANameAndKeepAddingStaysOpen)
{
    TPjSetForm f(t.dm());
    f.openPart(0);
    f.show();
    QTest::mouseClick(child<QPushButton>(&f, "buttonSave"), Qt::LeftButton);
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请输入配件名称")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 0);

    child<QCheckBox>(&f, "checkKeepAdding")->setChecked(true);
    for (const char *name : {"轴承", "滤芯", "皮带"}) {
        type(f, "pjName", QString::fromUtf8(name));
        type(f, "pjtype", QStringLiteral("自选类型")); // free text beside the list
        type(f, "pjkcsl", QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>(&f, "buttonSave"), Qt::LeftButton);
    }
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.saveCount(), 3);
    EXPECT_EQ(f.partId(), 3);
    EXPECT_TRUE(qobject_cast<QLineEdit *>(f.fieldEditor("pjName"))->text().isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj WHERE pjtype = '自选类型' AND pjkcsl = 3"), 3);
    f.reject();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(PartsUi, LinksAreWrittenAtOnceAndACancelledNewPartTakesThemAlong)
{
    TPjSetForm f(t.dm());
    f.openPart(0);
    picks = {1, 2, 2};
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(child<QPushButton>(&f, "buttonLink"), Qt::LeftButton);
    EXPECT_EQ(f.linkGrid()->rowCount(), 3);
    EXPECT_EQ(f.linkGrid()->text(1, "sbName"), QStringLiteral("锅炉"));
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = 1"), 3);

    // "删除关联": Cancel keeps the pair, OK removes every row of it.
    f.linkGrid()->setCurrentRow(1);
    t.prompter.answers = {false, true};
    QTest::mouseClick(child<QPushButton>(&f, "buttonUnlink"), Qt::LeftButton);
    EXPECT_EQ(f.linkGrid()->rowCount(), 3);
    QTest::mouseClick(child<QPushButton>(&f, "buttonUnlink"), Qt::LeftButton);
    EXPECT_EQ(t.prompter.asked.last(), QStringLiteral("确认删除设备关联？"));
    EXPECT_EQ(f.linkGrid()->rowCount(), 1);

    QTest::mouseClick(child<QPushButton>(&f, "buttonCancel"), Qt::LeftButton);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 0);
}

TEST_F(PartsUi, EnterMovesOnExceptInTheMemo)
{
    TPjSetForm f(t.dm());
    f.openPart(0);
    f.show();
    QApplication::setActiveWindow(&f);
    QWidget *name = f.fieldEditor("pjName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.fieldEditor("pjBm"));
    auto *memo = qobject_cast<QPlainTextEdit *>(f.fieldEditor("pjNote"));
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(f.isVisible());
}

TEST_F(PartsUi, PickerSearchesCodeAndModelAndOnlyOkWithRowsCloses)
{
    const qint64 a = addPart(QStringLiteral("轴承"), QStringLiteral("X-77"), QStringLiteral("6205"), 1, 0);
    const qint64 b = addPart(QStringLiteral("皮带"), QStringLiteral("B-1"), QStringLiteral("77-Y"), 2, 0);
    addPart(QStringLiteral("滤芯"), QStringLiteral("C-1"), QStringLiteral("C"), 0, 0);
    linkEquipment(db, b, 3);
    TSelOnePjForm f(t.dm());
    f.setEquipmentId(3);
    f.setOnlyLinked(false);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("查找配件"));
    EXPECT_TRUE(f.searchBox()->hintShown());
    EXPECT_EQ(f.searchBox()->text(), QStringLiteral("输入名称、编号或型号查询..."));
    EXPECT_EQ(f.searchBox()->palette().color(QPalette::Text), QColor(124, 124, 124));
    EXPECT_EQ(f.grid()->rowCount(), 3);

    f.searchBox()->setSearchText(QStringLiteral("77"));
    emit f.searchBox()->searchRequested();
    ASSERT_EQ(f.grid()->rowCount(), 2);
    EXPECT_EQ(f.model()->at(0).id, a);
    EXPECT_EQ(f.model()->at(1).id, b);

    // The box restricts the list to the parts of the equipment.
    child<QCheckBox>(&f, "checkOnlyLinked")->setChecked(true);
    ASSERT_EQ(f.grid()->rowCount(), 1);
    EXPECT_EQ(f.model()->at(0).id, b);

    f.searchBox()->setSearchText(QStringLiteral("无此配件"));
    emit f.searchBox()->searchRequested();
    QTest::mouseClick(child<QPushButton>(&f, "buttonOk"), Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());

    child<QCheckBox>(&f, "checkOnlyLinked")->setChecked(false);
    f.searchBox()->setSearchText(QStringLiteral("C-1"));
    emit f.searchBox()->searchRequested();
    emit f.grid()->rowDoubleClicked(0);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.picked().pjName, QStringLiteral("滤芯"));
}

TEST_F(PartsUi, EquipmentTabAddsAPickedPartOnceAndRemovesOnlyTheLink)
{
    const qint64 a = addPart(QStringLiteral("轴承"), QStringLiteral("X-1"), QString(), 1, 0);
    EquipmentPartsTab tab(t.dm());
    tab.setEquipmentId(2);
    tab.reload();
    EXPECT_EQ(tab.grid()->rowCount(), 0);
    for (int i = 0; i < 2; ++i) {
        whenModal([](QWidget *w) {
            auto *picker = qobject_cast<TSelOnePjForm *>(w);
            ASSERT_NE(picker, nullptr);
            EXPECT_FALSE(child<QCheckBox>(w, "checkOnlyLinked")->isChecked());
            picker->choose();
        });
        QTest::mouseClick(child<QPushButton>(&tab, "buttonAddExisting"), Qt::LeftButton);
    }
    EXPECT_EQ(tab.grid()->rowCount(), 1);
    EXPECT_EQ(tab.grid()->text(0, "pjName"), QStringLiteral("轴承"));

    // "新添加": a new part, linked after OK.
    whenModal([](QWidget *w) {
        auto *form = qobject_cast<TPjSetForm *>(w);
        ASSERT_NE(form, nullptr);
        qobject_cast<QLineEdit *>(form->fieldEditor("pjName"))->setText(QStringLiteral("皮带"));
        form->save();
    });
    QTest::mouseClick(child<QPushButton>(&tab, "buttonAddNew"), Qt::LeftButton);
    EXPECT_EQ(tab.grid()->rowCount(), 2);
    EXPECT_EQ(tab.grid()->currentRow(), 1);

    tab.grid()->setCurrentRow(0);
    t.prompter.answers = {true};
    QTest::mouseClick(child<QPushButton>(&tab, "buttonRemovePart"), Qt::LeftButton);
    EXPECT_TRUE(t.prompter.asked.last().startsWith(QStringLiteral("确定删除所选配件？")));
    EXPECT_EQ(tab.grid()->rowCount(), 1);
    EXPECT_TRUE(loadPart(db, a).has_value());
}

TEST_F(PartsUi, ManageWindowHighlightsPartsBelowPlanDeletesAndExports)
{
    const qint64 a = addPart(QStringLiteral("深沟球轴承"), QStringLiteral("X-1"), QString(), 2, 10);
    const qint64 b = addPart(QStringLiteral("皮带"), QStringLiteral("B-1"), QString(), 8, 4);
    linkEquipment(db, a, 1);
    linkEquipment(db, b, 1);
    TPjManageForm f(t.dm());
    ASSERT_EQ(f.grid()->rowCount(), 2);
    QAbstractItemModel *m = f.grid()->gridModel();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(), TPjManageForm::belowPlanColor());
    EXPECT_NE(m->data(m->index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), TPjManageForm::belowPlanColor());

    f.searchBox()->setSearchText(QStringLiteral("SGQ")); // pinyin initials
    emit f.searchBox()->searchRequested();
    ASSERT_EQ(f.grid()->rowCount(), 1);
    f.searchBox()->setSearchText(QString());
    child<QCheckBox>(&f, "checkBelowPlan")->setChecked(true);
    ASSERT_EQ(f.grid()->rowCount(), 1);
    child<QCheckBox>(&f, "checkBelowPlan")->setChecked(false);

    const QString file = t.folder() + QStringLiteral("parts.xlsx");
    t.files.nextNames = {file};
    QTest::mouseClick(child<QPushButton>(&f, "buttonExport"), Qt::LeftButton);
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(file, &sheet));
    EXPECT_GE(sheet.rows, 3);
    QStringList captions;
    for (int c = 0; c < sheet.columns; ++c)
        captions << sheet.text(0, c);
    EXPECT_TRUE(captions.contains(QStringLiteral("计划库存")));
    EXPECT_TRUE(captions.contains(QStringLiteral("实际库存")));

    f.grid()->setCurrentRow(0);
    t.prompter.answers = {true};
    QTest::mouseClick(child<QPushButton>(&f, "buttonDelete"), Qt::LeftButton);
    EXPECT_EQ(f.grid()->rowCount(), 1);
    EXPECT_FALSE(loadPart(db, a).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sb"), 3);
}

TEST(ToolsMenu, BothWindowsAreRegisteredAsMenuCommands)
{
    EXPECT_TRUE(bool(menuCommand(QStringLiteral("actSpareParts"))));
    EXPECT_TRUE(bool(menuCommand(QStringLiteral("actRepairs"))));
}
