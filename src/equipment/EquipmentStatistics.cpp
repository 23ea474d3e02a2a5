/*
 * Turns equipment dimensions into categories and counts the equipment in each pair of categories.
 * statCategories builds each category from dictionary items, sblbM mark bits, or range and period
 * rows kept in tb_TJCS. A category carries both an SQL condition and a StatTest built from the
 * same parts, so the two counting paths agree. buildStatGrid takes its columns from the main
 * dimension and its rows from the secondary one, with a total appended on each axis.
 * countStatGridPerCell runs one SQL count per cell; countStatGrid scans rows once and checks each
 * value against the tests in memory, reading tb_wx for the maintenance dimensions. statGridText
 * and statGridForm then lay the counts out as a table.
 */
#include "equipment/EquipmentStatistics.h"

#include "admin/Dictionaries.h"
#include "app/Seams.h"
#include "data/Database.h"
#include "data/RowScan.h"
#include "equipment/EquipmentList.h"
#include "office/FormSheet.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using qorvel::admin::LoadDictionaryList;

namespace qorvel::equipment {

namespace {

// The field of tb_sb (tb_wx for a maintenance dimension) a dimension's
// categories test (the power is kept in scgl).
QString dimensionField(int dimension)
{
    // Indexed by the dimension constants, in the order of statDimensionNames. The last two fields
    // belong to tb_wx; the callers check isMaintenanceDimension before reading them.
    static const char *const fields[StatDimensionCount] = {"sblb", "sblbM", "zcyz", "zj_jz", "gmsj",
                                                          "scgl", "sbzt",  "wxjb", "sxsj"};
    return QLatin1String(fields[dimension]);
}

bool isAmount(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

// A half of a range counts only when its trimmed operator is one of rangeOperators() and its
// amount is a finite number. For example ">=" with "1000" counts, while ">" with an empty amount
// is dropped.
bool partPresent(const QString &op, const QString &value)
{
    return rangeOperators().contains(op.trimmed()) && isAmount(value);
}

QDate isoDate(const QString &text)
{
    // Only the first ten characters are read, so a stored value with a time after the day still
    // reads as its day.
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

StatTest compare(QList<StatTest::Part> parts)
{
    StatTest t;
    // A test with no parts becomes Always, meaning a category that takes every row.
    t.kind = parts.isEmpty() ? StatTest::Always : StatTest::Compare;
    t.parts = std::move(parts);
    return t;
}

// A period whose dates cannot be read selects nothing rather than everything.
StatTest never()
{
    StatTest t;
    t.kind = StatTest::Never;
    return t;
}

// Dates are ISO text, possibly with a time after the day: "on or before d"
// is "before the next day", so the field is compared as stored.
StatTest::Part dateCompare(const char *op, QDate d)
{
    // Turning "<=" into "<" of the next day keeps the comparison a plain text one on the stored
    // column. A value from day d with a time after it is still below the next day's text, whereas
    // it would sort above d itself.
    if (qstrcmp(op, "<=") == 0)
        return {QStringLiteral("<"), d.addDays(1).toString(Qt::ISODate)};
    return {QLatin1String(op), d.toString(Qt::ISODate)};
}

SqlCondition onMaintenance(const SqlCondition &c)
{
    // The condition selects the equipment that has at least one maintenance record meeting c, by
    // its sbid.
    return {QStringLiteral("(id IN (SELECT sbid FROM tb_wx WHERE %1))").arg(c.sql), c.binds};
}

StatTest rangeTest(const NumericRange &r)
{
    // The operator is one of the fixed list; the amount is a number.
    QList<StatTest::Part> parts;
    // A half that is not fully filled is dropped. Two present halves are both kept and must both
    // hold; with none present, compare gives Always.
    if (partPresent(r.op1, r.value1))
        parts << StatTest::Part{r.op1.trimmed(), r.value1.trimmed().toDouble()};
    if (partPresent(r.op2, r.value2))
        parts << StatTest::Part{r.op2.trimmed(), r.value2.trimmed().toDouble()};
    return compare(parts);
}

StatTest periodTest(const PeriodRange &p, QDate today)
{
    // Kind k from 5 to 11 reads recentMonths[k-5]. For example kind 7 reads 6, which covers from
    // six months before today to the end of today.
    static const int recentMonths[] = {2, 3, 6, 12, 24, 36, 60}; // kinds 5..11
    const QDate from = isoDate(p.from), to = isoDate(p.to);
    switch (p.kind) {
    case 0:
        // Kinds 0–2 need readable dates. Kind 0 keeps values before `to`, kind 1 those on or after
        // `from`, and kind 2 is from `from` inclusive to `to` exclusive.
        return to.isValid() ? compare({dateCompare("<", to)}) : never();
    case 1:
        return from.isValid() ? compare({dateCompare(">=", from)}) : never();
    case 2:
        return from.isValid() && to.isValid() ? compare({dateCompare(">=", from), dateCompare("<", to)}) : never();
    case 3: {
        // From the first to the last day of today's month; case 4 is the same for the month
        // before.
        const QDate first(today.year(), today.month(), 1);
        return compare({dateCompare(">=", first), dateCompare("<=", first.addMonths(1).addDays(-1))});
    }
    case 4: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return compare({dateCompare(">=", first), dateCompare("<=", first.addMonths(1).addDays(-1))});
    }
    case 5: case 6: case 7: case 8: case 9: case 10: case 11:
        return compare({dateCompare(">=", today.addMonths(-recentMonths[p.kind - 5])), dateCompare("<=", today)});
    // Kinds 12 and 13 keep values older than 36 and 60 months before today.
    case 12:
        return compare({dateCompare("<", today.addMonths(-36))});
    case 13:
        return compare({dateCompare("<", today.addMonths(-60))});
    default:
        return {};
    }
}

StatCategory category(const QString &caption, const QString &field, const StatTest &test)
{
    // The SQL condition is built from the same test the category keeps, so the per-cell query and
    // the in-memory scan select the same rows.
    return {caption, statTestCondition(field, test), test};
}

QList<StatCategory> dictionaryCategories(const Database &db, const QString &group, const QString &field)
{
    QList<StatCategory> out;
    // One category per dictionary item, each testing the field for equality with the item's text.
    for (const QString &item : LoadDictionaryList(db, group))
        out << category(item, field, compare({StatTest::Part{QStringLiteral("="), item}}));
    return out;
}

} // namespace

const QStringList &statDimensionNames()
{
    static const QStringList n = {QStringLiteral("设备类型"), QStringLiteral("设备标识"), QStringLiteral("资产原值"),
                                  QStringLiteral("资产净值"), QStringLiteral("购置时间"), QStringLiteral("总功率"),
                                  QStringLiteral("使用状况"), QStringLiteral("维修级别"), QStringLiteral("送修时间")};
    return n;
}

bool isMaintenanceDimension(int dimension) { return dimension == DimRepairLevel || dimension == DimRepairDate; }

const QStringList &rangeOperators()
{
    static const QStringList ops = {QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("="),
                                    QStringLiteral("<"), QStringLiteral("<=")};
    return ops;
}

const QStringList &periodKindEntries()
{
    static const QStringList k = {QStringLiteral("早于..."), QStringLiteral("晚于..."), QStringLiteral("介于..."),
                                  QStringLiteral("本月"),    QStringLiteral("上月"),    QStringLiteral("近2月"),
                                  QStringLiteral("近3月"),   QStringLiteral("近6月"),   QStringLiteral("近1年"),
                                  QStringLiteral("近2年"),   QStringLiteral("近3年"),   QStringLiteral("近5年"),
                                  QStringLiteral("3年前"),   QStringLiteral("5年前")};
    return k;
}

QString rangeCaption(const NumericRange &r)
{
    QString caption;
    // Example: op1 ">" and value1 "100" with op2 "<=" and value2 "500" give ">100 并且 <=500". With
    // only the second half filled, the caption is "<=500".
    if (partPresent(r.op1, r.value1))
        caption = r.op1.trimmed() + r.value1.trimmed();
    if (partPresent(r.op2, r.value2))
        caption += (caption.isEmpty() ? QString() : QStringLiteral(" 并且 ")) + r.op2.trimmed() + r.value2.trimmed();
    return caption;
}

SqlCondition statTestCondition(const QString &field, const StatTest &test)
{
    switch (test.kind) {
    case StatTest::Never:
        // The condition "(0)" is always false, so the category matches no row at all.
        return {QStringLiteral("(0)"), {}};
    case StatTest::OneOf:
        return columnIn(field, test.values);
    case StatTest::Compare: {
        SqlCondition c;
        // Each part adds "(field op ?)" with its operand bound, joined by SqlCondition's &&. The
        // field comes from dimensionField, and the operator comes from rangeOperators() or
        // dateCompare, so neither is free text.
        for (const StatTest::Part &part : test.parts)
            c = c && SqlCondition{QStringLiteral("(%1%2?)").arg(field, part.op), {part.operand}};
        return c;
    }
    default:
        // Always, and any other kind, gives an empty condition, which selects every row.
        return {};
    }
}

SqlCondition rangeCondition(const QString &field, const NumericRange &r)
{
    return statTestCondition(field, rangeTest(r));
}

QString periodCaption(const PeriodRange &p)
{
    // Kinds 7 and 8 have captions of their own. Kinds 3 to 13 use their list entry, and an unknown
    // kind gets an empty caption.
    switch (p.kind) {
    case 0:
        return QStringLiteral("早于") + p.to;
    case 1:
        return QStringLiteral("晚于") + p.from;
    case 2:
        return p.from + QStringLiteral("~") + p.to;
    case 7:
        return QStringLiteral("近半年");
    case 8:
        return QStringLiteral("近一年");
    default:
        return p.kind >= 3 && p.kind < periodKindEntries().size() ? periodKindEntries().at(p.kind) : QString();
    }
}

SqlCondition periodCondition(const QString &field, const PeriodRange &p, QDate today)
{
    return statTestCondition(field, periodTest(p, today));
}

QList<NumericRange> loadNumericRanges(const Database &db, const QString &group)
{
    QList<NumericRange> out;
    // The rows come back in dialog order, by ord and then by id among rows with the same ord.
    QSqlQuery q = db.exec(QStringLiteral("SELECT TJP1, TJV1, TJP2, TJV2 FROM tb_TJCS WHERE GName=? ORDER BY ord, id"),
                          {group});
    while (q.next())
        out << NumericRange{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString()};
    return out;
}

QList<PeriodRange> loadPeriodRanges(const Database &db, const QString &group)
{
    QList<PeriodRange> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT THVI1, TJV1, TJV2 FROM tb_TJCS WHERE GName=? ORDER BY ord, id"),
                          {group});
    while (q.next())
        out << PeriodRange{q.value(0).isNull() ? -1 : q.value(0).toInt(), q.value(1).toString(),
                           q.value(2).toString()};
    return out;
}

QString checkNumericRanges(const QList<NumericRange> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const NumericRange &r = rows.at(i);
        // Each half of a row is either fully empty or a valid operator with a number. A
        // half-filled row fails, and the message gives its 1-based position.
        for (const auto &[op, value] : {std::pair{r.op1, r.value1}, std::pair{r.op2, r.value2}}) {
            const bool empty = op.trimmed().isEmpty() && value.trimmed().isEmpty();
            if (!empty && !partPresent(op, value))
                return QStringLiteral("条件%1：请选择运算符并填写数字金额。").arg(i + 1);
        }
    }
    return {};
}

QString checkPeriodRanges(const QList<PeriodRange> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const PeriodRange &p = rows.at(i);
        // Kind 0 needs `to`, kind 1 needs `from` and kind 2 needs both. Kind -1 means an unused
        // row and is accepted.
        const bool needFrom = p.kind == 1 || p.kind == 2, needTo = p.kind == 0 || p.kind == 2;
        if ((needFrom && !isoDate(p.from).isValid()) || (needTo && !isoDate(p.to).isValid()))
            return QStringLiteral("条件%1：请填写有效的日期。").arg(i + 1);
        if (p.kind < -1 || p.kind >= periodKindEntries().size())
            return QStringLiteral("条件%1：时间范围无效。").arg(i + 1);
    }
    return {};
}

namespace {

void saveRows(const Database &db, const QString &group, const std::function<QVariantList(int)> &values)
{
    ScopedTransaction tx(db);
    // Rows the dialog cannot show (ord outside 1..8, a second row of one ord)
    // would still give categories: the group keeps exactly its eight rows.
    db.exec(QStringLiteral("DELETE FROM tb_TJCS WHERE GName=? AND (ord IS NULL OR ord<1 OR ord>8 OR id NOT IN "
                           "(SELECT min(id) FROM tb_TJCS WHERE GName=? GROUP BY ord))"),
            {group, group});
    for (int ord = 1; ord <= 8; ++ord) {
        // The callback's five values fill the first five placeholders, and group and ord are
        // appended for the last two, in both the UPDATE and the INSERT.
        const QVariantList v = values(ord - 1); // TJP1, TJV1, TJP2, TJV2, THVI1
        const bool exists =
            db.scalar(QStringLiteral("SELECT count(*) FROM tb_TJCS WHERE GName=? AND ord=?"), {group, ord}).toInt() > 0;
        if (exists)
            db.exec(QStringLiteral("UPDATE tb_TJCS SET TJP1=?, TJV1=?, TJP2=?, TJV2=?, THVI1=? WHERE GName=? AND ord=?"),
                    v + QVariantList{group, ord});
        else
            db.exec(QStringLiteral("INSERT INTO tb_TJCS (TJP1, TJV1, TJP2, TJV2, THVI1, GName, ord) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    v + QVariantList{group, ord});
    }
    tx.commit();
}

} // namespace

void saveNumericRanges(const Database &db, const QString &group, const QList<NumericRange> &rows)
{
    saveRows(db, group, [&](int i) -> QVariantList {
        // Rows past the eighth are not written; ords with no row are written with empty values.
        // THVI1 is -1 for a numeric row.
        const NumericRange r = i < rows.size() ? rows.at(i) : NumericRange{};
        return {r.op1.trimmed(), r.value1.trimmed(), r.op2.trimmed(), r.value2.trimmed(), -1};
    });
}

void savePeriodRanges(const Database &db, const QString &group, const QList<PeriodRange> &rows)
{
    saveRows(db, group, [&](int i) -> QVariantList {
        const PeriodRange p = i < rows.size() ? rows.at(i) : PeriodRange{};
        // A period row leaves both TJP columns empty and clears its dates when no kind is chosen.
        return {QString(), p.kind >= 0 ? p.from : QString(), QString(), p.kind >= 0 ? p.to : QString(), p.kind};
    });
}

void saveStatRangeGroups(const Database &db, const StatRangeGroups &groups)
{
    // All groups are saved inside one outer transaction.
    ScopedTransaction tx(db);
    for (const auto &[group, rows] : groups.numeric)
        saveNumericRanges(db, group, rows);
    for (const auto &[group, rows] : groups.periods)
        savePeriodRanges(db, group, rows);
    tx.commit();
}

QList<StatCategory> statCategories(const Database &db, int dimension, bool asRows, QDate today)
{
    QList<StatCategory> out;
    // An unknown dimension gives no categories.
    if (dimension < 0 || dimension >= StatDimensionCount)
        return out;
    const QString field = dimensionField(dimension);
    auto items = [&](const QString &group) { out = dictionaryCategories(db, group, field); };
    auto ranges = [&](const QString &group) {
        for (const NumericRange &r : loadNumericRanges(db, group)) {
            const StatTest t = rangeTest(r);
            // A range row with no condition is kept as a column, where it takes every row, but it
            // is left out as a row.
            if (asRows && t.kind == StatTest::Always)
                continue;
            out << category(rangeCaption(r), field, t);
        }
    };
    auto periods = [&](const QString &group) {
        for (const PeriodRange &p : loadPeriodRanges(db, group))
            if (p.kind >= 0 && p.kind < periodKindEntries().size())
                out << category(periodCaption(p), field, periodTest(p, today));
    };
    switch (dimension) {
    case DimType:
        items(QStringLiteral("设备类型"));
        break;
    case DimMark: {
        const QStringList marks = LoadDictionaryList(db, QStringLiteral("设备标识"));
        for (int k = 0; k < marks.size(); ++k) {
            // The first four items are the bits of sblbM; later ones have none.
            StatTest t;
            // Item k of the first four gets a OneOf test on the sblbM values that markFilter binds
            // for bit 1<<k.
            if (k < 4) {
                t.kind = StatTest::OneOf;
                for (const QVariant &v : markFilter(1 << k).binds)
                    t.values << v.toLongLong();
            }
            out << category(marks.at(k), field, t);
        }
        break;
    }
    case DimCost:
    case DimNet:
        // Asset cost (zcyz) and net value (zj_jz) share the "ZCJZ" range rows but test different
        // fields.
        ranges(QStringLiteral("ZCJZ"));
        break;
    case DimBought:
        periods(QStringLiteral("GZSJ"));
        break;
    case DimPower:
        ranges(QStringLiteral("SBGL"));
        break;
    case DimState:
        items(QStringLiteral("使用状况"));
        break;
    case DimRepairLevel:
        items(QStringLiteral("维修级别"));
        break;
    case DimRepairDate:
        periods(QStringLiteral("WXSJ"));
        break;
    }
    return out;
}

qint64 StatGrid::count(int i, int j) const
{
    // Indices are 1-based; an index outside the grid reads as 0.
    if (i < 1 || j < 1 || i > counts.size() || j > counts.at(i - 1).size())
        return 0;
    return counts.at(i - 1).at(j - 1);
}

StatGrid buildStatGrid(const Database &db, int mainDimension, int secondaryDimension, QDate today)
{
    StatGrid g;
    // An unknown dimension on either axis gives an empty grid.
    if (mainDimension < 0 || mainDimension >= StatDimensionCount || secondaryDimension < 0 ||
        secondaryDimension >= StatDimensionCount)
        return g;
    g.mainDimension = mainDimension;
    g.secondaryDimension = secondaryDimension;
    g.columns = statCategories(db, mainDimension, false, today);
    // Passing true for the row axis drops range rows that have no condition (see statCategories).
    g.rows = statCategories(db, secondaryDimension, true, today);
    // The counts start at zero for every cell, the total row and column included.
    g.counts = QList<QList<qint64>>(g.rowCount(), QList<qint64>(g.columnCount(), 0));
    return g;
}

SqlCondition cellCondition(const StatGrid &grid, int i, int j)
{
    // An index past the categories, which is the total, has no condition.
    const SqlCondition r = i >= 1 && i <= grid.rows.size() ? grid.rows.at(i - 1).condition : SqlCondition{};
    const SqlCondition c = j >= 1 && j <= grid.columns.size() ? grid.columns.at(j - 1).condition : SqlCondition{};
    const bool mr = isMaintenanceDimension(grid.secondaryDimension);
    const bool mc = isMaintenanceDimension(grid.mainDimension);
    // When both axes are on maintenance records, one subquery takes both conditions, so a single
    // record has to meet them both.
    if (!r.isEmpty() && !c.isEmpty() && mr && mc)
        return onMaintenance(c && r); // one record meets both
    // Otherwise each maintenance condition gets its own subquery, and the two sides may be met by
    // different records.
    return (r.isEmpty() || !mr ? r : onMaintenance(r)) && (c.isEmpty() || !mc ? c : onMaintenance(c));
}

void countStatGridPerCell(const Database &db, StatGrid &grid, const SqlCondition &filter, Progress *progress)
{
    if (grid.isEmpty())
        return;
    if (progress) {
        // The progress runs over every cell, totals included, and advances once per query.
        progress->setMaximum(grid.rowCount() * grid.columnCount());
        progress->setValue(0);
    }
    int done = 0;
    for (int i = 1; i <= grid.rowCount(); ++i)
        for (int j = 1; j <= grid.columnCount(); ++j) {
            const SqlCondition f = filter && cellCondition(grid, i, j);
            // Each cell runs one count over tb_sb, under the filter together with the cell's
            // condition.
            grid.counts[i - 1][j - 1] =
                db.scalar(QStringLiteral("SELECT count(id) FROM tb_sb") + f.where(), f.binds).toLongLong();
            if (progress)
                progress->setValue(++done);
        }
}

namespace {

// An operand of a comparison in the engine's terms.
struct Operand {
    bool numeric = false;
    double number = 0;
    QByteArray text; // UTF-8
};

enum class Op { Lt, Le, Eq, Ge, Gt };

// A stored value against an operand as the engine orders them for a column
// compared with a bound value of its own kind (numbers for the REAL amounts,
// texts for the TEXT dates and items): numbers before texts before blobs,
// numbers by value, texts by their bytes. NULL never gets here.
int compareStored(const StoredValue &v, const Operand &o)
{
    // Classes give the engine's order: 1 for numbers (integer or real), 2 for text and 3 for
    // blobs. For example stored text against a numeric operand compares as greater.
    const int valueClass = v.type == StoredValue::Text ? 2 : v.type == StoredValue::Blob ? 3 : 1;
    const int operandClass = o.numeric ? 1 : 2;
    if (valueClass != operandClass)
        return valueClass < operandClass ? -1 : 1;
    if (valueClass == 1) {
        const double d = v.type == StoredValue::Integer ? double(v.integer) : v.real;
        return d < o.number ? -1 : d > o.number ? 1 : 0;
    }
    // Texts compare by their bytes; when one is a prefix of the other, the shorter one sorts
    // first.
    const size_t n = size_t(std::min<qsizetype>(v.bytes.size(), o.text.size()));
    const int c = n ? std::memcmp(v.bytes.data(), o.text.constData(), n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return v.bytes.size() < o.text.size() ? -1 : v.bytes.size() > o.text.size() ? 1 : 0;
}

bool holds(Op op, int c)
{
    switch (op) {
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Eq:
        return c == 0;
    case Op::Ge:
        return c >= 0;
    case Op::Gt:
        return c > 0;
    }
    return false;
}

Op opOf(const QString &op)
{
    static const QHash<QString, Op> ops = {{QStringLiteral("<"), Op::Lt}, {QStringLiteral("<="), Op::Le},
                                           {QStringLiteral("="), Op::Eq}, {QStringLiteral(">="), Op::Ge},
                                           {QStringLiteral(">"), Op::Gt}};
    // An operator missing from the table is read as "=".
    return ops.value(op, Op::Eq);
}

Operand operandOf(const QVariant &v)
{
    Operand o;
    const int t = v.typeId();
    // Only these numeric types compare as numbers; dates, items and any other value compare by the
    // UTF-8 bytes of their string form.
    o.numeric = t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int || t == QMetaType::LongLong;
    if (o.numeric)
        o.number = v.toDouble();
    else
        o.text = v.toString().toUtf8();
    return o;
}

// One axis of the grid as the count tests it: the categories in order, then
// the total. Categories without a condition (the total among them) take every
// row; the others are tested on the value of one column of a scan. The
// operands of all comparisons are kept sorted in the engine's order, so a
// value is placed among them once and each comparison is read off its place.
class Axis {
public:
    // One slot per category plus one for the total, which is always the last slot.
    explicit Axis(const QList<StatCategory> &cats)
        : size_(int(cats.size()) + 1)
    {
        std::vector<Operand> operands;
        for (const StatCategory &c : cats)
            for (const StatTest::Part &p : c.test.parts)
                operands.push_back(operandOf(p.operand));
        // After sorting, operands that are equal in this order are merged into one, so each place
        // stands for a single value.
        std::sort(operands.begin(), operands.end(), operandLess);
        for (const Operand &o : operands)
            if (operands_.empty() || operandLess(operands_.back(), o))
                operands_.push_back(o);
        auto place = [&](const QVariant &v) {
            const Operand o = operandOf(v);
            // lower_bound gives the place of the operand equal to v, because v is one of the
            // operands.
            return int(std::lower_bound(operands_.begin(), operands_.end(), o, operandLess) - operands_.begin());
        };

        bool allItems = true;
        for (int k = 0; k < cats.size(); ++k) {
            const StatTest &t = cats.at(k).test;
            if (t.kind == StatTest::Always) {
                // Categories without a condition join always_, and the total is added to it after
                // the loop.
                always_.push_back(k);
                continue;
            }
            Test c;
            c.index = k;
            c.kind = t.kind;
            for (const StatTest::Part &p : t.parts)
                c.parts.push_back({opOf(p.op), place(p.operand)});
            c.values = QSet<qint64>(t.values.begin(), t.values.end());
            // The shortcut applies only when every tested category is a single "=" comparison. One
            // OneOf or range category turns it off.
            allItems = allItems && c.kind == StatTest::Compare && c.parts.size() == 1 && c.parts[0].op == Op::Eq;
            tests_.push_back(std::move(c));
        }
        always_.push_back(size_ - 1);
        // Dictionary items: the categories equal to each operand.
        if (allItems && !tests_.empty()) {
            // Each place lists the categories equal to that operand. Two items with the same text
            // share one list, and the per-test loop is no longer used.
            equalTo_.resize(operands_.size());
            for (const Test &t : tests_)
                equalTo_[size_t(t.parts[0].operand)].push_back(t.index);
            tests_.clear();
        }
    }

    int size() const { return size_; }
    const std::vector<int> &always() const { return always_; }

    // Appends the tested categories the value of column meets.
    void match(const ScannedRow &s, int column, std::vector<int> &out) const
    {
        const StoredValue v = s.value(column);
        // A null value meets no tested category, though the always categories still count it.
        if (v.type == StoredValue::Null)
            return;
        // The value's place: the operands before `below` are smaller, the
        // one at `below` is equal when `equal`.
        int below = int(operands_.size());
        bool equal = false;
        if (!operands_.empty()) {
            // For operands 100 and 500, the value 300 gives below=1 and equal=false. Then ">100"
            // holds (place 0 is below 1) and "<=500" holds (place 1 equals below but is not equal,
            // so the value is less).
            below = int(std::partition_point(operands_.begin(), operands_.end(),
                                             [&](const Operand &o) { return compareStored(v, o) > 0; }) -
                        operands_.begin());
            equal = below < int(operands_.size()) && compareStored(v, operands_[size_t(below)]) == 0;
        }
        if (!equalTo_.empty()) {
            // On an items-only axis a value can only meet the categories of the operand it equals,
            // so there is nothing else to test.
            if (equal)
                out.insert(out.end(), equalTo_[size_t(below)].begin(), equalTo_[size_t(below)].end());
            return;
        }
        for (const Test &t : tests_)
            if (meets(t, v, below, equal))
                out.push_back(t.index);
    }

private:
    struct Part {
        Op op;
        int operand; // its place among the sorted operands
    };
    struct Test {
        int index = 0;
        StatTest::Kind kind = StatTest::Always;
        std::vector<Part> parts;
        QSet<qint64> values;
    };

    // The engine's order of operands: numbers by value before texts by bytes.
    static bool operandLess(const Operand &a, const Operand &b)
    {
        if (a.numeric != b.numeric)
            return a.numeric;
        if (a.numeric)
            return a.number < b.number;
        const size_t n = size_t(std::min(a.text.size(), b.text.size()));
        const int c = n ? std::memcmp(a.text.constData(), b.text.constData(), n) : 0;
        return c < 0 || (c == 0 && a.text.size() < b.text.size());
    }

    static bool meets(const Test &t, const StoredValue &v, int below, bool equal)
    {
        switch (t.kind) {
        case StatTest::Compare:
            for (const Part &p : t.parts) {
                // c is the value against the operand. It is 1 when the operand sorts before the
                // value, 0 when the operand is the equal one at `below`, and -1 otherwise.
                const int c = p.operand < below ? 1 : p.operand == below && equal ? 0 : -1;
                if (!holds(p.op, c))
                    return false;
            }
            return true;
        case StatTest::OneOf:
            // An INTEGER column holds whole numbers as integers; anything
            // else equals none of them.
            if (v.type == StoredValue::Integer)
                return t.values.contains(v.integer);
            if (v.type == StoredValue::Real)
                return v.real == std::floor(v.real) && std::fabs(v.real) < 9e15 && t.values.contains(qint64(v.real));
            return false;
        default:
            return false;
        }
    }

    int size_;
    std::vector<int> always_;
    std::vector<Operand> operands_;
    std::vector<Test> tests_;
    std::vector<std::vector<int>> equalTo_; // by operand, for an axis of items only
};

// An id as the maintenance records keep it: an integer, or none.
bool recordId(const ScannedRow &s, int column, qint64 *id)
{
    const StoredValue v = s.value(column);
    *id = v.integer;
    // *id is set even when the value is not an integer; callers use it only when this returns
    // true.
    return v.type == StoredValue::Integer;
}

// The ids of the equipment being counted, for telling which maintenance
// records belong to it, each with a slot 0..slotCount()-1 for keeping what is
// known of that piece of equipment. Ids are unique, so a register whose
// count is the span of its ids holds every id of the span and needs no list;
// otherwise a bitmap over the span when the ids lie close together, a
// sorted list when they do not.
class IdSet {
public:
    static IdSet read(const Database &db, const SqlCondition &filter)
    {
        IdSet set;
        if (filter.isEmpty()) {
            // The count of a whole table is cheap, and so are its smallest
            // and largest ids.
            const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong();
            const QVariant lo = db.scalar(QStringLiteral("SELECT min(id) FROM tb_sb"));
            const QVariant hi = db.scalar(QStringLiteral("SELECT max(id) FROM tb_sb"));
            // When the ids of the whole table are contiguous, the slot is id - min and no list or
            // bitmap is kept. An empty table gives zero slots.
            if (n == 0 || (!lo.isNull() && !hi.isNull() && hi.toLongLong() - lo.toLongLong() + 1 == n)) {
                set.min_ = n == 0 ? 0 : lo.toLongLong();
                set.slots_ = n;
                set.count_ = n;
                return set;
            }
        }
        scanRows(db, QStringLiteral("id"), QStringLiteral("FROM tb_sb") + filter.where(), filter.binds,
                 [&](const ScannedRow &r) {
                     const StoredValue v = r.value(0);
                     if (v.type == StoredValue::Integer)
                         set.ids_.push_back(v.integer);
                 });
        set.count_ = qint64(set.ids_.size());
        if (set.ids_.empty())
            return set;
        const auto [lo, hi] = std::minmax_element(set.ids_.begin(), set.ids_.end());
        const quint64 span = quint64(*hi) - quint64(*lo) + 1;
        // A bitmap is used when the span is at most 64 slots per id plus 4096. For example 1000
        // ids spread over 50000 values stay under 68096 and get a bitmap.
        if (span <= 64 * set.ids_.size() + 4096) {
            set.min_ = *lo;
            set.slots_ = qint64(span);
            set.bits_.assign(size_t(span), false);
            for (qint64 id : set.ids_)
                set.bits_[size_t(id - set.min_)] = true;
            set.ids_.clear();
        } else {
            // A sparse set keeps its ids sorted, and an id's slot is its index in the list.
            std::sort(set.ids_.begin(), set.ids_.end());
            set.slots_ = set.count_;
        }
        return set;
    }

    // The slot of an id, -1 when it is not in the set.
    qint64 slot(qint64 id) const
    {
        if (!ids_.empty()) {
            const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
            return it != ids_.end() && *it == id ? qint64(it - ids_.begin()) : -1;
        }
        if (id < min_ || quint64(id - min_) >= quint64(slots_))
            return -1;
        // With no bitmap the ids are contiguous, so every id within the span is present.
        return bits_.empty() || bits_[size_t(id - min_)] ? id - min_ : -1;
    }
    qint64 slotCount() const { return slots_; }
    qint64 size() const { return count_; }

private:
    std::vector<qint64> ids_;
    std::vector<bool> bits_;
    qint64 min_ = 0;
    qint64 slots_ = 0;
    qint64 count_ = 0;
};

} // namespace

void countStatGrid(const Database &db, StatGrid &grid, const SqlCondition &filter)
{
    if (grid.isEmpty())
        return;
    // The counts are cleared first, because each pass only adds to them.
    for (auto &row : grid.counts)
        std::fill(row.begin(), row.end(), 0);
    const Axis rows(grid.rows), cols(grid.columns);
    const QString rowField = dimensionField(grid.secondaryDimension), colField = dimensionField(grid.mainDimension);
    const bool mr = isMaintenanceDimension(grid.secondaryDimension);
    const bool mc = isMaintenanceDimension(grid.mainDimension);
    const QString equipment = QStringLiteral("FROM tb_sb") + filter.where();
    std::vector<int> rs, cs;
    // Each piece of equipment, or each record, adds one to every pair of its row and column
    // categories. The totals are among these, so a total counts each item once.
    auto add = [&] {
        for (int i : rs)
            for (int j : cs)
                ++grid.counts[i][j];
    };

    if (!mr && !mc) {
        // Both axes on the equipment: one pass over it.
        scanRows(db, rowField + QStringLiteral(", ") + colField, equipment, filter.binds, [&](const ScannedRow &r) {
            rs = rows.always();
            rows.match(r, 0, rs);
            cs = cols.always();
            cols.match(r, 1, cs);
            add();
        });
        return;
    }

    if (mr != mc) {
        // One axis on the maintenance records: a piece of equipment is in a
        // category when one of its records meets the condition. The pairs
        // (equipment, category) from the records, then one pass over the
        // equipment.
        const Axis &onRecords = mr ? rows : cols;
        const Axis &onEquipment = mr ? cols : rows;
        std::vector<std::pair<qint64, int>> hits;
        std::vector<int> ks;
        // The maintenance records are scanned without the equipment filter. Hits for equipment
        // outside the filter never match, because that equipment is not scanned in the second
        // pass.
        scanRows(db, QStringLiteral("sbid, ") + (mr ? rowField : colField), QStringLiteral("FROM tb_wx"), {},
                 [&](const ScannedRow &r) {
                     qint64 sb = 0;
                     if (!recordId(r, 0, &sb))
                         return;
                     ks.clear();
                     onRecords.match(r, 1, ks);
                     for (int k : ks)
                         hits.emplace_back(sb, k);
                 });
        std::sort(hits.begin(), hits.end());
        // Removing duplicate pairs means equipment with several matching records counts once per
        // category.
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        std::vector<int> &recordCats = mr ? rs : cs, &ownCats = mr ? cs : rs;
        scanRows(db, QStringLiteral("id, ") + (mr ? colField : rowField), equipment, filter.binds,
                 [&](const ScannedRow &r) {
                     recordCats = onRecords.always();
                     qint64 id = 0;
                     if (recordId(r, 0, &id))
                         for (auto it = std::lower_bound(hits.begin(), hits.end(), std::pair<qint64, int>(id, INT_MIN));
                              it != hits.end() && it->first == id; ++it)
                             recordCats.push_back(it->second);
                     ownCats = onEquipment.always();
                     onEquipment.match(r, 1, ownCats);
                     add();
                 });
        return;
    }

    // Both axes on the maintenance records: a cell counts the equipment with
    // one record meeting both conditions, a category against a total the
    // equipment with one record meeting the category's, and two totals all of
    // the equipment.
    const IdSet ids = IdSet::read(db, filter);
    // The cells each piece of equipment with records is in, as bits: a row of
    // `words` words per piece, kept in one pool in the order first met.
    const int nc = cols.size();
    // Example: 3 row categories plus the total give 4 rows; with nc=3 that is 12 cells, which fit
    // in one word. Cell (2,1) is bit 2*3+1=7.
    const size_t words = (size_t(rows.size()) * size_t(nc) + 63) / 64;
    // row holds, for each id slot, its block in the pool, with -1 until its first record is met.
    // Records whose sbid is not among the ids are skipped.
    std::vector<int> row(size_t(ids.slotCount()), -1);
    std::vector<quint64> cells;
    scanRows(db, QStringLiteral("sbid, %1, %2").arg(rowField, colField), QStringLiteral("FROM tb_wx"), {},
             [&](const ScannedRow &r) {
                 qint64 sb = 0;
                 const qint64 slot = recordId(r, 0, &sb) ? ids.slot(sb) : -1;
                 if (slot < 0)
                     return;
                 rs = rows.always();
                 rows.match(r, 1, rs);
                 cs = cols.always();
                 cols.match(r, 2, cs);
                 int &at = row[size_t(slot)];
                 if (at < 0) {
                     at = int(cells.size() / words);
                     cells.resize(cells.size() + words, 0);
                 }
                 quint64 *bits = cells.data() + size_t(at) * words;
                 for (int i : rs)
                     for (int j : cs) {
                         const size_t cell = size_t(i) * size_t(nc) + size_t(j);
                         // OR-ing the bits means several records of one piece of equipment in the
                         // same cell set its bit only once.
                         bits[cell / 64] |= quint64(1) << (cell % 64);
                     }
             });
    for (size_t w = 0; w < cells.size(); ++w)
        for (quint64 bits = cells[w]; bits; bits &= bits - 1) {
            // w % words is the word's position within its equipment's block, and the lowest set
            // bit gives the cell. The cell is then split into a row (cell/nc) and a column
            // (cell%nc).
            const size_t cell = (w % words) * 64 + size_t(std::countr_zero(bits));
            ++grid.counts[int(cell / size_t(nc))][int(cell % size_t(nc))];
        }
    // Two categories without a condition count every piece of equipment, not
    // only those with records.
    for (int i : rows.always())
        for (int j : cols.always())
            grid.counts[i][j] = ids.size();
}

QList<QStringList> statGridText(const StatGrid &grid)
{
    QList<QStringList> out;
    if (grid.isEmpty())
        return out;
    // The header row has an empty corner, then the column captions, then the total.
    QStringList head{QString()};
    for (const StatCategory &c : grid.columns)
        head << c.caption;
    head << QStringLiteral("合计");
    out << head;
    for (int i = 1; i <= grid.rowCount(); ++i) {
        QStringList line{i <= grid.rows.size() ? grid.rows.at(i - 1).caption : QStringLiteral("合计")};
        for (int j = 1; j <= grid.columnCount(); ++j) {
            const qint64 n = grid.count(i, j);
            // A zero count is shown as an empty cell.
            line << (n == 0 ? QString() : QString::number(n));
        }
        out << line;
    }
    return out;
}

office::FormGrid statGridForm(const StatGrid &grid, const QString &title)
{
    using office::FormAlign;
    const QList<QStringList> text = statGridText(grid);
    // The title takes row 1 when there is one, and the table starts on the row after it.
    const int top = title.isEmpty() ? 1 : 2; // row 0 and column 0 are the sheet's hidden fixed ones
    // An empty grid gives one column and no table rows, leaving only the title.
    const int columns = text.isEmpty() ? 1 : int(text.first().size());
    office::FormGrid form;
    form.title = title;
    form.setColumnCount(columns + 1);
    form.setRowCount(top + int(text.size()));
    // Column 1 holds the row captions and is wider; the count columns are 80 wide.
    form.columnWidths[1] = 120;
    for (int c = 2; c <= columns; ++c)
        form.columnWidths[c] = 80;
    if (!title.isEmpty()) {
        office::FormCell &t = form.cell(1, 1);
        t.text = title;
        t.align = FormAlign::Center;
        t.bold = true;
        t.fontSize = 12;
        form.rowHeights[1] = 32;
        // The title cell spans every text column on its row.
        form.spans << office::FormSpan{1, 1, columns, 1};
    }
    for (int r = 0; r < text.size(); ++r)
        for (int c = 0; c < text.at(r).size(); ++c) {
            // cell() takes the column first, then the row; the +1 and `top` offsets skip the
            // hidden row 0 and column 0.
            office::FormCell &cell = form.cell(c + 1, top + r);
            cell.text = text.at(r).at(c);
            cell.borders = office::BorderAll;
            // The header row and the caption column are bold and centred; counts are aligned
            // right.
            const bool caption = r == 0 || c == 0;
            cell.bold = caption;
            cell.align = caption ? FormAlign::Center : FormAlign::Right;
        }
    return form;
}

} // namespace qorvel::equipment
