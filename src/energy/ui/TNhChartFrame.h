#pragma once

#include "energy/ChartData.h"

#include <QWidget>

class QAction;
class QChart;
class QChartView;
class QGraphicsItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QMenu;

namespace qorvel {

class DataModule;

// The page frame of the two charts: header "能耗统计", toolbar with
// "选择统计范围", "图形设置" (3D and the chart type) and "打印", and the chart.
class TNhChartFrame : public QWidget {
    Q_OBJECT
public:
    enum Kind { None = -1, StructureChart = 1, TimeChart = 2 };
    enum class ChartType { Line, Bar, Pie };

    TNhChartFrame(DataModule &dm, QWidget *parent = nullptr);
    ~TNhChartFrame() override;

    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    qint64 departmentId() const { return departmentId_; }

    void chooseRange();
    void drawStructure(const energy::PeriodRange &range, qint64 departmentId, energy::ChartMeasure measure);
    void drawTime(const energy::PeriodRange &range, qint64 departmentId, const energy::TimeChartOptions &options);

    // The "图形设置" menu.
    void setChartType(ChartType type);
    void toggle3D();
    ChartType chartType() const { return type_; }
    bool is3D() const { return threeD_; }
    QMenu *settingsMenu() const { return menu_; }
    // "打印": print preview of the chart.
    void print();

    QChartView *chartView() const { return view_; }
    QChart *chart() const;
    const energy::ChartData &data() const { return data_; }
    // Items drawn for the depth effect, pie layers included (none in 2D).
    int depthItemCount() const;
    // The value labels over the bars, series by series: a category without
    // a value (a month without product output, per unit) has neither bar nor
    // label.
    QStringList barLabels() const;

private:
    void rebuildSeries();
    void updateDepth();
    void clearDepth();
    void updateBarLabels();
    void clearBarLabels();
    void syncMenu();

    DataModule &dm_;
    int kind_ = None;
    qint64 departmentId_ = 0;
    energy::ChartData data_;
    ChartType type_ = ChartType::Bar;
    bool threeD_ = true;
    QChartView *view_;
    QMenu *menu_;
    QAction *act3D_, *actLine_, *actBar_, *actPie_;
    QList<QGraphicsItem *> depthItems_;
    QList<QGraphicsSimpleTextItem *> barLabels_;
    bool uprightBarLabels_ = false;
};

} // namespace qorvel
