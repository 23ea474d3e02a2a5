/*
 * Keeps the meter register tb_jlsb: it reads stored and typed dates, works out each meter's next
 * calibration and due state, builds the SQL condition for each tree node, and loads, saves,
 * deletes and re-dates rows through Database. The next calibration is computed in two places that
 * must agree: nextCalibration() in C++ for shown rows, and kNextSql in SQL for the due filter and
 * count. Both add whole months from the start of scjd's month and clip to the target month's last
 * day. MeterListModel wraps the lazy table over tb_jlsb, adds a computed xcjd column and a
 * due-state role, and meterListText() renders that same model as text lines.
 */
#include "metering/Meters.h"

#include "data/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace qorvel::metering {

namespace {

// The next calibration in SQL, the same rule as nextCalibration(): the first
// of scjd's month plus jdzq months plus (day - 1) days, clipped to the last
// day of the target month. Null without a valid date or period.
const QString kNextSql = QStringLiteral(
    "(CASE WHEN typeof(jdzq) IN ('integer','real') AND jdzq >= 0 AND jdzq < %1 AND date(scjd) IS NOT NULL "
    "THEN min(date(scjd, 'start of month', '+' || CAST(jdzq AS INTEGER) || ' months', "
    "'+' || (CAST(strftime('%d', scjd) AS INTEGER) - 1) || ' days'), "
    "date(scjd, 'start of month', '+' || (CAST(jdzq AS INTEGER) + 1) || ' months', '-1 day')) END)")
                             .arg(kMaxPeriodMonths + 1);

// Empty text is bound as a typed null string, so saveMeter writes NULL rather than an empty
// string.
QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
// A zero id is written as a NULL integer; loadMeter turns NULL back into 0 through toLongLong.
QVariant nullIfZero(qint64 v) { return v == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v); }

// Every date this file writes or shows uses this ISO form, which both storedDate and SQLite's
// date() read back.
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

} // namespace

QDate storedDate(const QVariant &value)
{
    // A missing or NULL column gives an invalid date, which nextCalibration treats as no next
    // calibration.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // A driver may return a typed date-time; only its date part counts.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // Needs a four-digit year and two-digit month and day, optionally followed by a space or T and
    // a time with optional seconds and fraction; a one-digit month fails here, unlike parseDate.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return {};
    // Parts that fit the pattern but not the calendar, such as month 13, give an invalid QDate,
    // which callers treat as no date.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDate parseDate(const QString &text)
{
    // Each separator is matched on its own, so mixed separators such as "-" then "/" are accepted,
    // as are one-digit parts and surrounding spaces.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDate nextCalibration(const QVariant &scjd, const QVariant &jdzq)
{
    const QDate last = storedDate(scjd);
    if (!last.isValid() || !jdzq.isValid() || jdzq.isNull())
        return {};
    // A period stored as text is not a number (the list's SQL agrees).
    if (jdzq.typeId() == QMetaType::QString)
        return {};
    bool ok = false;
    const double months = jdzq.toDouble(&ok);
    // The upper bound is kMaxPeriodMonths + 1 exclusive, the same as the SQL's jdzq < 1201; so
    // 12.9 passes and becomes 12 months, and 1200.5 passes as 1200.
    if (!ok || !std::isfinite(months) || months < 0 || months >= kMaxPeriodMonths + 1)
        return {};
    // QDate::addMonths clips the day to the target month's length.
    return last.addMonths(int(months));
}

DueState dueState(const QDate &next, const QDate &today)
{
    if (!next.isValid())
        return DueState::None;
    // Due only strictly after the next date; on the date itself daysTo is 0, which gives Soon.
    if (today > next)
        return DueState::Due;
    // With kSoonDays 30, a next date 30 days ahead is Soon and 31 days ahead is Ok.
    if (today.daysTo(next) <= kSoonDays)
        return DueState::Soon;
    return DueState::Ok;
}

const QStringList &meterTreeNodes()
{
    static const QStringList n = {QStringLiteral("所有计量设备"), QStringLiteral("计量级别"),
                                  QStringLiteral("按部门"), QStringLiteral("对应能源类型"),
                                  QStringLiteral("需检定")};
    return n;
}

const QStringList &meterLevelNodes()
{
    static const QStringList n = {QStringLiteral("一级、对外结算"), QStringLiteral("二级、部门车间"),
                                  QStringLiteral("三级、重点耗能设备")};
    return n;
}

QString dueNodeCaption(int dueCount) { return QStringLiteral("需检定 (%1)").arg(dueCount); }

SqlCondition meterFilter(const MeterNode &node, const QDate &today)
{
    switch (node.kind) {
    case MeterNode::All:
    case MeterNode::Heading:
        // An empty condition lists every meter; for a heading, the caller does nothing with it.
        return {};
    case MeterNode::Due:
        // kNextSql yields ISO text, so comparing it as text with today's ISO text orders it like
        // dates; a NULL next date makes the comparison NULL and the row drops out, matching
        // DueState::None.
        return {kNextSql + QStringLiteral(" < ?"), {today.toString(kIsoDate)}};
    case MeterNode::Level:
        return columnEquals(QStringLiteral("jljb"), node.level);
    case MeterNode::Department:
        return departmentSubtree(QStringLiteral("dwid"), node.dwIndex);
    case MeterNode::Energy:
        return columnEquals(QStringLiteral("nylx"), node.energy);
    }
    // Reached only for a kind value outside the enum.
    return {};
}

QList<GridColumn> meterColumns()
{
    using K = GridColumnKind;
    // xcjd is not a tb_jlsb column: MeterListModel::value computes it. jdzq turns zeroAsEmpty off
    // because 0 months is a valid period.
    return {
        {.key = QStringLiteral("id"), .caption = QStringLiteral("序号"), .width = 48, .kind = K::RowNumber},
        {.key = QStringLiteral("jlsbName"), .caption = QStringLiteral("设备名称"), .width = 120},
        {.key = QStringLiteral("sbbm"), .caption = QStringLiteral("设备编号"), .width = 90},
        {.key = QStringLiteral("jlxh"), .caption = QStringLiteral("规格型号"), .width = 90},
        {.key = QStringLiteral("sccs"), .caption = QStringLiteral("生产厂商"), .width = 140},
        {.key = QStringLiteral("jljb"), .caption = QStringLiteral("计量级别"), .width = 70, .kind = K::Number},
        {.key = QStringLiteral("nylx"), .caption = QStringLiteral("计量能源类型"), .width = 100},
        {.key = QStringLiteral("jldx"), .caption = QStringLiteral("计量对象"), .width = 120},
        {.key = QStringLiteral("azdd"), .caption = QStringLiteral("安装地点"), .width = 150},
        {.key = QStringLiteral("scjd"), .caption = QStringLiteral("上次检定"), .width = 90},
        {.key = QStringLiteral("jdzq"), .caption = QStringLiteral("检定周期（月）"), .width = 100, .kind = K::Number,
         .zeroAsEmpty = false},
        {.key = QStringLiteral("xcjd"), .caption = QStringLiteral("下次检定"), .width = 90},
        {.key = QStringLiteral("jdry"), .caption = QStringLiteral("检定员"), .width = 70},
        {.key = QStringLiteral("lxfs"), .caption = QStringLiteral("联系方式"), .width = 110},
    };
}

// ---------------------------------------------------------------------------

Meter loadMeter(const Database &db, qint64 id)
{
    Meter m;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, jlsbName, sbbm, jlxh, sccs, nylx, jljb, jldx, dwid, jldxid, azdd, "
                                         "scjd, jdzq, jdry, lxfs FROM tb_jlsb WHERE id=?"),
                          {id});
    // A missing row returns the default Meter, whose id 0 is the caller's not-found sign.
    if (!q.next())
        return m;
    m.id = q.value(0).toLongLong();
    m.name = q.value(1).toString();
    m.number = q.value(2).toString();
    m.model = q.value(3).toString();
    m.maker = q.value(4).toString();
    m.energy = q.value(5).toString();
    m.level = q.value(6).toInt();
    m.object = q.value(7).toString();
    m.departmentId = q.value(8).toLongLong();
    m.equipmentId = q.value(9).toLongLong();
    m.place = q.value(10).toString();
    // An scjd text that storedDate cannot read becomes an invalid date, and a later saveMeter
    // writes it back as NULL.
    m.lastCalibration = storedDate(q.value(11));
    // A NULL period becomes an invalid QVariant, so later code only has to test for invalid.
    m.period = q.value(12).isNull() ? QVariant() : q.value(12);
    m.calibrator = q.value(13).toString();
    m.contact = q.value(14).toString();
    return m;
}

void saveMeter(Database &db, Meter &m)
{
    // The binds follow the column order shared by the INSERT and the UPDATE; the UPDATE only
    // appends id for its WHERE. A set period is always bound as a double.
    const QVariantList values{nullIfEmpty(m.name),
                              nullIfEmpty(m.number),
                              nullIfEmpty(m.model),
                              nullIfEmpty(m.maker),
                              nullIfEmpty(m.energy),
                              m.level == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(m.level),
                              nullIfEmpty(m.object),
                              nullIfZero(m.departmentId),
                              nullIfZero(m.equipmentId),
                              nullIfEmpty(m.place),
                              m.lastCalibration.isValid() ? QVariant(m.lastCalibration.toString(kIsoDate))
                                                          : QVariant(QMetaType(QMetaType::QString)),
                              m.period.isValid() && !m.period.isNull() ? QVariant(m.period.toDouble())
                                                                         : QVariant(QMetaType(QMetaType::Double)),
                              nullIfEmpty(m.calibrator),
                              nullIfEmpty(m.contact)};
    if (m.id == 0) {
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_jlsb (jlsbName, sbbm, jlxh, sccs, nylx, jljb, jldx, dwid, "
                                             "jldxid, azdd, scjd, jdzq, jdry, lxfs) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
        // The new id goes back into m, so saving the same Meter again updates the row instead of
        // inserting a second one.
        m.id = q.lastInsertId().toLongLong();
        return;
    }
    QVariantList binds = values;
    binds << m.id;
    db.exec(QStringLiteral("UPDATE tb_jlsb SET jlsbName=?, sbbm=?, jlxh=?, sccs=?, nylx=?, jljb=?, jldx=?, dwid=?, "
                           "jldxid=?, azdd=?, scjd=?, jdzq=?, jdry=?, lxfs=? WHERE id=?"),
            binds);
}

void deleteMeter(Database &db, qint64 id) { db.exec(QStringLiteral("DELETE FROM tb_jlsb WHERE id=?"), {id}); }

int calibrateMeters(Database &db, const QList<qint64> &ids, const QDate &date)
{
    // Without ids, no transaction is opened and nothing is written.
    if (ids.isEmpty())
        return 0;
    // The header's promise that nothing changes on DbError relies on tx not being committed when a
    // run throws.
    ScopedTransaction tx(db);
    // One prepared statement is reused for every id.
    QSqlQuery q = db.prepare(QStringLiteral("UPDATE tb_jlsb SET scjd=? WHERE id=?"));
    int changed = 0;
    for (qint64 id : ids) {
        Database::run(q, {date.toString(kIsoDate), id});
        // An id with no row adds 0, so the result can be lower than ids.size(); a duplicate id
        // that matches counts once for each time it appears.
        changed += q.numRowsAffected();
    }
    tx.commit();
    return changed;
}

QList<qint64> missingMeters(const Database &db, const QList<qint64> &ids)
{
    QList<qint64> missing;
    QSqlQuery q = db.prepare(QStringLiteral("SELECT count(*) FROM tb_jlsb WHERE id=?"));
    for (qint64 id : ids) {
        Database::run(q, {id});
        // count(*) always returns one row, so a missing meter shows up as 0; a duplicate missing
        // id is listed once per occurrence.
        if (!q.next() || q.value(0).toInt() == 0)
            missing << id;
    }
    return missing;
}

int countDueMeters(const Database &db, const QDate &today)
{
    // Reusing the due node's own filter keeps the tree caption's count equal to the length of the
    // due list.
    const SqlCondition f = meterFilter({.kind = MeterNode::Due}, today);
    return db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb") + f.where(), f.binds).toInt();
}

QList<qint64> meterIds(const Database &db, const SqlCondition &filter)
{
    QList<qint64> ids;
    // With an empty condition, all ids are returned.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM tb_jlsb") + filter.where() + QStringLiteral(" ORDER BY id"),
                          filter.binds);
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// ---------------------------------------------------------------------------

MeterListModel::MeterListModel(const Database &db, QObject *parent)
    : LazyTableModel(db,
                     {.table = QStringLiteral("tb_jlsb"),
                      .fields = {QStringLiteral("id"), QStringLiteral("jlsbName"), QStringLiteral("sbbm"),
                                 QStringLiteral("jlxh"), QStringLiteral("sccs"), QStringLiteral("nylx"),
                                 QStringLiteral("jljb"), QStringLiteral("jldx"), QStringLiteral("dwid"),
                                 QStringLiteral("jldxid"), QStringLiteral("azdd"), QStringLiteral("scjd"),
                                 QStringLiteral("jdzq"), QStringLiteral("jdry"), QStringLiteral("lxfs")}},
                     parent)
{
}

void MeterListModel::setFilter(const SqlCondition &filter, const QDate &today)
{
    // today_ is set before the condition changes, so views that repaint on that change already get
    // the new day from DueStateRole.
    today_ = today;
    setCondition(filter);
}

// The list's next calibration comes from the same rule as the due
// condition's SQL (the tests hold the two together).
QDate MeterListModel::nextAt(int row) const
{
    // Uses the raw stored scjd and jdzq values so that a text period stays text and yields no
    // date, as in the SQL.
    return nextCalibration(LazyTableModel::value(row, QStringLiteral("scjd")),
                           LazyTableModel::value(row, QStringLiteral("jdzq")));
}

QVariant MeterListModel::value(int row, const QString &field) const
{
    // Any letter case of xcjd selects the computed column; every other field goes to the lazy
    // table.
    if (field.compare(QLatin1String("xcjd"), Qt::CaseInsensitive) != 0)
        return LazyTableModel::value(row, field);
    // An out-of-range row gives null instead of asking nextAt for a row that does not exist.
    if (row < 0 || row >= rowCount())
        return QVariant();
    const QDate next = nextAt(row);
    return next.isValid() ? QVariant(next.toString(kIsoDate)) : QVariant();
}

DueState MeterListModel::dueAt(int row) const { return dueState(nextAt(row), today_); }

int MeterListModel::columnCount(const QModelIndex &parent) const
{
    // The extra column sits just past the stored fields; child indexes have no columns.
    return parent.isValid() ? 0 : int(fields().size()) + 1;
}

QVariant MeterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // DueStateRole answers the same for every column of a row, so a whole row can be coloured.
    if (role == DueStateRole)
        return static_cast<int>(dueAt(index.row()));
    // Only the display and edit roles of the extra column are computed; its other roles go to the
    // base model.
    if (index.column() == fields().size() && (role == Qt::DisplayRole || role == Qt::EditRole))
        return value(index.row(), QStringLiteral("xcjd"));
    return LazyTableModel::data(index, role);
}

QVariant MeterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The extra column's header is the raw key xcjd; any visible caption comes from meterColumns.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == fields().size())
        return QStringLiteral("xcjd");
    return LazyTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------

QList<QStringList> meterListText(const Database &db, const SqlCondition &filter, const QDate &today)
{
    // A short-lived model with the same filter and day, so the lines match what the page shows.
    MeterListModel m(db);
    m.setFilter(filter, today);
    // Cells are read by column key through value(), so xcjd is computed here the same way as in
    // the list.
    return gridTextLines(meterColumns(), m.rowCount(), [&m](int row, const QString &key) { return m.value(row, key); });
}

} // namespace qorvel::metering
