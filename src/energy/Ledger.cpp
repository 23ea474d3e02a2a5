#include "energy/Ledger.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace qorvel::energy {

SqlCondition ledgerFilter(const LedgerNode &node)
{
    switch (node.kind) {
    case LedgerNode::Root:
        return {};
    case LedgerNode::Department:
        if (!node.hasChildren)
            return columnEquals(QStringLiteral("dwid"), node.departmentId);
        return departmentSubtree(QStringLiteral("dwid"), node.dwIndex);
    case LedgerNode::Year:
        return columnEquals(QStringLiteral("timey"), node.year);
    case LedgerNode::Month:
        return {QStringLiteral("(timey=?) and (timem=?)"), {node.year, node.month}};
    }
    return {};
}

QList<PeriodYear> registeredPeriods(const Database &db)
{
    return periodYears(db, QStringLiteral("tb_nhdjb"), {}, true);
}

QList<GridColumn> ledgerColumns()
{
    using K = GridColumnKind;
    return {
        {.key = QStringLiteral("id"), .caption = QStringLiteral("序号"), .width = 48, .kind = K::RowNumber},
        {.key = QStringLiteral("timeDesc"), .caption = QStringLiteral("时间"), .width = 90},
        {.key = QStringLiteral("dwName"), .caption = QStringLiteral("单位/部门名称"), .width = 140},
        {.key = QStringLiteral("zcz"), .caption = QStringLiteral("总产值（万元）"), .width = 110, .kind = K::Number,
         .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("zjz"), .caption = QStringLiteral("工业增加值（万元）"), .width = 136,
         .kind = K::Number, .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("zycp1"), .caption = QStringLiteral("主要产品"), .width = 100},
        {.key = QStringLiteral("zycpcl1"), .caption = QStringLiteral("主要产品产量"), .width = 100, .kind = K::Number,
         .sum = true},
        {.key = QStringLiteral("znh"), .caption = QStringLiteral("总能耗（吨标准煤）"), .width = 136,
         .kind = K::Number, .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("dwnh"), .caption = QStringLiteral("单位能耗"), .width = 80, .kind = K::Number,
         .editable = true},
        {.key = QStringLiteral("zfy"), .caption = QStringLiteral("能耗费用（万元）"), .width = 120, .kind = K::Number},
        {.key = QStringLiteral("note"), .caption = QStringLiteral("备注"), .width = 200, .editable = true},
    };
}

QVariantMap ledgerSums(const Database &db, const SqlCondition &filter)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT total(zcz), total(zjz), total(zycpcl1), total(znh) FROM tb_nhdjb") +
                              filter.where(),
                          filter.binds);
    QVariantMap m;
    if (q.next()) {
        m.insert(QStringLiteral("zcz"), q.value(0).toDouble());
        m.insert(QStringLiteral("zjz"), q.value(1).toDouble());
        m.insert(QStringLiteral("zycpcl1"), q.value(2).toDouble());
        m.insert(QStringLiteral("znh"), q.value(3).toDouble());
    }
    return m;
}

Period shiftMonth(Period p, int months)
{
    int index = p.year * 12 + (p.month - 1) + months;
    // Floor division keeps negative offsets right.
    int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {year, index - year * 12 + 1};
}

AddPreset addPreset(qint64 currentDepartment, std::optional<Period> lastListed, QDate today)
{
    AddPreset a;
    if (currentDepartment != 0) {
        a.departmentId = currentDepartment;
        a.period = lastListed ? shiftMonth(*lastListed, 1) : shiftMonth({today.year(), today.month()}, -1);
        return a;
    }
    a.period = lastListed ? *lastListed : shiftMonth({today.year(), today.month()}, -1);
    return a;
}

bool updateLedgerCell(Database &db, qint64 id, const QString &field, const QVariant &value)
{
    if (field.compare(QLatin1String("dwnh"), Qt::CaseInsensitive) == 0) {
        QVariant v = value;
        if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
            v = QVariant(QMetaType(QMetaType::Double));
        else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                return false;
            v = d;
        }
        db.exec(QStringLiteral("UPDATE tb_nhdjb SET dwnh=? WHERE id=?"), {v, id});
        return true;
    }
    if (field.compare(QLatin1String("note"), Qt::CaseInsensitive) == 0) {
        db.exec(QStringLiteral("UPDATE tb_nhdjb SET note=? WHERE id=?"), {value.toString(), id});
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

const QStringList &LedgerModel::ledgerFields()
{
    static const QStringList f{QStringLiteral("id"),     QStringLiteral("timeType"), QStringLiteral("timey"),
                               QStringLiteral("timem"),  QStringLiteral("timeDesc"), QStringLiteral("dwid"),
                               QStringLiteral("dwName"), QStringLiteral("zycp1"),    QStringLiteral("zycpcl1"),
                               QStringLiteral("zycpdw1"), QStringLiteral("zcz"),     QStringLiteral("zjz"),
                               QStringLiteral("znh"),    QStringLiteral("zfy"),      QStringLiteral("dwnh"),
                               QStringLiteral("note")};
    return f;
}

LedgerModel::LedgerModel(const Database &db, QObject *parent)
    : LazyTableModel(db, {.table = QStringLiteral("tb_nhdjb"), .fields = ledgerFields(), .key = QStringLiteral("id"),
                          .order = QStringLiteral("timey, timem, id")},
                     parent)
{
}

std::optional<Period> LedgerModel::lastPeriod() const
{
    if (rowCount() == 0)
        return std::nullopt;
    const int r = rowCount() - 1;
    return Period{value(r, QStringLiteral("timey")).toInt(), value(r, QStringLiteral("timem")).toInt()};
}

// ---------------------------------------------------------------------------

QList<QStringList> ledgerText(const Database &db, const SqlCondition &filter)
{
    LedgerModel m(db);
    m.setCondition(filter);
    return gridTextLines(ledgerColumns(), m.rowCount(), [&m](int row, const QString &key) { return m.value(row, key); });
}

} // namespace qorvel::energy
