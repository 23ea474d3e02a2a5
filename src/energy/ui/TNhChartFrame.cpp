/*
 * Shows energy statistics as a pie, bar or line chart, flat or with a drawn 3D look, and prints
 * it. chooseRange gets a range, department and options from the set-up dialog, and drawStructure
 * or drawTime fetch the ChartData and fix the chart type. rebuildSeries then replaces the whole
 * QChart from data_, type_ and threeD_. For bars and lines, the depth faces and the bar value
 * labels are extra graphics items parented to the chart and kept in two lists, and updateDepth
 * redraws both whenever the plot area changes. Each menu action goes through syncMenu and
 * rebuildSeries, so the checkmarks and the drawing stay in step.
 */
#include "energy/ui/TNhChartFrame.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "energy/ui/TSetChart1Form.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QChart>
#include <QChartView>
#include <QGraphicsPolygonItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qorvel {

using energy::ChartData;
using energy::ChartRow;
using energy::ChartSeriesDef;

namespace {

// Ten fixed colours shared by slices, bar sets and lines, built once on first use.
const QList<QColor> &palette()
{
    static const QList<QColor> p = {QColor(0x2f, 0x6f, 0xb5), QColor(0xe0, 0x7b, 0x2a), QColor(0x3a, 0x9a, 0x4a),
                                    QColor(0xc0, 0x39, 0x3b), QColor(0x7e, 0x57, 0xb0), QColor(0x8c, 0x5a, 0x3c),
                                    QColor(0xd4, 0x6f, 0xb4), QColor(0x6e, 0x6e, 0x6e), QColor(0xb5, 0xb0, 0x2d),
                                    QColor(0x2a, 0xa9, 0xb8)};
    return p;
}

// Wraps past the end of the palette: index 12 gives the third colour again.
QColor colourAt(int i)
{
    return palette()[i % palette().size()];
}

// Column 1 reads f1, column 2 reads f2, and any other column reads f3. An empty optional means the
// row has no value for that series.
std::optional<double> valueOf(const ChartRow &r, int column)
{
    return column == 1 ? r.f1 : column == 2 ? r.f2 : r.f3;
}

// Up to 10 significant digits with no trailing zeros, so 1250.5 prints as "1250.5" and 3.0 prints
// as "3".
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// Number of darker copies stacked under each pie to give it thickness in 3D.
constexpr int kPieLayers = 12;
constexpr double kDepthZ = 3.9; // just below the series, above grid and axes

} // namespace

// Builds the header, the toolbar and the settings menu. The menu's initial checks (3D on, bars)
// match the defaults of threeD_ and type_.
TNhChartFrame::TNhChartFrame(DataModule &dm, QWidget *parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TNhChartFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("能耗统计"), this);
    caption->setObjectName(QStringLiteral("lbCaption"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    layout->addWidget(caption);

    auto *bar = new QHBoxLayout;
    auto *range = new QPushButton(QStringLiteral("选择统计范围"), this);
    range->setObjectName(QStringLiteral("btnRange"));
    range->setFlat(true);
    auto *settings = new QToolButton(this);
    settings->setObjectName(QStringLiteral("btnChartSettings"));
    settings->setText(QStringLiteral("图形设置"));
    settings->setPopupMode(QToolButton::InstantPopup);
    auto *print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    print->setFlat(true);
    bar->addWidget(range);
    bar->addWidget(settings);
    bar->addWidget(print);
    bar->addStretch();
    layout->addLayout(bar);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("pmChart"));
    act3D_ = menu_->addAction(QStringLiteral("3D"));
    act3D_->setObjectName(QStringLiteral("act3D"));
    act3D_->setCheckable(true);
    act3D_->setChecked(true);
    menu_->addSeparator();
    // The group makes the three chart types exclusive, so checking one unchecks the others.
    auto *types = new QActionGroup(this);
    actLine_ = menu_->addAction(QStringLiteral("曲线图"));
    actBar_ = menu_->addAction(QStringLiteral("柱形图"));
    actPie_ = menu_->addAction(QStringLiteral("饼图"));
    actLine_->setObjectName(QStringLiteral("actLine"));
    actBar_->setObjectName(QStringLiteral("actBar"));
    actPie_->setObjectName(QStringLiteral("actPie"));
    for (QAction *a : {actLine_, actBar_, actPie_}) {
        a->setCheckable(true);
        types->addAction(a);
    }
    actBar_->setChecked(true);
    settings->setMenu(menu_);

    connect(range, &QPushButton::clicked, this, &TNhChartFrame::chooseRange);
    connect(print, &QPushButton::clicked, this, &TNhChartFrame::print);
    connect(act3D_, &QAction::triggered, this, [this] { toggle3D(); });
    connect(actLine_, &QAction::triggered, this, [this] { setChartType(ChartType::Line); });
    connect(actBar_, &QAction::triggered, this, [this] { setChartType(ChartType::Bar); });
    connect(actPie_, &QAction::triggered, this, [this] { setChartType(ChartType::Pie); });

    // Starts with an empty chart. rebuildSeries swaps in a new one for each drawing.
    view_ = new QChartView(new QChart, this);
    view_->setObjectName(QStringLiteral("DBChart1"));
    view_->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view_, 1);
}

// Frees the depth items while the chart that parents them still exists.
TNhChartFrame::~TNhChartFrame()
{
    clearDepth();
}

QChart *TNhChartFrame::chart() const
{
    return view_->chart();
}

// Counts the polygons drawn for bars and lines plus the pie layer series. Both are zero when 3D is
// off.
int TNhChartFrame::depthItemCount() const
{
    int n = static_cast<int>(depthItems_.size());
    for (QAbstractSeries *s : chart()->series())
        n += s->property("depthLayer").toBool() ? 1 : 0;
    return n;
}

void TNhChartFrame::chooseRange()
{
    // A kind of None or below means no report has been picked yet, so no range can be asked for.
    if (kind_ <= None) {
        Prompter::current().inform(QStringLiteral("请先在左侧选择报表！"));
        return;
    }
    QStringList names;
    for (const EnergyType &t : loadEnergyTypes(dm_.db()))
        names << t.name;
    // The dialog gets the names of all energy types read from the database.
    TSetChart1Form dlg(dm_.db(), kind_, names, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Only StructureChart draws a pie. Every other kind draws over time.
    if (kind_ == StructureChart)
        drawStructure(dlg.range(), dlg.departmentId(), dlg.measure());
    else
        drawTime(dlg.range(), dlg.departmentId(), dlg.timeOptions());
}

// Fetches structure data and always switches to a pie. The 3D setting is kept.
void TNhChartFrame::drawStructure(const energy::PeriodRange &range, qint64 departmentId,
                                  energy::ChartMeasure measure)
{
    // Set before the query, so it holds the new department even when the query fails.
    departmentId_ = departmentId;
    // On a database error, the message is shown and the previous data and chart stay as they were.
    try {
        data_ = energy::buildStructureChart(dm_.db(), range, departmentId, measure);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    type_ = ChartType::Pie;
    syncMenu();
    rebuildSeries();
}

// Fetches data over time and always switches to bars. The 3D setting is kept.
void TNhChartFrame::drawTime(const energy::PeriodRange &range, qint64 departmentId,
                             const energy::TimeChartOptions &options)
{
    departmentId_ = departmentId;
    try {
        data_ = energy::buildTimeChart(dm_.db(), range, departmentId, options);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    type_ = ChartType::Bar;
    syncMenu();
    rebuildSeries();
}

// Menu handler. A type chosen by drawStructure or drawTime can be overridden here for the same
// data.
void TNhChartFrame::setChartType(ChartType type)
{
    type_ = type;
    // A line chart starts flat; 3D may be switched on again.
    if (type == ChartType::Line)
        threeD_ = false;
    syncMenu();
    rebuildSeries();
}

void TNhChartFrame::toggle3D()
{
    threeD_ = !threeD_;
    syncMenu();
    rebuildSeries();
}

// Sets the checks from the state, since type_ and threeD_ also change without any menu click.
void TNhChartFrame::syncMenu()
{
    act3D_->setChecked(threeD_);
    actLine_->setChecked(type_ == ChartType::Line);
    actBar_->setChecked(type_ == ChartType::Bar);
    actPie_->setChecked(type_ == ChartType::Pie);
}

// Redraws the chart from data_, type_ and threeD_. Every change of data, type or 3D ends here.
void TNhChartFrame::rebuildSeries()
{
    // A fresh chart each time: nothing of the previous drawing (series, axes,
    // depth items) can stay behind.
    clearDepth();
    clearBarLabels();
    // setChart releases the previous chart without deleting it, so it is deleted here. The two
    // lists were emptied first because the old chart takes its child items with it.
    auto *c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    QChart *old = view_->chart();
    view_->setChart(c);
    delete old;
    // Any later resize or relayout redraws the depth items and bar labels for the new plot area.
    connect(c, &QChart::plotAreaChanged, this, [this] { updateDepth(); });
    c->setTitle(data_.title);
    QFont titleFont = c->titleFont();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->legend()->setVisible(true);

    QStringList labels;
    for (const ChartRow &r : data_.rows)
        labels << r.label;

    if (type_ == ChartType::Pie) {
        c->legend()->setAlignment(Qt::AlignRight);
        // Each series gets its own pie side by side, and n is at least 1. With 2 series the
        // centres are at 0.25 and 0.75 with size 0.75. With 3 series they are at 1/6, 1/2 and 5/6
        // with size 0.5.
        const int n = std::max<int>(1, static_cast<int>(data_.series.size()));
        for (int s = 0; s < data_.series.size(); ++s) {
            const ChartSeriesDef &def = data_.series[s];
            const double x = (s + 0.5) / n;
            const double size = std::min(0.75, 1.5 / n);
            // Layers below the pie give it thickness in 3D.
            const int layers = threeD_ ? kPieLayers : 0;
            // Layers go from lowest (l = 12, 0.048 below) up to l = 1. Each one added later paints
            // over the one before, and the real pie goes on top last.
            for (int l = layers; l >= 1; --l) {
                auto *layer = new QPieSeries;
                layer->setHorizontalPosition(x);
                layer->setVerticalPosition(0.5 + 0.004 * l);
                layer->setPieSize(size);
                // Counts only the slices actually appended, so a layer's colours line up with the
                // pie's slices above it.
                int i = 0;
                for (const ChartRow &r : data_.rows) {
                    const std::optional<double> v = valueOf(r, def.column);
                    if (!v || *v <= 0)
                        continue;
                    QPieSlice *slice = layer->append(r.label, *v);
                    slice->setColor(colourAt(i).darker(160));
                    slice->setBorderColor(colourAt(i).darker(160));
                    ++i;
                }
                c->addSeries(layer);
                // Hides the layers' markers so the legend lists only the real pies. The property
                // lets depthItemCount find the layers.
                for (QLegendMarker *m : c->legend()->markers(layer))
                    m->setVisible(false);
                layer->setProperty("depthLayer", true);
            }
            auto *pie = new QPieSeries;
            pie->setName(def.title);
            pie->setHorizontalPosition(x);
            pie->setVerticalPosition(0.5);
            pie->setPieSize(size);
            int i = 0;
            // Missing and non-positive values get no slice, in the same way as in the layers.
            for (const ChartRow &r : data_.rows) {
                const std::optional<double> v = valueOf(r, def.column);
                if (!v || *v <= 0)
                    continue;
                QPieSlice *slice = pie->append(r.label, *v);
                slice->setColor(colourAt(i));
                slice->setBorderColor(Qt::white);
                ++i;
            }
            c->addSeries(pie);
            const QList<QLegendMarker *> markers = c->legend()->markers(pie);
            const QList<QPieSlice *> slices = pie->slices();
            // Each slice label gets its share appended, e.g. "电 37.5%". The legend marker at the
            // same index shows the name, the value and the share.
            for (int k = 0; k < slices.size(); ++k) {
                QPieSlice *slice = slices[k];
                const QString name = slice->label();
                const QString pct = QString::number(slice->percentage() * 100, 'f', 1) + QLatin1Char('%');
                slice->setLabel(slice->label() + QLatin1Char(' ') + pct);
                // Slices below 2% keep their text in the legend only, so crowded labels do not
                // overlap.
                slice->setLabelVisible(slice->percentage() >= 0.02);
                if (k < markers.size())
                    markers[k]->setLabel(QStringLiteral("%1  %2 (%3)").arg(name, number(slice->value()), pct));
            }
        }
        return;
    }

    // Bars and lines share one category axis with one category per row, and a value axis starting
    // at 0.
    auto *axisX = new QBarCategoryAxis;
    axisX->append(labels);
    // Month texts ("2009年03月") side by side need more room than a year of
    // categories leaves them; upright they stay whole.
    if (labels.size() > 6)
        axisX->setLabelsAngle(-90);
    auto *axisY = new QValueAxis;
    axisY->setTitleText(data_.axisTitle);
    axisY->setMin(0);
    axisY->setLabelFormat(QStringLiteral("%.10g"));
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    c->legend()->setAlignment(Qt::AlignBottom);
    // The largest value drawn, which sets the top of the value axis.
    double maxValue = 0;
    if (type_ == ChartType::Bar) {
        auto *bars = new QBarSeries;
        for (int s = 0; s < data_.series.size(); ++s) {
            const ChartSeriesDef &def = data_.series[s];
            auto *set = new QBarSet(def.title);
            set->setColor(colourAt(s));
            set->setBorderColor(colourAt(s).darker(130));
            set->setLabelColor(Qt::black);
            // A bar set has a value in every category: an empty one stands
            // as 0, which draws no bar, and gets no label (updateBarLabels).
            for (const ChartRow &r : data_.rows) {
                const double v = valueOf(r, def.column).value_or(0);
                *set << v;
                // Missing values count as 0 here, so they never raise the axis.
                maxValue = std::max(maxValue, v);
            }
            bars->append(set);
        }
        // The series' own labels stay off. updateBarLabels draws them instead.
        bars->setLabelsVisible(false);
        // Side by side bars leave no room for level labels.
        uprightBarLabels_ = data_.series.size() * data_.rows.size() > 12;
        c->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    } else {
        for (int s = 0; s < data_.series.size(); ++s) {
            const ChartSeriesDef &def = data_.series[s];
            auto *line = new QLineSeries;
            line->setName(def.title);
            QPen pen(colourAt(s));
            pen.setWidth(3);
            line->setPen(pen);
            line->setPointsVisible(true);
            line->setMarkerSize(4);
            line->setPointLabelsVisible(true);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            line->setPointLabelsClipping(false);
            // Points sit at the category index. A missing value leaves no point, so the line joins
            // the neighbouring values across the gap.
            for (int i = 0; i < data_.rows.size(); ++i)
                if (const std::optional<double> v = valueOf(data_.rows[i], def.column)) {
                    line->append(i, *v);
                    maxValue = std::max(maxValue, *v);
                }
            c->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    // Adds 15% headroom above the largest value for the labels: a maximum of 200 asks for 0–230
    // before nice rounding. With no positive value the axis spans 0–1.
    axisY->setRange(0, maxValue > 0 ? maxValue * 1.15 : 1);
    axisY->applyNiceNumbers();
    // Draws at once with the current plot area, then again once the layout has placed the new
    // axes.
    updateDepth();
    // The plot area of the new axes is known after the next layout.
    QMetaObject::invokeMethod(this, [this] { updateDepth(); }, Qt::QueuedConnection);
}

// The items are chart children, but they are deleted here so the list never points at freed items.
void TNhChartFrame::clearDepth()
{
    qDeleteAll(depthItems_);
    depthItems_.clear();
}

// Draws the sides of bars and the ribbons under lines that give a 2D chart
// depth. Pies get their thickness from layers when they are built.
void TNhChartFrame::updateDepth()
{
    updateBarLabels();
    clearDepth();
    QChart *c = chart();
    if (!threeD_)
        return;
    // Pies get their thickness from layer series when they are built.
    if (type_ == ChartType::Pie)
        return;
    const QRectF plot = c->plotArea();
    // Nothing to place before the chart has a plot area or when there are no rows.
    if (plot.isEmpty() || data_.rows.isEmpty())
        return;
    const int n = static_cast<int>(data_.rows.size());
    // Pixel width of one category. With a 600 px plot and 12 months it is 50 px.
    const double categoryPx = plot.width() / n;
    for (QAbstractSeries *s : c->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            const int m = static_cast<int>(bars->count());
            if (m == 0)
                continue;
            const double w = bars->barWidth();
            // Each set takes w/m of a category. With w = 0.5 and 2 sets in 50 px categories, barPx
            // = 12.5 and d is (5.625, −4.375). The offset is capped at 14 px right and 10 px up.
            const double barPx = categoryPx * w / m;
            const QPointF d(std::min(14.0, barPx * 0.45), -std::min(10.0, barPx * 0.35));
            for (int j = 0; j < m; ++j) {
                QBarSet *set = bars->barSets()[j];
                for (int i = 0; i < n && i < set->count(); ++i) {
                    const double v = set->at(i);
                    // Skips zero bars, which include the missing values stored as 0, so they get
                    // no faces.
                    if (v <= 0)
                        continue;
                    // Bar j of category i spans from x0 to x1 in axis units, with the group of
                    // sets centred on the index i.
                    const double x0 = i - w / 2 + j * w / m, x1 = x0 + w / m;
                    const QPointF tl = c->mapToPosition(QPointF(x0, v), bars);
                    const QPointF tr = c->mapToPosition(QPointF(x1, v), bars);
                    const QPointF br = c->mapToPosition(QPointF(x1, 0), bars);
                    // The top face is the bar's top edge pushed back by d. The side face is its
                    // right edge pushed back, from the top down to 0.
                    auto *top = new QGraphicsPolygonItem(QPolygonF{tl, tr, tr + d, tl + d}, c);
                    top->setBrush(set->color().lighter(125));
                    top->setPen(QPen(set->color().darker(140), 0.5));
                    top->setZValue(kDepthZ);
                    auto *side = new QGraphicsPolygonItem(QPolygonF{tr, tr + d, br + d, br}, c);
                    side->setBrush(set->color().darker(150));
                    side->setPen(QPen(set->color().darker(170), 0.5));
                    side->setZValue(kDepthZ);
                    depthItems_ << top << side;
                }
            }
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            // The ribbon depth follows the category width: 20% across and 15% up, capped at 14 and
            // 10 px.
            const QPointF d(std::min(14.0, categoryPx * 0.2), -std::min(10.0, categoryPx * 0.15));
            const QList<QPointF> pts = line->points();
            // One translucent ribbon for each pair of neighbouring points.
            for (int k = 0; k + 1 < pts.size(); ++k) {
                const QPointF a = c->mapToPosition(pts[k], line), b = c->mapToPosition(pts[k + 1], line);
                auto *ribbon = new QGraphicsPolygonItem(QPolygonF{a, b, b + d, a + d}, c);
                QColor fill = line->pen().color().lighter(140);
                fill.setAlpha(170);
                ribbon->setBrush(fill);
                ribbon->setPen(QPen(line->pen().color().darker(120), 0.5));
                ribbon->setZValue(kDepthZ);
                depthItems_ << ribbon;
            }
        }
    }
}

void TNhChartFrame::clearBarLabels()
{
    qDeleteAll(barLabels_);
    barLabels_.clear();
}

// Texts of the drawn labels, set by set and then category by category, in drawing order.
QStringList TNhChartFrame::barLabels() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *label : barLabels_)
        texts << label->text();
    return texts;
}

// The series' own labels would write "0" over a category without a value:
// the labels are drawn here, over the values that exist.
void TNhChartFrame::updateBarLabels()
{
    clearBarLabels();
    QChart *c = chart();
    // Labels exist only for bar charts that have a plot area. For any other type, the clear above
    // leaves none.
    if (type_ != ChartType::Bar || c->plotArea().isEmpty())
        return;
    for (QAbstractSeries *s : c->series()) {
        auto *bars = qobject_cast<QBarSeries *>(s);
        if (!bars)
            continue;
        const int m = static_cast<int>(bars->count());
        const double w = bars->barWidth();
        for (int j = 0; j < m && j < data_.series.size(); ++j) {
            const ChartSeriesDef &def = data_.series[j];
            for (int i = 0; i < data_.rows.size(); ++i) {
                // Reads data_, not the bar set, so a missing value (stored as 0 in the set) gets
                // no label, while a real 0 gets the label "0".
                const std::optional<double> v = valueOf(data_.rows[i], def.column);
                if (!v)
                    continue;
                // The centre of bar j in category i. With w = 0.5, m = 2 and j = 1, this is i +
                // 0.125.
                const double centre = i - w / 2 + (j + 0.5) * w / m;
                QPointF top = c->mapToPosition(QPointF(centre, *v), bars);
                // The raise matches the 10 px upper limit of the 3D offset, so the label clears
                // the top face.
                if (threeD_)
                    top.ry() -= 10; // above the bar's top face
                // Parented to the chart, so each one is also freed through clearBarLabels.
                auto *label = new QGraphicsSimpleTextItem(number(*v), c);
                label->setBrush(Qt::black);
                label->setZValue(100); // above the bars
                const QRectF r = label->boundingRect();
                // Turned −90° about its origin, so the text runs upward from 2 px above the bar,
                // and the x shift centres it on the bar.
                if (uprightBarLabels_) {
                    label->setRotation(-90);
                    label->setPos(top.x() - r.height() / 2, top.y() - 2);
                } else {
                    // Level text centred over the bar with a 2 px gap.
                    label->setPos(top.x() - r.width() / 2, top.y() - r.height() - 2);
                }
                barLabels_ << label;
            }
        }
    }
}

// Shows a landscape print preview, and the preview prints the view's current rendering.
void TNhChartFrame::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("previewChart"));
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QPainter painter(p);
        const QRectF page = p->pageLayout().paintRectPixels(p->resolution());
        QSizeF size = view_->size();
        // Scales the view's size to fit the printable page without changing its aspect ratio.
        size.scale(page.size(), Qt::KeepAspectRatio);
        view_->render(&painter, QRectF(page.topLeft() - page.topLeft(), size));
    });
    dlg.exec();
    // Repaints the view once the preview has closed.
    view_->update();
}

} // namespace qorvel
