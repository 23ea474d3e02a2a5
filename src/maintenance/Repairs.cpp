#include "maintenance/Repairs.h"

#include "data/Database.h"
#include "data/SqlCondition.h"
#include "data/SuggestionLists.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace qorvel::maintenance {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d.toString(kDateFormat)) : QVariant(QMetaType(QMetaType::QString));
}
QDate readDate(const QVariant &v)
{
    // Stored dates are ISO text; a date-time keeps its date part.
    return QDate::fromString(v.toString().left(10), kDateFormat);
}

const QString kSelect =
    QStringLiteral("SELECT w.id, w.sbid, w.sqr, w.pzr, w.sxsj, w.xfsj, w.wxjb, w.wxry, w.wtyy, w.wxend, w.wxfy ");

RepairRecord readRecord(const QSqlQuery &q)
{
    RepairRecord r;
    r.id = q.value(0).toLongLong();
    r.sbid = q.value(1).toLongLong();
    r.sqr = q.value(2).toString();
    r.pzr = q.value(3).toString();
    r.sxsj = readDate(q.value(4));
    r.xfsj = readDate(q.value(5));
    r.wxjb = q.value(6).toString();
    r.wxry = q.value(7).toString();
    r.wtyy = q.value(8).toString();
    r.wxend = q.value(9).toInt() != 0;
    if (!q.value(10).isNull())
        r.wxfy = q.value(10).toDouble();
    return r;
}

QVariantList values(const RepairRecord &r)
{
    return {r.sbid,
            textOrNull(r.sqr),
            textOrNull(r.pzr),
            dateOrNull(r.sxsj),
            dateOrNull(r.xfsj),
            textOrNull(r.wxjb),
            textOrNull(r.wxry),
            textOrNull(r.wtyy),
            r.wxend ? 1 : 0,
            r.wxfy ? QVariant(*r.wxfy) : QVariant(QMetaType(QMetaType::Double))};
}

// The text fields by column name (lower case) and their members.
struct TextField {
    const char *name;
    QString RepairRecord::*member;
};
const TextField kTextFields[] = {{"sqr", &RepairRecord::sqr},
                                 {"pzr", &RepairRecord::pzr},
                                 {"wxjb", &RepairRecord::wxjb},
                                 {"wxry", &RepairRecord::wxry},
                                 {"wtyy", &RepairRecord::wtyy}};

} // namespace

QString stateText(bool finished) { return finished ? QStringLiteral("维修完成") : QStringLiteral("维修中"); }

QVariant RepairRecord::field(const QString &name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("id"))
        return id;
    if (n == QLatin1String("sbid"))
        return sbid;
    for (const TextField &f : kTextFields)
        if (n == QLatin1String(f.name))
            return this->*f.member;
    if (n == QLatin1String("sxsj"))
        return sxsj.isValid() ? sxsj.toString(kDateFormat) : QString();
    if (n == QLatin1String("xfsj"))
        return xfsj.isValid() ? xfsj.toString(kDateFormat) : QString();
    if (n == QLatin1String("wxend"))
        return stateText(wxend);
    if (n == QLatin1String("wxfy"))
        return wxfy ? QVariant(*wxfy) : QVariant();
    return QVariant();
}

bool RepairRecord::setField(const QString &name, const QString &text)
{
    const QString n = name.toLower();
    for (const TextField &f : kTextFields)
        if (n == QLatin1String(f.name)) {
            this->*f.member = text;
            return true;
        }
    if (n == QLatin1String("sxsj") || n == QLatin1String("xfsj")) {
        QDate d;
        if (!text.trimmed().isEmpty()) {
            d = QDate::fromString(text.trimmed(), kDateFormat);
            if (!d.isValid())
                return false;
        }
        (n == QLatin1String("sxsj") ? sxsj : xfsj) = d;
        return true;
    }
    if (n == QLatin1String("wxend")) {
        const QString t = text.trimmed();
        if (t == QLatin1String("1") || t == stateText(true))
            wxend = true;
        else if (t == QLatin1String("0") || t.isEmpty() || t == stateText(false))
            wxend = false;
        else
            return false;
        return true;
    }
    if (n == QLatin1String("wxfy")) {
        if (text.trimmed().isEmpty()) {
            wxfy.reset();
            return true;
        }
        bool ok = false;
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            return false;
        wxfy = d;
        return true;
    }
    return false;
}

std::optional<EquipmentInfo> loadEquipmentInfo(const Database &db, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, sbName, sydwName, sbbh FROM tb_sb WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return EquipmentInfo{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

void deleteRecord(const Database &db, qint64 id)
{
    ScopedTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tb_wx WHERE id = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM tb_WxPj WHERE wxid = ?"), {id});
    tx.commit();
}

std::optional<RepairRecord> loadRecord(const Database &db, qint64 id)
{
    QSqlQuery q = db.exec(kSelect + QStringLiteral("FROM tb_wx AS w WHERE w.id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readRecord(q);
}

// ---------------------------------------------------------------------------

void RecordSet::load(const Database &db, qint64 equipmentId)
{
    rows_.clear();
    QSqlQuery q = db.exec(kSelect + QStringLiteral("FROM tb_wx AS w WHERE w.sbid = ? ORDER BY w.id"), {equipmentId});
    while (q.next())
        rows_ << Row{readRecord(q), State::Stored};
}

void RecordSet::clear() { rows_.clear(); }

void RecordSet::setStored(const QList<RepairRecord> &records)
{
    rows_.clear();
    for (const RepairRecord &r : records)
        rows_ << Row{r, State::Stored};
}

QList<RepairRecord> RecordSet::records() const
{
    QList<RepairRecord> list;
    for (const Row &r : rows_)
        list << r.record;
    return list;
}

bool RecordSet::hasPendingChanges() const
{
    for (const Row &r : rows_)
        if (r.state != State::Stored)
            return true;
    return false;
}

int RecordSet::append(const RepairRecord &record)
{
    Row r{record, State::New};
    r.record.id = 0;
    rows_ << r;
    return int(rows_.size()) - 1;
}

void RecordSet::update(int row, const RepairRecord &record)
{
    Row &r = rows_[row];
    RepairRecord changed = record;
    changed.id = r.record.id;
    if (changed == r.record)
        return;
    r.record = changed;
    if (r.state == State::Stored)
        r.state = State::Edited;
}

void RecordSet::remove(const Database &db, int row)
{
    const Row &r = rows_.at(row);
    if (r.state != State::New)
        deleteRecord(db, r.record.id);
    rows_.removeAt(row);
}

void RecordSet::save(const Database &db)
{
    if (!hasPendingChanges())
        return;
    // Inside the caller's transaction this is a savepoint of it; alone, a
    // transaction of its own. Either way a failure leaves nothing half written.
    ScopedTransaction tx(db);
    QList<Row> written = rows_;
    for (Row &r : written) {
        if (r.state == State::New) {
            QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_wx (sbid, sqr, pzr, sxsj, xfsj, wxjb, wxry, wtyy, "
                                                 "wxend, wxfy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  values(r.record));
            r.record.id = q.lastInsertId().toLongLong();
        } else if (r.state == State::Edited) {
            QVariantList binds = values(r.record);
            binds << r.record.id;
            db.exec(QStringLiteral("UPDATE tb_wx SET sbid=?, sqr=?, pzr=?, sxsj=?, xfsj=?, wxjb=?, wxry=?, wtyy=?, "
                                   "wxend=?, wxfy=? WHERE id=?"),
                    binds);
        }
        r.state = State::Stored;
    }
    tx.commit();
    rows_ = written;
}

// ---------------------------------------------------------------------------

const QStringList &RepairListModel::listFields()
{
    static const QStringList f{"id",   "sbid", "sqr",  "pzr",  "sxsj",   "xfsj",  "wxjb",
                               "wxry", "wtyy", "wxend", "wxfy", "sbName", "sbbh", "sydwName"};
    return f;
}

void RepairListModel::setRows(const QList<Row> &rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void RepairListModel::setRecords(const RecordSet &set)
{
    QList<Row> rows;
    for (int i = 0; i < set.size(); ++i)
        rows << Row{set.at(i), EquipmentInfo{}};
    setRows(rows);
}

int RepairListModel::rowOfId(qint64 id) const
{
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_.at(r).record.id == id)
            return r;
    return -1;
}

QVariant RepairListModel::fieldValue(int row, const QString &f) const
{
    const Row &r = rows_.at(row);
    if (f == QLatin1String("sbName"))
        return r.equipment.sbName;
    if (f == QLatin1String("sbbh"))
        return r.equipment.sbbh;
    if (f == QLatin1String("sydwName"))
        return r.equipment.sydwName;
    return r.record.field(f);
}

QList<GridColumn> equipmentTabColumns()
{
    using K = GridColumnKind;
    return {
        {.key = QStringLiteral("row"), .caption = QStringLiteral("序号"), .width = 44, .kind = K::RowNumber},
        {.key = QStringLiteral("sxsj"), .caption = QStringLiteral("送修时间"), .width = 85},
        {.key = QStringLiteral("xfsj"), .caption = QStringLiteral("修复时间"), .width = 85},
        {.key = QStringLiteral("sqr"), .caption = QStringLiteral("申请人"), .width = 70},
        {.key = QStringLiteral("pzr"), .caption = QStringLiteral("批准人"), .width = 70},
        {.key = QStringLiteral("wxjb"), .caption = QStringLiteral("维修级别"), .width = 70},
        {.key = QStringLiteral("wxend"), .caption = QStringLiteral("状态"), .width = 70},
        {.key = QStringLiteral("wxry"), .caption = QStringLiteral("维修人员"), .width = 110},
        {.key = QStringLiteral("wtyy"), .caption = QStringLiteral("问题原因"), .width = 200},
    };
}

QList<GridColumn> windowColumns()
{
    using K = GridColumnKind;
    QList<GridColumn> c = equipmentTabColumns();
    c.insert(1, {.key = QStringLiteral("sbName"), .caption = QStringLiteral("设备名称"), .width = 110});
    c.insert(2, {.key = QStringLiteral("sbbh"), .caption = QStringLiteral("设备编号"), .width = 80});
    c.insert(3, {.key = QStringLiteral("sydwName"), .caption = QStringLiteral("使用部门"), .width = 100});
    c << GridColumn{.key = QStringLiteral("wxfy"), .caption = QStringLiteral("修复费用"), .width = 80,
                    .kind = K::Number, .format = QStringLiteral("0.00"), .sum = true};
    return c;
}

static SqlCondition recordCondition(const RecordFilter &f)
{
    SqlCondition c;
    if (f.equipmentId != 0)
        c = c && columnEquals(QStringLiteral("w.sbid"), f.equipmentId);
    if (f.finished)
        c = c && SqlCondition{*f.finished ? QStringLiteral("ifnull(w.wxend, 0) <> 0") : QStringLiteral("ifnull(w.wxend, 0) = 0"), {}};
    // Dates are ISO text; comparing the date part keeps both ends inclusive.
    if (f.from.isValid())
        c = c && SqlCondition{QStringLiteral("substr(w.sxsj, 1, 10) >= ?"), {f.from.toString(kDateFormat)}};
    if (f.to.isValid())
        c = c && SqlCondition{QStringLiteral("substr(w.sxsj, 1, 10) <= ?"), {f.to.toString(kDateFormat)}};
    return c;
}

QList<RepairListModel::Row> findRecords(const Database &db, const RecordFilter &f)
{
    const SqlCondition c = recordCondition(f);
    const QString sql = kSelect + QStringLiteral(", s.sbName, s.sydwName, s.sbbh FROM tb_wx AS w "
                                                 "LEFT JOIN tb_sb AS s ON s.id = w.sbid")
                        + c.where() + QStringLiteral(" ORDER BY w.sxsj, w.id");
    const QVariantList binds = c.binds;
    QList<RepairListModel::Row> rows;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        RepairListModel::Row r;
        r.record = readRecord(q);
        r.equipment = EquipmentInfo{r.record.sbid, q.value(11).toString(), q.value(12).toString(),
                                    q.value(13).toString()};
        rows << r;
    }
    return rows;
}

// ---------------------------------------------------------------------------

RepairEditor::RepairEditor(const Database &db, SuggestionLists *suggestions, RecordSet &set, Mode mode, int row)
    : db_(db), suggestions_(suggestions), set_(set), mode_(mode), row_(row)
{
    reset();
}

bool RepairEditor::setEquipment(qint64 id)
{
    const std::optional<EquipmentInfo> info = id != 0 ? loadEquipmentInfo(db_, id) : std::nullopt;
    equipment_ = info ? *info : EquipmentInfo{};
    return info.has_value();
}

void RepairEditor::reset()
{
    if (mode_ == Mode::Edit && row_ >= 0 && row_ < set_.size())
        record_ = set_.at(row_);
    else
        record_ = RepairRecord();
}

RepairEditor::SaveResult RepairEditor::save(bool continueAdding)
{
    if (equipment_.id == 0)
        return SaveResult::NoEquipment;
    if (suggestions_) {
        suggestions_->add(Suggestion::Applicants, record_.sqr);
        suggestions_->add(Suggestion::Approvers, record_.pzr);
    }
    record_.sbid = equipment_.id;
    if (mode_ == Mode::Add) {
        lastRow_ = set_.append(record_);
    } else {
        set_.update(row_, record_);
        lastRow_ = row_;
    }
    ++saveCount_;
    if (continueAdding) {
        reset();
        return SaveResult::SavedContinue;
    }
    return SaveResult::Saved;
}

} // namespace qorvel::maintenance
