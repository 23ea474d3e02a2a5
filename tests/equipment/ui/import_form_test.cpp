#include "equipment/ui/TImportSbForm.h"

#include "equipment/ui/EquipmentPageFixture.h"
#include "equipment/ui/TSbFrame.h"
#include "shell/TMainForm.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "support/XlsWrite.h"
#include "widgets/ShellHooks.h"

#include <QAction>
#include <QLabel>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using qorvel::widgets::menuCommand;

using namespace qorvel;
using qorvel::test::clickButton;

namespace {

struct ImportForm : ::testing::Test {
    test::TestDb t{false};
    QTemporaryDir dir;
    QString csv(const QByteArray &text)
    {
        const QString file = dir.filePath(QStringLiteral("list.csv"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }
    int count() { return t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toInt(); }
};

} // namespace

TEST_F(ImportForm, MappingGridFollowsTheColumnsAndKeepsChoicesByPosition)
{
    TImportSbForm f(t.dm());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("从Excel文件导入设备"));
    EXPECT_EQ(test::child<QSpinBox>(&f, "spinFirstRow")->value(), 2);
    EXPECT_EQ(test::child<QSpinBox>(&f, "spinLastRow")->value(), 100);
    QTableWidget *grid = test::child<QTableWidget>(&f, "gridMapping");
    ASSERT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("A列"));
    EXPECT_EQ(grid->item(10, 0)->text(), QStringLiteral("K列"));
    auto *combo = qobject_cast<QComboBox *>(grid->cellWidget(1, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 24);
    EXPECT_EQ(combo->itemText(23), QStringLiteral("自定义日期3"));

    f.setMapping(1, 2);
    test::child<QComboBox>(&f, "comboFirstColumn")->setCurrentIndex(2);  // C..K: 9 rows
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("C列"));
    EXPECT_EQ(f.mapping().value(1), 2);
    test::child<QComboBox>(&f, "comboLastColumn")->setCurrentIndex(1);   // before the first: none
    EXPECT_EQ(grid->rowCount(), 0);
    test::child<QComboBox>(&f, "comboLastColumn")->setCurrentIndex(27);  // past Z
    EXPECT_EQ(grid->item(25, 0)->text(), QStringLiteral("AB列"));
}

TEST_F(ImportForm, ChecksPreviewHeaderMappingAndImport)
{
    TImportSbForm f(t.dm());
    clickButton(f, "buttonOk");
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("文件打开失败!"));

    const QString file = csv(QStringLiteral("设备编码,设备名称,购置日期\nSB-1, 空压机 ,2008.5\n,,\nSB-2,锅炉,明年\n").toUtf8());
    t.files.nextNames << file;
    clickButton(f, "buttonBrowse");
    EXPECT_EQ(test::child<QLineEdit>(&f, "editFile")->text(), file);
    EXPECT_EQ(test::child<QComboBox>(&f, "comboSheet")->count(), 1);
    QTableWidget *preview = test::child<QTableWidget>(&f, "tablePreview");
    ASSERT_GE(preview->rowCount(), 3);
    EXPECT_EQ(preview->item(0, 1)->text(), QStringLiteral(" 空压机 "));

    test::child<QSpinBox>(&f, "spinFirstRow")->setValue(0);
    clickButton(f, "buttonOk");
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("查找的记录范围不能小于1!"));
    test::child<QSpinBox>(&f, "spinFirstRow")->setValue(2);

    clickButton(f, "buttonAutoMap");
    EXPECT_EQ(f.mapping().mid(0, 4), (QList<int>{1, 2, 10, 0}));
    clickButton(f, "buttonOk");
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("共导入2个设备。"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT gmsj FROM tb_sb WHERE sbbh='SB-1'")).toString(),
              QStringLiteral("2008-05-01"));
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT sbName FROM tb_sb WHERE sbbh='SB-1'")).toString(),
              QStringLiteral("空压机"));
}

TEST_F(ImportForm, AnUnreadableFileSaysWhyAndStoresNothing)
{
    TImportSbForm f(t.dm());
    const QString file = dir.filePath(QStringLiteral("broken.xlsx"));
    QFile b(file);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray("PK\x03\x04", 4) + QByteArray(64, '\x7f'));
    b.close();
    test::child<QLineEdit>(&f, "editFile")->setText(file);
    f.setMapping(1, 2);
    clickButton(f, "buttonOk");
    EXPECT_TRUE(t.prompter.informed.last().startsWith(QStringLiteral("文件打开失败!\n"))) << t.prompter.informed.last().toStdString();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(bool(menuCommand(QStringLiteral("actImportExcel"))));
}

TEST_F(ImportForm, XlsFormulaCellsWithoutValueAreMarkedAndCounted)
{
    // No LibreOffice on PATH: FreeXL reads the file and formulas stay blank.
    QTemporaryDir bin;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    using test::XlsCell;
    const QString file = dir.filePath(QStringLiteral("list.xls"));
    {
        QFile x(file);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(test::makeXls({{QStringLiteral("设备"),
                                {{0, 0, XlsCell::Text, QStringLiteral("设备名称")},
                                 {0, 1, XlsCell::Text, QStringLiteral("资产原值")},
                                 {1, 0, XlsCell::Text, QStringLiteral("空压机")},
                                 {1, 1, XlsCell::Formula, {}, 2000},
                                 {2, 0, XlsCell::Text, QStringLiteral("锅炉")},
                                 {2, 1, XlsCell::Number, {}, 10},
                                 {3, 0, XlsCell::FormulaText, QStringLiteral("变压器")}}}}));
    }
    TImportSbForm f(t.dm());
    t.files.nextNames << file;
    clickButton(f, "buttonBrowse");
    qputenv("PATH", oldPath);
    QTableWidget *preview = test::child<QTableWidget>(&f, "tablePreview");
    ASSERT_GE(preview->rowCount(), 3);
    EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral("空压机"));
    // Marked: tinted, with a tooltip, and counted under the preview.
    QTableWidgetItem *formula = preview->item(0, 1);
    EXPECT_EQ(formula->text(), QString());
    EXPECT_FALSE(formula->toolTip().isEmpty());
    EXPECT_NE(formula->background(), preview->item(1, 1)->background());
    EXPECT_TRUE(preview->item(1, 1)->toolTip().isEmpty());
    EXPECT_FALSE(preview->item(2, 0)->toolTip().isEmpty());
    QLabel *note = test::child<QLabel>(&f, "labelFormulaNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("2个公式单元格"))) << note->text().toStdString();

    f.setMapping(0, 2);
    f.setMapping(1, 5);
    clickButton(f, "buttonOk");
    // The third row holds only a formula: skipped, but not unsaid.
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("共导入2个设备。其中2个公式单元格无法读取，已留空。"));
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(t.db().scalar(QStringLiteral("SELECT zcyz FROM tb_sb WHERE sbName='空压机'")).isNull());
}

TEST_F(ImportForm, AnImportFromTheMainMenuReloadsTheEquipmentPage)
{
    t.db().exec(QStringLiteral("INSERT INTO tb_sb (id, sbName) VALUES (1, '已有设备')"));
    TMainForm main(t.dm());
    TSbFrame *page = test::showEquipmentPage(main);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->rowCount(), 1);
    const QString file = csv(QStringLiteral("设备名称\n空压机\n锅炉\n").toUtf8());
    test::whenModal([&](QWidget *w) {
        auto *form = qobject_cast<TImportSbForm *>(w);
        ASSERT_NE(form, nullptr);
        test::child<QLineEdit>(form, "editFile")->setText(file);
        form->setMapping(0, 2);
        clickButton(*form, "buttonOk");
    });
    QAction *menu = main.findChild<QAction *>(QStringLiteral("actImportExcel"));
    ASSERT_NE(menu, nullptr);
    menu->trigger();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("共导入2个设备。"));
    EXPECT_EQ(page->model()->rowCount(), 3);
    EXPECT_TRUE(t.dm().suggestions().list(Suggestion::EquipmentNames).contains(QStringLiteral("锅炉")));
}
