#include "widgets/TSelectDwForm.h"
#include "data/DemoData.h"
#include "energy/AnalysisFixture.h"
#include "widgets/FormGridView.h"
#include "energy/ui/PeriodRangeBox.h"
#include "energy/ui/ReportsPage.h"
#include "energy/ui/TNhChartFrame.h"
#include "energy/ui/TNhfxFrame.h"
#include "energy/ui/TSelTimeRangeForm.h"
#include "energy/ui/TSetChart1Form.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"
#include "widgets/WaitBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using qorvel::widgets::ShellContext;
using qorvel::widgets::TMesBarForm;
using qorvel::widgets::TSelectDwForm;
using qorvel::widgets::FormGridView;

using namespace qorvel;
using qorvel::test::child;
using namespace qorvel::energy;

namespace {

// Runs f on the next modal dialog once it is shown.
void onNextDialog(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        if (w)
            f(w);
    });
}

class AnalysisUi : public ::testing::Test {
protected:
    test::TestDb t{false};
    void SetUp() override
    {
        // The layouts of the tables ship beside the program.
        t.dm().setAppFolder(test::appDir());
        const QString top = test::addDepartment(t.db(), 1, QStringLiteral("总厂"), 0, 1, QString());
        test::addDepartment(t.db(), 2, QStringLiteral("一车间"), 1, 1, top);
        test::addRegistration(t.db(), 2, 2008, 11, {{QStringLiteral("电"), 1000, 0.6, 0.1229}}, 10);
        test::addRegistration(t.db(), 2, 2009, 3,
                              {{QStringLiteral("电"), 1200, 0.65, 0.1229}, {QStringLiteral("煤"), 12, 800, 0.7143}},
                              12);
        test::addRegistration(t.db(), 1, 2009, 5, {{QStringLiteral("水"), 500, 3.5, 0.0000857}}, 0);
        test::addRegistration(t.db(), 2, 2008, 3, {{QStringLiteral("电"), 900, 0.6, 0.1229}}, 10);
        test::addPlan(t.db(), 2, 2009, 3, 12, 160, 0.09);
    }
};

} // namespace

TEST_F(AnalysisUi, RangeDialogDefaultsAndVisibleSpinners)
{
    TSelTimeRangeForm dlg(t.db(), true);
    dlg.show();
    // The largest year and the largest month over all years (November of 2008).
    EXPECT_EQ(child<QSpinBox>(&dlg, "seYear")->value(), 2009);
    EXPECT_EQ(child<QSpinBox>(&dlg, "seMonth")->value(), 11);
    EXPECT_EQ(child<QSpinBox>(&dlg, "seQuarter")->value(), 4);
    EXPECT_EQ(child<QSpinBox>(&dlg, "seFromMonth")->value(), 11);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "rbYear")->isChecked());
    struct Case {
        const char *radio;
        bool year, quarter, month, custom;
        PeriodRange range;
    } cases[] = {
        {"rbQuarter", true, true, false, false, PeriodRange::quarter(2009, 1)},
        {"rbMonth", true, false, true, false, PeriodRange::month(2009, 11)},
        {"rbCustom", false, false, false, true, PeriodRange::custom(2009, 11, 2009, 11)},
        {"rbYear", true, false, false, false, PeriodRange::year(2009)},
    };
    for (const Case &c : cases) {
        child<QRadioButton>(&dlg, c.radio)->click();
        EXPECT_EQ(child<QWidget>(&dlg, "yearRow")->isVisible(), c.year) << c.radio;
        EXPECT_EQ(child<QWidget>(&dlg, "quarterRow")->isVisible(), c.quarter) << c.radio;
        EXPECT_EQ(child<QWidget>(&dlg, "monthRow")->isVisible(), c.month) << c.radio;
        EXPECT_EQ(child<QWidget>(&dlg, "customRow")->isVisible(), c.custom) << c.radio;
        EXPECT_EQ(dlg.range(), c.range) << c.radio;
    }
}

TEST_F(AnalysisUi, RangeDialogAsksForADepartmentOnlyForTheDepartmentTable)
{
    TSelTimeRangeForm dlg(t.db(), true);
    dlg.show();
    child<QPushButton>(&dlg, "btnOk")->click();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请选择单位或部门！")});
    EXPECT_TRUE(dlg.isVisible());

    // The shared department pick list opens on a click into the department box.
    QLineEdit *box = child<QLineEdit>(&dlg, "edDepartment");
    QTest::mouseClick(box, Qt::LeftButton);
    auto *picker = dlg.findChild<TSelectDwForm *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    auto *tree = child<QTreeWidget>(picker, "treeDw");
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    child<QPushButton>(picker, "btnSelect")->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("一车间"));
    EXPECT_EQ(dlg.departmentId(), 2);
    child<QPushButton>(&dlg, "btnOk")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    TSelTimeRangeForm all(t.db(), false);
    all.show();
    EXPECT_EQ(child<QLineEdit>(&all, "edDepartment")->text(), QStringLiteral("<所有部门>"));
    EXPECT_FALSE(child<QLineEdit>(&all, "edDepartment")->isEnabled());
    child<QPushButton>(&all, "btnOk")->click();
    EXPECT_EQ(all.result(), QDialog::Accepted);
}

TEST_F(AnalysisUi, ChartSettingsDialogByKind)
{
    const QStringList names{QStringLiteral("电"), QStringLiteral("水"), QStringLiteral("电")};
    TSetChart1Form structure(t.db(), 1, names);
    structure.show();
    EXPECT_GE(structure.height(), 257);
    EXPECT_FALSE(child<QGroupBox>(&structure, "gbContent")->isVisible());
    TSetChart1Form time(t.db(), 2, names);
    time.show();
    EXPECT_GE(time.height(), 324);
    EXPECT_LT(structure.height(), time.height());
    EXPECT_TRUE(child<QGroupBox>(&time, "gbContent")->isVisible());
    QComboBox *energy = child<QComboBox>(&time, "cbEnergy");
    ASSERT_EQ(energy->count(), 3);
    EXPECT_EQ(energy->itemText(0), QStringLiteral("所有能源"));
    TimeChartOptions o = time.timeOptions();
    EXPECT_TRUE(o.current && o.lastYear && o.plan && o.energy.isEmpty());
    EXPECT_EQ(o.measure, ChartMeasure::StandardCoal);
    energy->setCurrentIndex(2);
    child<QRadioButton>(&time, "rbCost")->click();
    child<QAbstractButton>(&time, "cbPlan")->click();
    o = time.timeOptions();
    EXPECT_EQ(o.energy, QStringLiteral("水"));
    EXPECT_EQ(o.measure, ChartMeasure::Cost);
    EXPECT_FALSE(o.plan);
    child<QPushButton>(&time, "btnOk")->click();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请选择单位或部门！")});
    EXPECT_TRUE(time.isVisible());

    // The department comes from the shared pick list; a double click chooses.
    QTest::mouseClick(child<QLineEdit>(&time, "edDepartment"), Qt::LeftButton);
    auto *picker = time.findChild<TSelectDwForm *>();
    ASSERT_NE(picker, nullptr);
    auto *tree = child<QTreeWidget>(picker, "treeDw");
    const auto items = tree->findItems(QStringLiteral("一车间"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    emit tree->itemDoubleClicked(items[0], 0);
    EXPECT_EQ(child<QLineEdit>(&time, "edDepartment")->text(), QStringLiteral("一车间"));
    EXPECT_EQ(time.departmentId(), 2);
    child<QPushButton>(&time, "btnOk")->click();
    EXPECT_EQ(time.result(), QDialog::Accepted);
}

TEST_F(AnalysisUi, TableFrameDrawsExportsAndRefusesWithoutATable)
{
    TNhfxFrame frame(t.dm());
    frame.resize(1200, 600);
    frame.show();
    frame.chooseRange();
    EXPECT_EQ(t.prompter.informed.value(0), QStringLiteral("请先在左侧选择报表！"));

    // The summary through the dialog, confirmed as it comes up.
    frame.setKind(TNhfxFrame::SummaryTable);
    onNextDialog([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); });
    frame.chooseRange();
    const FormGridView *grid = frame.grid();
    ASSERT_GT(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("能耗消耗汇总表"));
    EXPECT_EQ(grid->rowSpan(3, 1), 2);   // "部门名称" over two header rows
    EXPECT_EQ(grid->columnSpan(3, 5), 6); // "能源消耗实物量"
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->item(grid->rowCount() - 1, 1)->text(), QStringLiteral("合  计"));

    const QString xlsx = t.folder() + QStringLiteral("汇总.xlsx");
    const QString pdf = t.folder() + QStringLiteral("汇总.pdf");
    t.files.nextNames = {xlsx, pdf};
    frame.exportExcel();
    frame.exportPdf();
    EXPECT_GT(QFileInfo(xlsx).size(), 1000);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(t.files.opened, (QStringList{xlsx, pdf}));
    QString preview;
    onNextDialog([&preview](QWidget *w) {
        preview = w->objectName();
        static_cast<QDialog *>(w)->reject();
    });
    frame.printPreview();
    EXPECT_EQ(preview, QStringLiteral("previewForm"));

    // No lines in the range: the message, the empty layout stays.
    frame.setKind(TNhfxFrame::DepartmentTable);
    frame.drawDepartmentTable(PeriodRange::year(2001), 1);
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("该时间段内无能耗记录！"));
    EXPECT_EQ(frame.grid()->rowCount(), 4);
}

// Records what the summary table reports to the program's wait box.
class SpyWaitBox : public TMesBarForm {
public:
    void setValue(int v) override
    {
        TMesBarForm::setValue(v);
        values << v;
        shownWhileWorking = shownWhileWorking && isVisible();
    }
    QList<int> values;
    bool shownWhileWorking = true;
};

TEST_F(AnalysisUi, SummaryTableAdvancesTheSharedWaitBox)
{
    TNhfxFrame frame(t.dm());
    SpyWaitBox box;
    frame.setWaitBox(&box);
    frame.drawSummaryTable(PeriodRange::year(2009));
    ASSERT_GT(frame.grid()->rowCount(), 5);
    ASSERT_FALSE(box.values.isEmpty());
    EXPECT_TRUE(box.shownWhileWorking);
    EXPECT_EQ(box.values.last(), box.maximum());
    EXPECT_EQ(box.text(), QStringLiteral("正在生成表格..."));
    // Closed afterwards, with the bar back at the start.
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.value(), 0);
    // No wait box given: the table is drawn all the same.
    TNhfxFrame bare(t.dm());
    bare.drawSummaryTable(PeriodRange::year(2009));
    EXPECT_EQ(bare.grid()->rowCount(), frame.grid()->rowCount());
}

// Per unit of product, May 2009 has no output: its bars are empty, drawn as
// no bar and no label rather than a 0 bar labelled "0".
TEST_F(AnalysisUi, PerUnitTimeChartDrawsNothingForAMonthWithoutOutput)
{
    TNhChartFrame frame(t.dm());
    frame.resize(1000, 600);
    frame.show();
    TimeChartOptions options;
    options.measure = ChartMeasure::PerUnitOfProduct;
    frame.drawTime(PeriodRange::year(2009), 1, options);
    QApplication::processEvents();
    const ChartData &d = frame.data();
    ASSERT_EQ(d.rows.size(), 2);
    EXPECT_EQ(d.rows[1].label, QStringLiteral("2009-05"));
    EXPECT_FALSE(d.rows[1].f1.has_value());
    QStringList expected;
    for (const ChartSeriesDef &def : d.series)
        for (const ChartRow &r : d.rows)
            if (const std::optional<double> v = def.column == 1 ? r.f1 : def.column == 2 ? r.f2 : r.f3)
                expected << QString::number(*v, 'g', 10);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(frame.barLabels(), expected);
    EXPECT_FALSE(frame.barLabels().contains(QStringLiteral("0")));
    // The same without the depth effect, and none on a line chart.
    frame.toggle3D();
    QApplication::processEvents();
    EXPECT_EQ(frame.barLabels(), expected);
    frame.setChartType(TNhChartFrame::ChartType::Line);
    EXPECT_TRUE(frame.barLabels().isEmpty());
}

TEST_F(AnalysisUi, ChartFrameSeriesTypesAnd3D)
{
    TNhChartFrame frame(t.dm());
    frame.resize(1000, 600);
    frame.show();
    frame.drawTime(PeriodRange::year(2009), 1, {});
    // Every drawing builds a new chart.
    ASSERT_EQ(frame.chart()->series().size(), 1);
    auto *bars = qobject_cast<QBarSeries *>(frame.chart()->series().first());
    ASSERT_NE(bars, nullptr);
    QStringList titles;
    for (QBarSet *s : bars->barSets())
        titles << s->label();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("本期能耗"), QStringLiteral("上年同期"), QStringLiteral("本期计划")}));
    EXPECT_EQ(frame.chart()->title(), QStringLiteral("2009年能源消耗图"));
    QApplication::processEvents();
    EXPECT_TRUE(frame.is3D());
    EXPECT_GT(frame.depthItemCount(), 0);
    const QImage with3D = frame.chartView()->grab().toImage();
    frame.toggle3D();
    EXPECT_EQ(frame.depthItemCount(), 0);
    EXPECT_NE(frame.chartView()->grab().toImage(), with3D);

    // Lines keep each series' title; 3D goes off.
    frame.toggle3D();
    frame.setChartType(TNhChartFrame::ChartType::Line);
    EXPECT_FALSE(frame.is3D());
    titles.clear();
    for (QAbstractSeries *s : frame.chart()->series())
        titles << s->name();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("本期能耗"), QStringLiteral("上年同期"), QStringLiteral("本期计划")}));
    frame.setChartType(TNhChartFrame::ChartType::Pie);
    EXPECT_EQ(frame.chart()->series().size(), 3);

    // The structure chart replaces everything of the time chart.
    frame.drawStructure(PeriodRange::year(2009), 1, ChartMeasure::StandardCoal);
    EXPECT_EQ(frame.chartType(), TNhChartFrame::ChartType::Pie);
    EXPECT_EQ(frame.chart()->title(), QStringLiteral("2009年总厂能源消费结构图"));
    QList<QPieSeries *> pies;
    for (QAbstractSeries *s : frame.chart()->series())
        if (!s->property("depthLayer").toBool())
            pies << qobject_cast<QPieSeries *>(s);
    ASSERT_EQ(pies.size(), 1);
    EXPECT_EQ(pies[0]->name(), QStringLiteral("本期能耗"));
    EXPECT_EQ(pies[0]->count(), 3);
    EXPECT_TRUE(pies[0]->slices().first()->label().startsWith(QStringLiteral("电 ")));
    // 3D went off with the line chart; switched on again, the pie gets layers.
    EXPECT_FALSE(frame.is3D());
    EXPECT_EQ(frame.depthItemCount(), 0);
    frame.toggle3D();
    EXPECT_GT(frame.depthItemCount(), 0);
    for (const ChartRow &r : frame.data().rows)
        EXPECT_FALSE(r.f2.has_value() || r.f3.has_value());

    // "打印" opens the print preview of the chart.
    QString preview;
    onNextDialog([&preview](QWidget *w) {
        preview = w->objectName();
        static_cast<QDialog *>(w)->reject();
    });
    frame.print();
    EXPECT_EQ(preview, QStringLiteral("previewChart"));
}

TEST_F(AnalysisUi, ChartFrameAsksForSettingsAndKeepsTheChartOnCancel)
{
    TNhChartFrame frame(t.dm());
    frame.show();
    frame.chooseRange();
    EXPECT_EQ(t.prompter.informed, QStringList{QStringLiteral("请先在左侧选择报表！")});
    frame.setKind(TNhChartFrame::TimeChart);
    onNextDialog([](QWidget *w) {
        auto *dlg = qobject_cast<TSetChart1Form *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->setDepartment(1, QStringLiteral("总厂"));
        dlg->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    frame.chooseRange();
    EXPECT_EQ(frame.chart()->title(), QStringLiteral("2009年能源消耗图"));
    EXPECT_EQ(frame.data().rows.size(), 2);
    QChart *before = frame.chart();
    onNextDialog([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    frame.chooseRange();
    EXPECT_EQ(frame.chart(), before);
    EXPECT_EQ(frame.data().rows.size(), 2);
}

TEST_F(AnalysisUi, PageSwitchesBetweenTableAndChartFrames)
{
    ShellContext ctx;
    ctx.data = &t.dm();
    ReportsPage page(ctx);
    QTreeWidget tree;
    page.buildTree(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("报表"));
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("能耗消耗汇总表"));
    EXPECT_EQ(tree.topLevelItem(1)->child(1)->text(0), QStringLiteral("能源消费时间图"));

    page.treeNodeClicked(tree.topLevelItem(0)); // a root: nothing
    EXPECT_EQ(page.tableFrame(), nullptr);
    onNextDialog([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    page.treeNodeClicked(tree.topLevelItem(0)->child(0));
    ASSERT_NE(page.tableFrame(), nullptr);
    EXPECT_EQ(page.tableFrame()->kind(), TNhfxFrame::DepartmentTable);
    onNextDialog([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    page.treeNodeClicked(tree.topLevelItem(1)->child(1));
    EXPECT_EQ(page.tableFrame(), nullptr);
    ASSERT_NE(page.chartFrame(), nullptr);
    EXPECT_EQ(page.chartFrame()->kind(), TNhChartFrame::TimeChart);
    // Activating the group again shows an empty table frame: the shell shows
    // the page, then passes on the selected chart node.
    page.show();
    page.treeNodeClicked(tree.topLevelItem(1)->child(1));
    EXPECT_EQ(page.chartFrame(), nullptr);
    ASSERT_NE(page.tableFrame(), nullptr);
    EXPECT_EQ(page.tableFrame()->kind(), TNhfxFrame::None);
    QApplication::processEvents();
    // Later clicks are clicks again.
    onNextDialog([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    page.treeNodeClicked(tree.topLevelItem(1)->child(0));
    ASSERT_NE(page.chartFrame(), nullptr);
    EXPECT_EQ(page.chartFrame()->kind(), TNhChartFrame::StructureChart);
}

// Pictures of the tables and charts for a person to look at:
// QORVEL_SCREENSHOTS=<folder> qorvel_gui_tests --gtest_filter=*Screens*
TEST(AnalysisScreens, GrabTablesAndCharts)
{
    const QString out = qEnvironmentVariable("QORVEL_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set QORVEL_SCREENSHOTS to a folder";
    QDir().mkpath(out);
    test::TestDb t(false);
    t.dm().setAppFolder(test::appDir());
    DemoOptions o;
    o.departments = 24;
    o.years = 2;
    o.lastYear = 2010;
    o.equipment = 0;
    generateDemoData(t.db(), o);
    TNhfxFrame table(t.dm());
    table.resize(1400, 900);
    table.show();
    table.drawSummaryTable(PeriodRange::year(2010));
    QApplication::processEvents();
    table.grab().save(out + QStringLiteral("/summary.png"));
    t.files.nextNames = {out + QStringLiteral("/summary.pdf"), out + QStringLiteral("/summary.xlsx")};
    table.exportPdf();
    table.exportExcel();
    table.drawDepartmentTable(PeriodRange::quarter(2010, 3), 2);
    QApplication::processEvents();
    table.grab().save(out + QStringLiteral("/statistics.png"));
    TNhChartFrame chart(t.dm());
    chart.resize(1200, 700);
    chart.show();
    chart.drawTime(PeriodRange::year(2010), 2, {});
    QApplication::processEvents();
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/time-bar-3d.png"));
    chart.toggle3D();
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/time-bar-2d.png"));
    chart.setChartType(TNhChartFrame::ChartType::Line);
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/time-line.png"));
    chart.toggle3D();
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/time-line-3d.png"));
    chart.drawStructure(PeriodRange::year(2010), 1, ChartMeasure::StandardCoal);
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/structure-3d.png"));
    chart.toggle3D();
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/structure-2d.png"));
}
