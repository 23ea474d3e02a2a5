/*
 * Tests the shell's template output: building the Word and Excel template submenus under the
 * report entries, filling a template with the current equipment or the filtered list, the label
 * and list-template commands, and the printed list preview. The fixture stands up a bare
 * QMainWindow carrying the two named report actions, and a ShellContext pointing at it and the
 * test data. SetUp inserts three equipment rows, number 2 with status 闲置. Written files are
 * checked by reading them back or checking their header.
 */
#include "equipment/ui/TModelForm.h"
#include "equipment/ui/TSbFrame.h"
#include "equipment/ui/TemplateOutput.h"
#include "equipment/ui/EquipmentPageFixture.h"

#include "equipment/EquipmentListPrint.h"
#include "equipment/Templates.h"
#include "office/XlsxExport.h"
#include "shell/TMainForm.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "support/XlsxRead.h"
#include "widgets/ShellHooks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <gtest/gtest.h>

using qorvel::widgets::ShellContext;
using qorvel::widgets::ShellStep;
using qorvel::widgets::menuCommand;
using qorvel::widgets::runShellStep;

using namespace qorvel;

namespace {

// A main window with the equipment page's "报表" entries, and the shell's context.
struct TemplateOutput : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    QMainWindow window;
    QAction *wordEntry = nullptr;
    QAction *excelEntry = nullptr;
    ShellContext ctx;

    void SetUp() override
    {
        t.dm().setAppFolder(t.folder());
        // The object names actSbWordTemplate and actSbExcelTemplate are what the menu step
        // attaches its submenus to, as the first test checks through menu().
        auto *report = new QMenu(&window);
        wordEntry = report->addAction(QStringLiteral("按Word模板输出"));
        wordEntry->setObjectName(QStringLiteral("actSbWordTemplate"));
        excelEntry = report->addAction(QStringLiteral("按Excel模板输出"));
        excelEntry->setObjectName(QStringLiteral("actSbExcelTemplate"));
        ctx.data = &t.dm();
        ctx.mainWindow = &window;
        // Status 闲置 only for id 2, so a 在用 filter lists ids 1 and 3.
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh, sbzt) VALUES (?, ?, ?, ?)"),
                    {i, QStringLiteral("设备%1").arg(i), QStringLiteral("SB-%1").arg(i),
                     i == 2 ? QStringLiteral("闲置") : QStringLiteral("在用")});
    }
    // Maps field 0 to row 2 column 1 and field 1 to row 2 column 2, which the zero-based reader
    // sees as cells (1, 0) and (1, 1); with many, records fill rows from firstRow on. Returns the
    // id that the menus and RunTemplateOutput use.
    qint64 addExcelTemplate(bool many)
    {
        office::XlsxTable table;
        table.captions = {QStringLiteral("名称"), QStringLiteral("编号")};
        const QString file = t.folder() + QStringLiteral("卡片.xlsx");
        EXPECT_TRUE(office::writeXlsx(file, table));
        equipment::TemplateForm f;
        f.path = file;
        f.type = equipment::ExcelTemplate;
        f.oneRecord = !many;
        f.firstRow = 2;
        f.lastRow = 9;
        f.rows[0] = QStringLiteral("2");
        f.columns[0] = QStringLiteral("1");
        f.rows[1] = QStringLiteral("2");
        f.columns[1] = QStringLiteral("2");
        return equipment::saveTemplate(db, 0, f);
    }
    QMenu *menu(const char *name) { return window.findChild<QMenu *>(QLatin1String(name)); }
    // Only visible actions count, so "<无>" appears exactly when no template of that kind exists.
    QStringList visibleTexts(QMenu *m)
    {
        QStringList l;
        for (QAction *a : m->actions())
            if (a->isVisible())
                l << a->text();
        return l;
    }
};

} // namespace

TEST_F(TemplateOutput, MenusShowTheTemplatesOrNoneAndFollowTheManager)
{
    // The shell step creates the submenus; the direct BuildTemplateMenus call below rebuilds them
    // after a template is added.
    runShellStep(ShellStep::BuildTemplateMenus, ctx, nullptr);
    QMenu *word = menu("menuSbWordTemplate");
    QMenu *excel = menu("menuSbExcelTemplate");
    ASSERT_TRUE(word && excel);
    EXPECT_EQ(wordEntry->menu(), word);
    EXPECT_EQ(excelEntry->menu(), excel);
    EXPECT_EQ(visibleTexts(word), QStringList{"<无>"});
    EXPECT_EQ(visibleTexts(excel), QStringList{"<无>"});

    const qint64 id = addExcelTemplate(false);
    BuildTemplateMenus(ctx);
    EXPECT_EQ(visibleTexts(excel), QStringList{"卡片.xlsx"});
    // Each template entry is named from its kind and position, with the template id in data().
    EXPECT_EQ(excel->actions().first()->objectName(), QStringLiteral("ExcelMb0"));
    EXPECT_EQ(excel->actions().first()->data().toLongLong(), id);
    EXPECT_EQ(visibleTexts(word), QStringList{"<无>"});

    // Deleting it in the manager brings "<无>" back at once.
    t.prompter.answers = {true};
    // whenModal handles the next modal widget, here the manager opened by actTemplateManage; it
    // deletes the only template with a yes answer and accepts, and the menu must already show
    // "<无>" without a rebuild call.
    test::whenModal([](QWidget *w) {
        auto *manager = qobject_cast<TModelForm *>(w);
        ASSERT_NE(manager, nullptr);
        manager->list()->setCurrentRow(0);
        manager->list()->item(0)->setSelected(true);
        manager->deleteTemplate();
        manager->accept();
    });
    menuCommand(QStringLiteral("actTemplateManage"))(ctx);
    EXPECT_EQ(visibleTexts(excel), QStringList{"<无>"});
}

TEST_F(TemplateOutput, AnEntryFillsTheCurrentEquipmentOrTheListIntoTheChosenFile)
{
    const qint64 one = addExcelTemplate(false);
    const QString out = t.folder() + QStringLiteral("一台.xlsx");
    // The empty first name stands for a cancelled save dialog, so the first run writes and opens
    // nothing.
    t.files.nextNames << QString() << out;
    // A one-record template is filled from the current equipment, id 3.
    ctx.currentEquipmentId = 3;
    RunTemplateOutput(ctx, one); // cancelled save: nothing
    EXPECT_TRUE(t.files.opened.isEmpty());
    RunTemplateOutput(ctx, one);
    ASSERT_EQ(t.files.opened, QStringList{out});
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(out, &sheet));
    EXPECT_EQ(sheet.text(1, 0), QStringLiteral("设备3"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("SB-3"));

    const qint64 many = addExcelTemplate(true);
    ctx.equipmentFilter = columnEquals(QStringLiteral("sbzt"), QStringLiteral("在用"));
    const QString list = t.folder() + QStringLiteral("列表.xlsx");
    t.files.nextNames << list;
    RunTemplateOutput(ctx, many);
    ASSERT_TRUE(test::readXlsx(list, &sheet));
    EXPECT_EQ(sheet.text(1, 0), QStringLiteral("设备1"));
    EXPECT_EQ(sheet.text(2, 0), QStringLiteral("设备3"));
    // Only two rows match 在用, so sheet row 3 is empty.
    EXPECT_FALSE(sheet.cell(3, 0).isValid());

    // No current equipment, or a template deleted meanwhile: told, nothing asked.
    ctx.currentEquipmentId = 0;
    RunTemplateOutput(ctx, one);
    RunTemplateOutput(ctx, 999);
    EXPECT_EQ(t.prompter.informed, (QStringList{"当前设备列表中没有设备。", "该模板已不存在。"}));
}

TEST_F(TemplateOutput, LabelsOfTheListAndTheTemplateCommands)
{
    ctx.equipmentFilter = columnEquals(QStringLiteral("sbzt"), QStringLiteral("在用"));
    const QString out = t.folder() + QStringLiteral("标签.docx");
    t.files.nextNames << out;
    menuCommand(QStringLiteral("actSbLabel"))(ctx);
    ASSERT_EQ(t.files.opened, QStringList{out}) << t.prompter.informed.join('|').toStdString();
    // The label template was made from the default on the way.
    EXPECT_TRUE(QFileInfo::exists(t.folder() + QStringLiteral("模板/设备标签.docx")));
    EXPECT_TRUE(QFileInfo::exists(t.folder() + QStringLiteral("模板/设备标签（默认）.docx")));

    // No row has status 报废, so the label command only informs.
    ctx.equipmentFilter = columnEquals(QStringLiteral("sbzt"), QStringLiteral("报废"));
    menuCommand(QStringLiteral("actSbLabel"))(ctx);
    EXPECT_EQ(t.prompter.informed, QStringList{"当前设备列表中没有设备。"});

    t.files.opened.clear();
    menuCommand(QStringLiteral("actEditLabelTemplate"))(ctx);
    EXPECT_EQ(t.files.opened, QStringList{t.folder() + QStringLiteral("模板/设备标签.docx")});
    QDir().mkpath(t.folder() + QStringLiteral("模板"));
    // The list template's default is copied from the app directory before actEditListTemplate,
    // which then opens the working template path as the second opened file.
    ASSERT_TRUE(QFile::copy(test::appDir() + QStringLiteral("模板/设备列表（默认）.html"),
                            equipment::defaultListTemplatePath(t.folder())));
    menuCommand(QStringLiteral("actEditListTemplate"))(ctx);
    EXPECT_EQ(t.files.opened.value(1), equipment::listTemplatePath(t.folder()));
}

TEST_F(TemplateOutput, ThePrintedListPreviewWritesAPdf)
{
    QDir().mkpath(t.folder() + QStringLiteral("模板"));
    ASSERT_TRUE(QFile::copy(test::appDir() + QStringLiteral("模板/设备列表（默认）.html"),
                            equipment::defaultListTemplatePath(t.folder())));
    const QString pdf = t.folder() + QStringLiteral("清单.pdf");
    t.files.nextNames << pdf;
    bool shown = false;
    // The preview is caught as a modal dialog; actPreviewPdf takes its file name from the queued
    // names and writes the PDF before the preview is rejected.
    test::whenModal([&](QWidget *w) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(w);
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("设备清单"));
        QAction *toPdf = preview->findChild<QAction *>(QStringLiteral("actPreviewPdf"));
        ASSERT_NE(toPdf, nullptr);
        toPdf->trigger();
        preview->reject();
    });
    menuCommand(QStringLiteral("actSbList"))(ctx);
    EXPECT_TRUE(shown);
    ASSERT_EQ(t.files.opened, QStringList{pdf});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every PDF file begins with the %PDF header.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

TEST(TemplateOutputShell, ThePageMadeAfterTheShowSequenceTakesTheMenus)
{
    test::TestDb t(false);
    TMainForm form(t.dm());
    // The show sequence builds the menus while the ledger group is shown.
    runShellStep(ShellStep::BuildTemplateMenus, form.context(), nullptr);
    TSbFrame *page = test::showEquipmentPage(form);
    ASSERT_NE(page, nullptr);
    QStringList withMenus;
    for (QAction *a : page->reportMenu()->actions())
        if (a->menu())
            withMenus << a->menu()->objectName();
    EXPECT_EQ(withMenus, (QStringList{"menuSbWordTemplate", "menuSbExcelTemplate"}));
}
