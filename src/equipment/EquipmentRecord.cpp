/*
 * Edits one tb_sb row held as a QSqlRecord with every column of the table, next to a copy taken
 * when the record was opened so that changes can be seen. openNew or openExisting clears the row
 * and takes that copy. setValue, chooseDepartment and recalculate then change only the held row.
 * save checks the name, number and duplicates, writes the whole row by INSERT or UPDATE inside one
 * transaction together with the caller's extra writes, and takes a fresh copy once it commits.
 * discardNew clears what was attached to the id of a new record that was never saved.
 */
#include "equipment/EquipmentRecord.h"

#include "admin/Departments.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"
#include "equipment/Depreciation.h"
#include "equipment/EquipmentList.h"
#include "text/Pinyin.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>

#include <cmath>
#include <limits>

using qorvel::admin::findDepartment;

namespace qorvel::equipment {

namespace {

// id is never set through setValue, and it is skipped in an UPDATE and when copying.
const QString kId = QStringLiteral("id");

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null equals only null. Otherwise equal string forms also count as the same, so the text "5"
    // and the integer 5 do not count as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

bool isNumericColumn(const QSqlField &f)
{
    // Only integer and floating columns count as numeric; a text value in one of them is read as a
    // number by normalised.
    const int t = f.metaType().id();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt
        || t == QMetaType::ULongLong;
}

// A number as typed or written in a script: C locale, no group separators,
// finite.
bool readNumber(const QString &text, double *out)
{
    // Built once. It rejects group separators, so "1,000" fails while "1000.5" is read.
    static const QLocale strict = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double d = strict.toDouble(text.trimmed(), &ok);
    // Text that reads as infinity or NaN is rejected along with unreadable text.
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

} // namespace

const QStringList &depreciationMethodNames()
{
    static const QStringList names = {QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"),
                                      QStringLiteral("年限总和法"), QStringLiteral("双倍余额递减法")};
    return names;
}

EquipmentRecord::EquipmentRecord(DataModule &dm) : dm_(dm)
{
    // The driver gives the table's columns. All of them start null, so a fresh record is unchanged
    // from its copy.
    row_ = dm_.db().handle().record(QStringLiteral("tb_sb"));
    for (int i = 0; i < row_.count(); ++i)
        row_.setNull(i);
    opened_ = row_;
}

QStringList EquipmentRecord::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < row_.count(); ++i)
        names << row_.fieldName(i);
    return names;
}

bool EquipmentRecord::hasField(const QString &field) const { return row_.indexOf(field) >= 0; }

QVariant EquipmentRecord::value(const QString &field) const
{
    const int i = row_.indexOf(field);
    return i < 0 || row_.isNull(i) ? QVariant() : row_.value(i);
}

QVariant EquipmentRecord::normalised(const QString &field, const QVariant &value) const
{
    const int i = row_.indexOf(field);
    if (!value.isValid() || value.isNull())
        return QVariant();
    // For a numeric column, blank text is stored as null and readable text as a double; for
    // example " 12.5 " becomes 12.5. Unreadable text is kept as given.
    if (isNumericColumn(row_.field(i)) && value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        double d = 0;
        if (readNumber(t, &d))
            return d;
    }
    return value;
}

bool EquipmentRecord::setValue(const QString &field, const QVariant &value)
{
    const int i = row_.indexOf(field);
    // An unknown field and the id are refused; the id comparison ignores case.
    if (i < 0 || field.compare(kId, Qt::CaseInsensitive) == 0)
        return false;
    const QVariant v = normalised(field, value);
    if (v.isNull())
        row_.setNull(i);
    else
        row_.setValue(i, v);
    return true;
}

EquipmentRecord::FieldKind EquipmentRecord::fieldKind(const QString &field) const
{
    static const QStringList dates = {QStringLiteral("gmsj"), QStringLiteral("cssj"), QStringLiteral("resDt1"),
                                      QStringLiteral("resDt2"), QStringLiteral("resDt3")};
    // These five fields are dates by name, whatever type their column has.
    if (dates.contains(field, Qt::CaseInsensitive))
        return FieldKind::Date;
    const int i = row_.indexOf(field);
    if (i < 0 || !isNumericColumn(row_.field(i)))
        return FieldKind::Text;
    // Double columns take decimals; the other numeric columns take whole numbers.
    return row_.field(i).metaType().id() == QMetaType::Double ? FieldKind::Number : FieldKind::Integer;
}

bool EquipmentRecord::parseValue(const QString &field, const QString &text, QVariant *value, QString *error) const
{
    *value = QVariant();
    const QString t = text.trimmed();
    const FieldKind kind = fieldKind(field);
    // Text is kept untrimmed, and only a completely empty text becomes null, so text made of
    // spaces is stored as it is. The other kinds trim first and treat blank text as null.
    if (kind == FieldKind::Text) {
        if (!text.isEmpty())
            *value = text;
        return true;
    }
    if (t.isEmpty())
        return true;
    switch (kind) {
    case FieldKind::Date: {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) {
            *error = QStringLiteral("%1 应为日期 YYYY-MM-DD: %2").arg(field, text);
            return false;
        }
        *value = d.toString(Qt::ISODate);
        return true;
    }
    case FieldKind::Integer: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        // zj_ff indexes depreciationMethodNames, which has four entries, and sblbM holds four mark
        // bits, which gives its 0–15 range. For example sblbM "16" fails with the range in the
        // message.
        if (field.compare(QStringLiteral("zj_ff"), Qt::CaseInsensitive) == 0)
            low = 0, high = 3;
        else if (field.compare(QStringLiteral("sblbM"), Qt::CaseInsensitive) == 0)
            low = 0, high = 15;
        if (!ok || n < low || n > high) {
            *error = QStringLiteral("%1 应为 %2 至 %3 的整数: %4").arg(field).arg(low).arg(high).arg(text);
            return false;
        }
        *value = n;
        return true;
    }
    case FieldKind::Number: {
        double d = 0;
        if (!readNumber(t, &d)) {
            *error = QStringLiteral("%1 不是数字: %2").arg(field, text);
            return false;
        }
        *value = d;
        return true;
    }
    case FieldKind::Text:
        break;
    }
    return true;
}

bool EquipmentRecord::isDepreciationInput(const QString &field)
{
    static const QStringList inputs = {QStringLiteral("gmsj"), QStringLiteral("zcyz"), QStringLiteral("zj_ff"),
                                       QStringLiteral("zj_jcl"), QStringLiteral("zj_nx")};
    return inputs.contains(field, Qt::CaseInsensitive);
}

bool EquipmentRecord::isModified() const
{
    for (int i = 0; i < row_.count(); ++i)
        if (!sameValue(row_.isNull(i) ? QVariant() : row_.value(i), opened_.isNull(i) ? QVariant() : opened_.value(i)))
            return true;
    return false;
}

int EquipmentRecord::marks() const
{
    const QVariant v = value(QStringLiteral("sblbM"));
    // A null sblbM means no marks.
    return v.isNull() ? 0 : v.toInt();
}

void EquipmentRecord::openNew(qint64 id, qint64 departmentId)
{
    for (int i = 0; i < row_.count(); ++i)
        row_.setNull(i);
    // The copy is taken before id and sbsl are set, so a new record counts as modified straight
    // away.
    opened_ = row_;
    row_.setValue(kId, id);
    row_.setValue(QStringLiteral("sbsl"), 1);
    if (departmentId != 0) {
        if (const auto d = findDepartment(dm_.db(), departmentId)) {
            row_.setValue(QStringLiteral("sydwId"), d->id);
            row_.setValue(QStringLiteral("sydwIndex"), d->index);
            row_.setValue(QStringLiteral("sydwName"),
                          d->pid != 0 ? data::DepartmentPath(dm_.db(), d->pid) + d->name : d->name);
        }
    }
    mode_ = Mode::New;
    id_ = id;
    open_ = true;
}

bool EquipmentRecord::openExisting(qint64 id)
{
    for (int i = 0; i < row_.count(); ++i)
        row_.setNull(i);
    mode_ = Mode::Existing;
    id_ = id;
    open_ = false;
    // open_ stays false when the query finds no row; save then refuses with NoNameOrNumber.
    QSqlQuery q = dm_.db().exec(QStringLiteral("SELECT * FROM tb_sb WHERE id=?"), {id});
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // Columns are matched by name. Stored nulls and columns unknown to the row stay null.
            const int j = row_.indexOf(r.fieldName(i));
            if (j >= 0 && !r.isNull(i))
                row_.setValue(j, r.value(i));
        }
        open_ = true;
    }
    opened_ = row_;
    return open_;
}

void EquipmentRecord::chooseDepartment(qint64 id, const QString &pathCode, const QString &nodeText)
{
    // Unlike openNew, sydwName here is only the node's own text, not the full path.
    setValue(QStringLiteral("sydwName"), nodeText);
    setValue(QStringLiteral("sydwId"), id);
    setValue(QStringLiteral("sydwIndex"), pathCode);
}

// RecalculateDepreciation writes its results into the held row, so isModified notices them.
bool EquipmentRecord::recalculate(QDate today) { return RecalculateDepreciation(row_, today); }

QString EquipmentRecord::message(SaveResult result)
{
    switch (result) {
    case SaveResult::NoNameOrNumber:
        return QStringLiteral("请输入设备名称或编码");
    case SaveResult::DuplicateNumber:
        return QStringLiteral("设备编号已经存在");
    case SaveResult::Saved:
        break;
    }
    return QString();
}

EquipmentRecord::SaveResult EquipmentRecord::check() const
{
    const QString number = text(QStringLiteral("sbbh"));
    // A record needs a name or a number, but not both.
    if (text(QStringLiteral("sbName")).isEmpty() && number.isEmpty())
        return SaveResult::NoNameOrNumber;
    // An empty number is compared like any other: it meets rows whose number
    // is the empty text, not those without one (null).
    const QVariant other =
        dm_.db().scalar(QStringLiteral("SELECT id FROM tb_sb WHERE id<>? AND sbbh=? LIMIT 1"), {id_, number});
    if (other.isValid())
        return SaveResult::DuplicateNumber;
    return SaveResult::Saved;
}

EquipmentRecord::SaveResult EquipmentRecord::save(const std::function<void(const Database &)> &alsoWrite)
{
    if (!open_)
        return SaveResult::NoNameOrNumber;
    const SaveResult checked = check();
    if (checked != SaveResult::Saved)
        return checked;

    // If writing throws, the row is restored to this copy, which removes the sbpy set below.
    const QSqlRecord before = row_;
    // sbpy is set before the isModified test, so a name change alone is enough to make the row be
    // written.
    row_.setValue(QStringLiteral("sbpy"), PinyinInitials(text(QStringLiteral("sbName"))));
    const bool insert = mode_ == Mode::New;
    try {
        const Database &db = dm_.db();
        ScopedTransaction tx(db);
        if (insert || isModified()) {
            QStringList names;
            QVariantList binds;
            for (int i = 0; i < row_.count(); ++i) {
                // An UPDATE leaves the id alone, and its value is bound last for the WHERE clause.
                if (!insert && row_.fieldName(i).compare(kId, Qt::CaseInsensitive) == 0)
                    continue;
                names << row_.fieldName(i);
                // A null is bound as a null of the column's type, not as an untyped QVariant.
                binds << (row_.isNull(i) ? QVariant(row_.field(i).metaType()) : row_.value(i));
            }
            if (insert) {
                db.exec(QStringLiteral("INSERT INTO tb_sb (%1) VALUES (%2)")
                            .arg(names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                        binds);
            } else {
                binds << id_;
                // Joining with "=?," and adding a final "=?" turns sbName,ggxh into
                // "sbName=?,ggxh=?".
                db.exec(QStringLiteral("UPDATE tb_sb SET %1=? WHERE id=?").arg(names.join(QStringLiteral("=?,"))),
                        binds);
            }
        }
        // alsoWrite runs inside the same transaction, so its failure also undoes the row write.
        if (alsoWrite)
            alsoWrite(db);
        tx.commit();
    } catch (...) {
        row_ = before;
        throw;
    }
    // Only after the commit does the record become an existing one with a fresh copy.
    opened_ = row_;
    mode_ = Mode::Existing;
    lastSavedId_ = id_;
    // Suggestions are added outside the transaction, once the save has succeeded.
    dm_.suggestions().add(Suggestion::EquipmentNames, text(QStringLiteral("sbName")));
    dm_.suggestions().add(Suggestion::EquipmentModels, text(QStringLiteral("ggxh")));
    dm_.suggestions().add(Suggestion::Manufacturers, text(QStringLiteral("sccs")));
    return SaveResult::Saved;
}

void EquipmentRecord::startCopy(qint64 newId)
{
    const QSqlRecord kept = row_;
    // openNew leaves the copy empty, so the copied record counts as modified and is inserted on
    // save.
    openNew(newId, 0);
    for (int i = 0; i < kept.count(); ++i) {
        if (kept.fieldName(i).compare(kId, Qt::CaseInsensitive) == 0)
            continue;
        if (kept.isNull(i))
            row_.setNull(i);
        else
            row_.setValue(i, kept.value(i));
    }
    // The kept number would match the row just saved, so check would report it as a duplicate.
    row_.setNull(QStringLiteral("sbbh"));
}

void EquipmentRecord::discardNew()
{
    // There is nothing to remove when the record is not new or has no id.
    if (mode_ != Mode::New || id_ == 0)
        return;
    Database &db = dm_.db();
    // Once a tb_sb row exists under the id, its attachments belong to that row and are kept.
    if (equipmentExists(db, id_))
        return;
    ScopedTransaction tx(db);
    deleteEquipmentAttachments(db, id_);
    tx.commit();
}

} // namespace qorvel::equipment
