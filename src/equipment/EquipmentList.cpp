#include "equipment/EquipmentList.h"

#include "data/DataRoutines.h"
#include "data/Database.h"
#include "documents/Documents.h"
#include "spareparts/SpareParts.h"

#include <QSqlQuery>

namespace qorvel::equipment {

namespace {

// "<column> LIKE %text%", the text matched literally.
SqlCondition contains(const QString &column, const QString &text)
{
    return {QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(column),
            {QStringLiteral("%") + escapeLike(text) + QStringLiteral("%")}};
}

SqlCondition compareAmount(const QString &column, AmountCompare op, double amount)
{
    const char *sign = nullptr;
    switch (op) {
    case AmountCompare::None:
        return {};
    case AmountCompare::Greater:
        sign = ">";
        break;
    case AmountCompare::Equal:
        sign = "=";
        break;
    case AmountCompare::Less:
        sign = "<";
        break;
    }
    return {QStringLiteral("(ifnull(%1,0)%2?)").arg(column, QLatin1String(sign)), {amount}};
}

} // namespace

const QStringList &equipmentTreeCaptions()
{
    static const QStringList n = {QStringLiteral("所有设备"),   QStringLiteral("按部门"),
                                  QStringLiteral("按使用状态"), QStringLiteral("按设备类型"),
                                  QStringLiteral("按设备标识"), QStringLiteral("主要能耗种类"),
                                  QStringLiteral("自定义搜索")};
    return n;
}

SqlCondition equipmentTreeFilter(const EquipmentNode &node)
{
    if (node.top)
        return {};
    switch (node.branch) {
    case TreeBranch::All:
    case TreeBranch::CustomSearch:
        return {};
    case TreeBranch::Department:
        return departmentSubtree(QStringLiteral("sydwId"), node.dwIndex);
    case TreeBranch::State:
        return columnEquals(QStringLiteral("sbzt"), node.caption);
    case TreeBranch::Type:
        return columnEquals(QStringLiteral("sblb"), node.caption);
    case TreeBranch::Mark:
        if (node.position < 0 || node.position > 3)
            return {};
        return markFilter(1 << node.position);
    case TreeBranch::Energy:
        return columnEquals(QStringLiteral("nhType"), node.caption);
    }
    return {};
}

qint64 nodeDepartmentId(const EquipmentNode &node)
{
    return node.branch == TreeBranch::Department && !node.top ? node.departmentId : 0;
}

SqlCondition markFilter(int mask)
{
    const QString values = data::MatchingFlagValues(4, mask);
    if (values.isEmpty())
        return {};
    QList<qint64> list;
    for (const QString &v : values.split(QLatin1Char(',')))
        list << v.toLongLong();
    return columnIn(QStringLiteral("sblbM"), list);
}

SqlCondition quickSearchFilter(const QString &text)
{
    if (text.isEmpty())
        return {};
    SqlCondition c = contains(QStringLiteral("sbName"), text) || contains(QStringLiteral("ggxh"), text);
    c = c || contains(QStringLiteral("sbbh"), text);
    return c || contains(QStringLiteral("sbpy"), text);
}

SqlCondition equipmentSearchFilter(const EquipmentSearch &s)
{
    SqlCondition c;
    if (!s.name.isEmpty())
        c = c && contains(QStringLiteral("sbName"), s.name);
    if (!s.number.isEmpty())
        c = c && contains(QStringLiteral("sbbh"), s.number);
    if (!s.category.isEmpty())
        c = c && columnEquals(QStringLiteral("sblb"), s.category);
    c = c && markFilter(s.marks);
    if (s.departmentId != 0)
        c = c && departmentSubtree(QStringLiteral("sydwId"), s.departmentCode);
    c = c && compareAmount(QStringLiteral("zcyz"), s.costCompare, s.cost);
    c = c && compareAmount(QStringLiteral("zj_jz"), s.netCompare, s.net);
    // Dates are ISO text; a stored date with a time part still counts for its day.
    if (s.boughtFrom.isValid())
        c = c && SqlCondition{QStringLiteral("(substr(gmsj,1,10)>=?)"), {s.boughtFrom.toString(Qt::ISODate)}};
    if (s.boughtTo.isValid())
        c = c && SqlCondition{QStringLiteral("(substr(gmsj,1,10)<=?)"), {s.boughtTo.toString(Qt::ISODate)}};
    return c;
}

QList<GridColumn> equipmentColumns()
{
    using K = GridColumnKind;
    auto text = [](const char *key, const char *caption, int width) {
        return GridColumn{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .width = width};
    };
    auto number = [](const char *key, const char *caption, int width) {
        return GridColumn{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .width = width,
                          .kind = K::Number};
    };
    auto money = [](const char *key, const char *caption) {
        return GridColumn{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .width = 100,
                          .kind = K::Number, .format = QStringLiteral("0.00"), .sum = true,
                          .sumFormat = QStringLiteral("0")};
    };
    return {
        {.key = QStringLiteral("id"), .caption = QStringLiteral("序号"), .width = 52, .kind = K::RowNumber,
         .sum = true, .sumFormat = QStringLiteral("0")},
        text("sbbh", "设备编号", 90),
        text("sbName", "设备名称", 130),
        text("ggxh", "规格型号", 110),
        text("sccs", "制造厂商", 120),
        money("zcyz", "资产原值"),
        money("zj_jz", "资产净值"),
        text("sydwName", "所在部门", 140),
        text("azdd", "安装地点", 100),
        text("sbzt", "使用状况", 70),
        text("gly", "操作人员", 70),
        text("gmsj", "购置日期", 90),
        number("scgl", "功率", 60),
        text("resS1", "文本型1", 80),
        text("resS2", "文本型2", 80),
        text("resS3", "文本型3", 80),
        number("resS4", "数字型1", 80),
        number("resS5", "数字型2", 80),
        number("resS6", "数字型3", 80),
        text("resDt1", "日期型1", 90),
        text("resDt2", "日期型2", 90),
        text("resDt3", "日期型3", 90),
    };
}

const QList<QPair<QString, QString>> &columnItemKeys()
{
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("SbDZN1"), QStringLiteral("id")},        {QStringLiteral("SbDZN2"), QStringLiteral("sbbh")},
        {QStringLiteral("SbDZN3"), QStringLiteral("sbName")},    {QStringLiteral("SbDZN4"), QStringLiteral("ggxh")},
        {QStringLiteral("SbDZN5"), QStringLiteral("sccs")},      {QStringLiteral("SbDZN6"), QStringLiteral("zcyz")},
        {QStringLiteral("SbDZN7"), QStringLiteral("zj_jz")},     {QStringLiteral("SbDZN8"), QStringLiteral("sydwName")},
        {QStringLiteral("SbDZN9"), QStringLiteral("azdd")},      {QStringLiteral("SbDZN10"), QStringLiteral("sbzt")},
        {QStringLiteral("SbDZN11"), QStringLiteral("gly")},      {QStringLiteral("SbDZN12"), QStringLiteral("gmsj")},
        {QStringLiteral("SbDZN44"), QStringLiteral("scgl")},     {QStringLiteral("SbDZN110"), QStringLiteral("resS1")},
        {QStringLiteral("SbDZN210"), QStringLiteral("resS2")},   {QStringLiteral("SbDZN310"), QStringLiteral("resS3")},
        {QStringLiteral("SbDZN111"), QStringLiteral("resS4")},   {QStringLiteral("SbDZN211"), QStringLiteral("resS5")},
        {QStringLiteral("SbDZN311"), QStringLiteral("resS6")},   {QStringLiteral("SbDZN112"), QStringLiteral("resDt1")},
        {QStringLiteral("SbDZN212"), QStringLiteral("resDt2")},  {QStringLiteral("SbDZN312"), QStringLiteral("resDt3")},
    };
    return items;
}

void deleteEquipmentAttachments(Database &db, qint64 id)
{
    spareparts::removeEquipmentLinks(db, id);
    db.exec(QStringLiteral("DELETE FROM tb_sbdb WHERE sbid=?"), {id});
    documents::deleteEquipmentDocuments(db, id);
    db.exec(QStringLiteral("DELETE FROM tb_WxPj WHERE wxid IN (SELECT id FROM tb_wx WHERE sbid=?)"), {id});
    db.exec(QStringLiteral("DELETE FROM tb_wx WHERE sbid=?"), {id});
}

void deleteEquipment(Database &db, qint64 id)
{
    ScopedTransaction tx(db);
    deleteEquipmentAttachments(db, id);
    db.exec(QStringLiteral("DELETE FROM tb_wxjh WHERE sbid=?"), {id});
    db.exec(QStringLiteral("UPDATE tb_jlsb SET jldxid=0 WHERE jldxid=?"), {id});
    db.exec(QStringLiteral("DELETE FROM tb_sb WHERE id=?"), {id});
    tx.commit();
}

bool equipmentExists(const Database &db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM tb_sb WHERE id=?"), {id}).isValid();
}

QString departmentCode(const Database &db, qint64 departmentId)
{
    return db.scalar(QStringLiteral("SELECT dwIndex FROM tb_dwTree WHERE ID=?"), {departmentId}).toString();
}

// ---------------------------------------------------------------------------

const QStringList &equipmentListFields()
{
    static const QStringList f{
        QStringLiteral("id"),     QStringLiteral("sbbh"),     QStringLiteral("sbName"), QStringLiteral("ggxh"),
        QStringLiteral("sccs"),   QStringLiteral("zcyz"),     QStringLiteral("zj_jz"),  QStringLiteral("sydwId"),
        QStringLiteral("sydwName"), QStringLiteral("azdd"),   QStringLiteral("sbzt"),   QStringLiteral("gly"),
        QStringLiteral("gmsj"),   QStringLiteral("scgl"),     QStringLiteral("sblb"),   QStringLiteral("sblbM"),
        QStringLiteral("nhType"), QStringLiteral("resS1"),    QStringLiteral("resS2"),  QStringLiteral("resS3"),
        QStringLiteral("resS4"),  QStringLiteral("resS5"),    QStringLiteral("resS6"),  QStringLiteral("resDt1"),
        QStringLiteral("resDt2"), QStringLiteral("resDt3")};
    return f;
}

LazyTableModel::Source equipmentListSource()
{
    return {.table = QStringLiteral("tb_sb"), .fields = equipmentListFields(), .order = QStringLiteral("id")};
}

QString equipmentOrder(const QString &field, Qt::SortOrder order)
{
    const QString dir = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    if (field.isEmpty() || field.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("id") + dir;
    for (const QString &f : equipmentListFields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return f + dir + QStringLiteral(", id");
    return {};
}

QVariantMap equipmentSums(const Database &db, const SqlCondition &filter)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*), total(zcyz), total(zj_jz) FROM tb_sb") + filter.where(),
                          filter.binds);
    QVariantMap m;
    if (q.next()) {
        m.insert(QStringLiteral("id"), q.value(0).toLongLong());
        m.insert(QStringLiteral("zcyz"), q.value(1).toDouble());
        m.insert(QStringLiteral("zj_jz"), q.value(2).toDouble());
    }
    return m;
}

// ---------------------------------------------------------------------------

QList<QStringList> equipmentText(const Database &db, const SqlCondition &filter, const QList<GridColumn> &columns)
{
    LazyTableModel m(db, equipmentListSource());
    m.setCondition(filter);
    return gridTextLines(columns.isEmpty() ? equipmentColumns() : columns, m.rowCount(),
                    [&m](int row, const QString &key) { return m.value(row, key); });
}

QList<qint64> equipmentIds(const Database &db, const SqlCondition &filter)
{
    QList<qint64> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM tb_sb") + filter.where() + QStringLiteral(" ORDER BY id"),
                          filter.binds);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

} // namespace qorvel::equipment
