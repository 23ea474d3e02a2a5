/*
 * Builds two report grids from monthly registrations, whose headers are in tb_nhdjb and whose
 * lines are in tb_nhtz. The statistics table gets per-energy-type figures (min/max factor and
 * price, and sums of quantity, cost and standard coal) for one department's subtree. It draws them
 * into a template, one row per energy type plus a total row. The summary table gives one indented
 * row per department in tree order, with coal, output, unit consumption, year-on-year ratios and
 * per-energy quantities. Its data is gathered either in a fixed number of grouped queries or in
 * queries run per department. Each build function loads and size-checks its template before
 * querying and drawing.
 */
#include "energy/Statistics.h"

#include "admin/Departments.h"
#include "admin/Settings.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"
#include "text/NumberText.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

using qorvel::admin::Department;
using qorvel::admin::companyName;
using qorvel::admin::loadDepartments;

namespace qorvel::energy {

using data::NullToZero;
using data::RoundDecimals;

namespace {

// NaN marks a null MIN/MAX: mergeFigures treats it as "no value", and the drawn cell stays blank.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// A MIN/MAX of no values is null; such a cell stays empty (text::generalNumber
// gives no text for NaN).
double nullable(const QVariant &v)
{
    return v.isNull() ? kNull : v.toDouble();
}

// Takes `a` by value so the caller's list is untouched. It joins the condition's binds with the
// department binds in the order their placeholders appear in the SQL.
QVariantList concat(QVariantList a, const QVariantList &b)
{
    a.append(b);
    return a;
}

// Reads eight consecutive columns from `first`: the name, then kFigureColumns in order. MIN/MAX
// stay null as NaN and null sums become 0. For example, `first` is 1 in statisticsFiguresForAll,
// where column 0 is dwid.
EnergyTypeFigures figuresFromQuery(const QSqlQuery &q, int first)
{
    EnergyTypeFigures f;
    f.nylx = q.value(first).toString();
    f.maxzb = nullable(q.value(first + 1));
    f.minzb = nullable(q.value(first + 2));
    f.maxdj = nullable(q.value(first + 3));
    f.mindj = nullable(q.value(first + 4));
    f.snhl = NullToZero(q.value(first + 5));
    f.snhfy = NullToZero(q.value(first + 6));
    f.szbl = NullToZero(q.value(first + 7));
    return f;
}

// The order of these columns must match the offsets first+1 to first+7 in figuresFromQuery.
const QString kFigureColumns = QStringLiteral(
    "max(t.zbxs), min(t.zbxs), max(t.nhdj), min(t.nhdj), sum(t.nhl), sum(t.nhfy), sum(t.zbl)");

// Merges one group's figures into a subtree's figures (same energy name).
void mergeFigures(EnergyTypeFigures &into, const EnergyTypeFigures &f)
{
    // A NaN operand yields the other one, so a group without values never hides a real extreme:
    // mx(NaN, 3) is 3, and only two NaNs give NaN.
    auto mx = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
    auto mn = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
    into.maxzb = mx(into.maxzb, f.maxzb);
    into.minzb = mn(into.minzb, f.minzb);
    into.maxdj = mx(into.maxdj, f.maxdj);
    into.mindj = mn(into.mindj, f.mindj);
    // Sums are added directly because figuresFromQuery has already turned null sums into 0.
    into.snhl += f.snhl;
    into.snhfy += f.snhfy;
    into.szbl += f.szbl;
}

void sortByStandardCoal(QList<EnergyTypeFigures> &list)
{
    // Ascending standard coal, like the ORDER BY sum(t.zbl) of statisticsFigures. The sort is
    // stable, so ties keep the order in which the names were first met.
    std::stable_sort(list.begin(), list.end(),
                     [](const EnergyTypeFigures &a, const EnergyTypeFigures &b) { return a.szbl < b.szbl; });
}

// LIKE 'code%' on a path code made of digits: a plain prefix test.
bool codeMatches(const QString &code, const QString &prefix)
{
    return code.startsWith(prefix, Qt::CaseInsensitive);
}

// A sum of the department table: four decimals, and "0" rather than empty.
QString sumText(double v)
{
    const QString t = text::roundedNumber(v, 4);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Gives `row` the alignment of template row 3 and all borders, so that rows added beyond the
// template look like its model row.
void copyModelRow(office::FormGrid &grid, int row)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.cell(c, row).align = grid.cell(c, 3).align;
        grid.cell(c, row).borders = office::BorderAll;
    }
}

} // namespace

// appFolder is used as a plain prefix: no separator is inserted before the relative path.
QString statisticsTemplateFile(const QString &appFolder)
{
    return appFolder + QStringLiteral("报表/能耗统计表.json");
}

QString summaryTemplateFile(const QString &appFolder)
{
    return appFolder + QStringLiteral("报表/能耗汇总表.json");
}

// Ok maps to an empty message.
QString TableResult::message() const
{
    switch (status) {
    case TemplateBroken: return kTemplateBroken;
    case NoRecords: return kNoRecordsInRange;
    case Ok: break;
    }
    return {};
}

QList<EnergyTypeFigures> statisticsFigures(const Database &db, const PeriodRange &range, const QString &dwIndex)
{
    // Period condition AND the subtree of dwIndex on the header's dwid. Only SQL text goes through
    // arg(); the values stay as bound parameters.
    const SqlCondition c = range.condition() && departmentSubtree(QStringLiteral("dwid"), dwIndex);
    // Groups every line whose header matches by energy name, ordered by total standard coal
    // ascending.
    QSqlQuery q = db.exec(QStringLiteral("SELECT t.nylx, %1 FROM tb_nhtz t WHERE t.djbid IN (SELECT id FROM tb_nhdjb "
                                         "WHERE %2) GROUP BY t.nylx ORDER BY sum(t.zbl)")
                              .arg(kFigureColumns, c.sql),
                          c.binds);
    QList<EnergyTypeFigures> list;
    while (q.next())
        list << figuresFromQuery(q, 0);
    return list;
}

QHash<qint64, QList<EnergyTypeFigures>> statisticsFiguresForAll(const Database &db, const PeriodRange &range)
{
    // Figures per (department, energy) of the department's own registrations...
    const SqlCondition c = range.condition(QStringLiteral("h."));
    QSqlQuery q = db.exec(QStringLiteral("SELECT h.dwid, t.nylx, %1 FROM tb_nhtz t JOIN tb_nhdjb h ON t.djbid = h.id "
                                         "WHERE %2 GROUP BY h.dwid, t.nylx")
                              .arg(kFigureColumns, c.sql),
                          c.binds);
    // Keyed by the department that registered, holding only its own lines.
    QHash<qint64, QList<EnergyTypeFigures>> own;
    while (q.next())
        own[q.value(0).toLongLong()] << figuresFromQuery(q, 1);

    // ...rolled up into every department whose path code is a prefix of the
    // registering department's code, as the LIKE condition selects them.
    const QList<Department> departments = loadDepartments(db);
    // Registrations of a dwid missing from loadDepartments find no code and are skipped in the
    // loop below.
    QHash<qint64, QString> codeOf;
    for (const Department &d : departments)
        codeOf.insert(d.id, d.index);
    // Registering departments in id order: the sums are added in the same
    // order on every run (a hash's order changes from run to run, and with
    // it the last bits of a sum).
    QList<qint64> registering = own.keys();
    std::sort(registering.begin(), registering.end());
    QHash<qint64, QList<EnergyTypeFigures>> result;
    // For each department, merges the figures of every registering department whose code starts
    // with this department's code, its own included.
    for (const Department &d : departments) {
        QList<EnergyTypeFigures> merged;
        QHash<QString, int> at; // energy name -> position in merged (null names apart)
        for (qint64 dwid : registering) {
            const auto code = codeOf.constFind(dwid);
            if (code == codeOf.cend() || !codeMatches(*code, d.index))
                continue;
            for (const EnergyTypeFigures &f : own.value(dwid)) {
                // Named and null types get different key prefixes ('=' against a control
                // character), so a null name can never share a slot with a real name. For example,
                // "电" becomes "=电".
                const QString key = f.nylx.isNull() ? QStringLiteral("\u0001null") : QLatin1Char('=') + f.nylx;
                const auto slot = at.constFind(key);
                if (slot != at.cend()) {
                    // The same energy met in another department of the subtree: extremes and sums
                    // are merged into its first slot.
                    mergeFigures(merged[*slot], f);
                } else {
                    at.insert(key, static_cast<int>(merged.size()));
                    merged << f;
                }
            }
        }
        // Every department gets an entry, possibly empty, so callers can look up any id.
        sortByStandardCoal(merged);
        result.insert(d.id, merged);
    }
    return result;
}

// Runs one statisticsFigures query per department, doing the subtree selection in SQL.
// statisticsFiguresForAll gets the same grouping from one query rolled up in memory.
QHash<qint64, QList<EnergyTypeFigures>> statisticsFiguresPerDepartment(const Database &db, const PeriodRange &range)
{
    QHash<qint64, QList<EnergyTypeFigures>> result;
    for (const Department &d : loadDepartments(db))
        result.insert(d.id, statisticsFigures(db, range, d.index));
    return result;
}

// The figures of types[i] go to row i+4, so rows follow the order of `types`, not of `figures`.
// Figures whose name is null or not in `types` are neither drawn nor totalled.
void drawStatisticsTable(office::FormGrid &grid, const QList<EnergyType> &types, const QList<EnergyTypeFigures> &figures,
                         const QString &periodText, const QString &departmentName)
{
    grid.setText(6, 2, periodText);
    grid.setText(1, 2, QStringLiteral("单位名称：") + departmentName);
    double costTotal = 0, coalTotal = 0;
    for (int i = 0; i < types.size(); ++i) {
        for (const EnergyTypeFigures &f : figures) {
            if (f.nylx.isNull() || f.nylx != types[i].name)
                continue;
            // The grid grows to i+5 rows. Every row from the old end (never below 4) up to r gets
            // model styling, which covers rows of skipped types too.
            const int first = grid.rowCount();
            grid.setRowCount(i + 5);
            const int r = i + 4;
            // Rows left blank for types without lines keep the form's lines too.
            for (int blank = std::max(first, 4); blank <= r; ++blank)
                copyModelRow(grid, blank);
            const QString mindj = text::generalNumber(f.mindj), maxdj = text::generalNumber(f.maxdj);
            const QString minzb = text::generalNumber(f.minzb), maxzb = text::generalNumber(f.maxzb);
            grid.setText(1, r, QString::number(i + 1));
            grid.setText(2, r, f.nylx);
            grid.setText(3, r, types[i].unit);
            grid.setText(4, r, sumText(f.snhl));
            // One number when min and max print alike, else "min ~ max". For example, prices 0.5
            // and 0.8 give "0.5 ~ 0.8", and two NaNs give two equal empty texts, so a blank cell.
            grid.setText(5, r, mindj == maxdj ? mindj : mindj + QStringLiteral(" ~ ") + maxdj);
            grid.setText(6, r, sumText(f.snhfy));
            grid.setText(7, r, minzb == maxzb ? minzb : minzb + QStringLiteral(" ~ ") + maxzb);
            grid.setText(8, r, sumText(f.szbl));
            // The totals add only the figures actually drawn.
            costTotal += f.snhfy;
            coalTotal += f.szbl;
        }
    }
    // The total row is appended after the last row. Its number is rowCount−4: with types in rows 4
    // to 6, the total lands in row 7 numbered "4", continuing the series.
    grid.setRowCount(grid.rowCount() + 1);
    const int last = grid.rowCount() - 1;
    copyModelRow(grid, last);
    grid.setText(1, last, QString::number(grid.rowCount() - 4));
    grid.setText(2, last, QStringLiteral("合计"));
    grid.setText(3, last, QStringLiteral("吨标准煤"));
    // Quantities and ranges of different units are not summed, so those columns get dashes; only
    // cost and coal are totalled.
    grid.setText(4, last, QStringLiteral("---"));
    grid.setText(5, last, QStringLiteral("---"));
    grid.setText(7, last, QStringLiteral("---"));
    grid.setText(6, last, sumText(costTotal));
    grid.setText(8, last, sumText(coalTotal));
}

TableResult buildStatisticsTable(const Database &db, const QString &appFolder, const PeriodRange &range,
                                 qint64 departmentId)
{
    TableResult res;
    // Drawing writes up to column 8 and copies row 3, hence at least 4 rows and 9 columns. On
    // failure the grid is reset to empty.
    if (!office::loadFormTemplate(statisticsTemplateFile(appFolder), &res.grid) || res.grid.rowCount() < 4
        || res.grid.columnCount() < 9) {
        res.status = TableResult::TemplateBroken;
        res.grid = office::FormGrid();
        return res;
    }
    const QString dwIndex = data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("ID"),
                                             QStringLiteral("dwIndex"), departmentId);
    const QString name =
        data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("ID"), QStringLiteral("Name"), departmentId);
    // Titles are set before the records check, so a NoRecords result still carries a titled
    // template; drawStatisticsTable writes them again.
    res.grid.setText(6, 2, range.text());
    res.grid.setText(1, 2, QStringLiteral("单位名称：") + name);
    const QList<EnergyTypeFigures> figures = statisticsFigures(db, range, dwIndex);
    if (figures.isEmpty()) {
        res.status = TableResult::NoRecords;
        return res;
    }
    drawStatisticsTable(res.grid, loadEnergyTypes(db), figures, range.text(), name);
    return res;
}

// ---------------------------------------------------------------------------
// Summary table

namespace {

// Appends (name, quantity sum, coal sum) from three consecutive columns starting at `first`.
void readLines(QSqlQuery &q, QList<SummaryFigures::Line> &lines, int first)
{
    lines << SummaryFigures::Line{q.value(first).toString(), NullToZero(q.value(first + 1)),
                                  NullToZero(q.value(first + 2))};
}

} // namespace

// Runs six queries: current and year-earlier sums per department, lines per department, then the
// same three for the total row.
SummaryData summaryDataGrouped(const Database &db, const PeriodRange &range)
{
    SummaryData data;
    const SqlCondition c = range.condition();
    const SqlCondition p = range.yearEarlier().condition();

    QSqlQuery q = db.exec(
        QStringLiteral("SELECT dwid, sum(znh), sum(zycpcl1) FROM tb_nhdjb WHERE %1 GROUP BY dwid").arg(c.sql), c.binds);
    while (q.next()) {
        // operator[] creates the entry, so a department with only year-earlier registrations still
        // gets one, with zero current figures.
        SummaryFigures &f = data.departments[q.value(0).toLongLong()];
        f.znh = NullToZero(q.value(1));
        f.output = NullToZero(q.value(2));
    }
    q = db.exec(QStringLiteral("SELECT dwid, sum(znh), sum(zycpcl1) FROM tb_nhdjb WHERE %1 GROUP BY dwid").arg(p.sql),
                p.binds);
    while (q.next()) {
        SummaryFigures &f = data.departments[q.value(0).toLongLong()];
        f.znhPrev = NullToZero(q.value(1));
        f.outputPrev = NullToZero(q.value(2));
    }
    const SqlCondition hc = range.condition(QStringLiteral("h."));
    q = db.exec(QStringLiteral("SELECT h.dwid, t.nylx, sum(t.nhl), sum(t.zbl) FROM tb_nhtz t JOIN tb_nhdjb h "
                               "ON t.djbid = h.id WHERE %1 GROUP BY h.dwid, t.nylx ORDER BY h.dwid, t.nylx")
                    .arg(hc.sql),
                hc.binds);
    while (q.next())
        readLines(q, data.departments[q.value(0).toLongLong()].lines, 1);

    // The total row: every registration of the range, including those of
    // departments that no longer exist. Summed by the engine over all rows,
    // not from the groups above: adding the groups' sums in hash order would
    // round differently from run to run and from the per-department form.
    auto totals = [&](const SqlCondition &cond, double *s, double *g) {
        QSqlQuery t = db.exec(QStringLiteral("SELECT sum(znh), sum(zycpcl1) FROM tb_nhdjb WHERE %1").arg(cond.sql),
                              cond.binds);
        // An aggregate without GROUP BY returns one row. Sums over no rows are null and become 0.
        if (t.next()) {
            *s = NullToZero(t.value(0));
            *g = NullToZero(t.value(1));
        }
    };
    totals(c, &data.total.znh, &data.total.output);
    totals(p, &data.total.znhPrev, &data.total.outputPrev);
    q = db.exec(QStringLiteral("SELECT t.nylx, sum(t.nhl), sum(t.zbl) FROM tb_nhtz t JOIN tb_nhdjb h "
                               "ON t.djbid = h.id WHERE %1 GROUP BY t.nylx ORDER BY t.nylx")
                    .arg(hc.sql),
                hc.binds);
    while (q.next())
        readLines(q, data.total.lines, 0);
    return data;
}

SummaryData summaryDataPerDepartment(const Database &db, const PeriodRange &range,
                                     const QList<qint64> &departmentIds, Progress *progress)
{
    SummaryData data;
    const SqlCondition c = range.condition();
    const SqlCondition p = range.yearEarlier().condition();
    // The statements of one row, each run once per department.
    auto sums = [&](const SqlCondition &cond, const QString &dept, const QVariantList &deptBinds, double *s,
                    double *g) {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT sum(znh) AS sznh, sum(zycpcl1) AS szycpcl FROM tb_nhdjb WHERE %1%2").arg(cond.sql, dept),
            concat(cond.binds, deptBinds));
        if (q.next()) {
            *s = NullToZero(q.value(0));
            *g = NullToZero(q.value(1));
        }
    };
    auto lines = [&](const QString &dept, const QVariantList &deptBinds, QList<SummaryFigures::Line> &out) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT nylx, sum(nhl) AS snhl, sum(zbl) AS szbl FROM tb_nhtz WHERE djbid "
                                             "IN (SELECT id FROM tb_nhdjb WHERE %1%2) GROUP BY nylx ORDER BY nylx")
                                  .arg(c.sql, dept),
                              concat(c.binds, deptBinds));
        while (q.next())
            readLines(q, out, 0);
    };
    // Appended after the range condition, so its single bind must follow the range binds, as
    // concat puts it.
    const QString byDept = QStringLiteral(" AND dwid=?");
    int done = 0;
    // Runs three queries per department, then three more for the total, reporting progress after
    // each department.
    for (qint64 id : departmentIds) {
        SummaryFigures f;
        sums(c, byDept, {id}, &f.znh, &f.output);
        sums(p, byDept, {id}, &f.znhPrev, &f.outputPrev);
        lines(byDept, {id}, f.lines);
        if (f.znh != 0 || f.output != 0 || f.znhPrev != 0 || f.outputPrev != 0 || !f.lines.isEmpty())
            data.departments.insert(id, f);
        if (progress)
            progress->setValue(++done);
    }
    // An empty department clause sums every registration of the range, as the grouped form's total
    // does.
    sums(c, QString(), {}, &data.total.znh, &data.total.output);
    sums(p, QString(), {}, &data.total.znhPrev, &data.total.outputPrev);
    lines(QString(), {}, data.total.lines);
    return data;
}

// Lists departments depth-first from the roots (pid 0), children in loadDepartments order, with
// their depth for indentation. A department whose parent chain never reaches pid 0 gets no row.
QList<SummaryRowDepartment> summaryRowDepartments(const Database &db)
{
    const QList<Department> all = loadDepartments(db);
    QHash<qint64, QList<const Department *>> children;
    QList<const Department *> roots;
    for (const Department &d : all) {
        if (d.pid == 0)
            roots << &d;
        else
            children[d.pid] << &d;
    }
    QList<SummaryRowDepartment> rows;
    // Held in a std::function so that the lambda can call itself.
    std::function<void(const Department *, int)> walk = [&](const Department *d, int depth) {
        rows << SummaryRowDepartment{d->id, d->name, depth};
        // A department listed under itself (a broken PID) is visited once.
        if (depth > all.size())
            return;
        for (const Department *c : children.value(d->id))
            walk(c, depth + 1);
    };
    for (const Department *r : roots)
        walk(r, 0);
    return rows;
}

// One row per department, then a total row. Columns 2–4 hold coal, output and unit consumption,
// 5–9 the quantities of the listed energies, and 10 the coal of other energies. Columns 11–12 hold
// the ratios to the year before.
void drawSummaryTable(office::FormGrid &grid, const Database &db, const QList<SummaryRowDepartment> &rows,
                      const SummaryData &data, const QString &periodText, const QString &companyName,
                      Progress *progress)
{
    grid.setText(9, 2, periodText);
    grid.setText(1, 2, QStringLiteral("单位名称：") + companyName);

    struct Rule {
        QString word;
        int column;
    };
    // A line goes to the first rule, in this order, whose word its energy name contains. Only then
    // is that column's header on row 4 written with the type's unit.
    static const Rule rules[] = {{QStringLiteral("电"), 5},
                                 {QStringLiteral("水"), 6},
                                 {QStringLiteral("煤"), 7},
                                 {QStringLiteral("柴油"), 8},
                                 {QStringLiteral("汽油"), 9}};
    const QList<EnergyType> types = loadEnergyTypes(db);
    auto header = [&](const QString &word) {
        const EnergyType *type = findEnergyType(types, word);
        // The unit is blank when findEnergyType finds no type for the word.
        return word + QStringLiteral("\n(") + (type ? type->unit : QString()) + QLatin1Char(')');
    };

    const int count = static_cast<int>(rows.size()) + 1;
    if (progress) {
        progress->setText(QStringLiteral("正在生成表格..."));
        progress->setMaximum(count);
    }
    for (int i = 0; i < count; ++i) {
        const bool total = i == rows.size();
        // value() gives zero figures for a department without data, so every department still gets
        // a row.
        const SummaryFigures f = total ? data.total : data.departments.value(rows[i].id);
        grid.setRowCount(grid.rowCount() + 1);
        const int r = grid.rowCount() - 1;
        for (int c = 0; c < grid.columnCount(); ++c) {
            grid.cell(c, r).align = office::FormAlign::Center;
            grid.cell(c, r).borders = office::BorderAll;
        }
        if (total) {
            grid.setText(1, r, QStringLiteral("合  计"));
        } else {
            // Left-aligned so that the indentation shows the tree.
            grid.cell(1, r).align = office::FormAlign::Left;
            grid.setText(1, r, QString(4 * rows[i].depth, QLatin1Char(' ')) + rows[i].name);
        }
        const double s = f.znh, g = f.output;
        // Rounded to four places before any ratio uses it. For example, s=120 and g=40 give u=3.
        const double u = g != 0 ? RoundDecimals(4, s / g) : 0;
        grid.setText(2, r, text::roundedNumber(s, 4));
        grid.setText(3, r, text::roundedNumber(g, 4));
        grid.setText(4, r, g != 0 ? text::roundedNumber(u, 4) : QString());
        const double sp = f.znhPrev, gp = f.outputPrev;
        const double up = gp != 0 ? RoundDecimals(4, sp / gp) : 0;
        // Current coal as a percentage of the year before, two decimals. For example, s=120 and
        // sp=100 give "120%". The cell is blank when sp is 0.
        grid.setText(11, r, sp != 0 ? text::generalNumber(RoundDecimals(2, s * 100 / sp)) + QLatin1Char('%') : QString());
        // Uses the rounded u and up. The cell is blank when the earlier unit consumption is 0,
        // either because gp is 0 or because it rounds to 0.
        grid.setText(12, r, up != 0 ? text::generalNumber(RoundDecimals(2, u * 100 / up)) + QLatin1Char('%') : QString());
        double other = 0;
        for (const SummaryFigures::Line &line : f.lines) {
            bool matched = false;
            for (const Rule &rule : rules) {
                if (line.nylx.contains(rule.word)) {
                    grid.setText(rule.column, r, text::roundedNumber(line.snhl, 4));
                    grid.setText(rule.column, 4, header(rule.word));
                    matched = true;
                    break;
                }
            }
            // The other column sums the standard coal (szbl) of unmatched types, not their
            // quantities.
            if (!matched)
                other += line.szbl;
        }
        grid.setText(10, r, text::roundedNumber(other, 4));
        if (progress)
            progress->setValue(i + 1);
    }
}

TableResult buildSummaryTable(const Database &db, const QString &appFolder, const PeriodRange &range,
                              Progress *progress, SummaryForm form)
{
    TableResult res;
    if (!office::loadFormTemplate(summaryTemplateFile(appFolder), &res.grid) || res.grid.rowCount() < 5
        || res.grid.columnCount() < 13) {
        res.status = TableResult::TemplateBroken;
        res.grid = office::FormGrid();
        return res;
    }
    const QList<SummaryRowDepartment> rows = summaryRowDepartments(db);
    SummaryData data;
    // Both forms fill the same rows. The per-department form is called without progress, so only
    // drawing reports progress here.
    if (form == SummaryForm::Grouped) {
        data = summaryDataGrouped(db, range);
    } else {
        QList<qint64> ids;
        for (const SummaryRowDepartment &r : rows)
            ids << r.id;
        data = summaryDataPerDepartment(db, range, ids);
    }
    drawSummaryTable(res.grid, db, rows, data, range.text(), companyName(db), progress);
    return res;
}

} // namespace qorvel::energy
