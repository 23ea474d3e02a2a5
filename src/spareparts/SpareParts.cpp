/*
 * Reads and writes tb_pj rows as SparePart values and keeps their equipment links in tb_sbpj, with
 * every value bound to the SQL. Each part query starts from kSelect, and readPart maps its sixteen
 * columns by position. savePart chooses insert or update by whether a row with the id exists.
 * kTextFields and kNumberFields let field and setField reach members by lower-case column name,
 * and PartListModel serves that lookup to the grid. partCondition turns a PartFilter into one
 * SqlCondition, which findParts appends to kSelect.
 */
#include "spareparts/SpareParts.h"

#include "admin/Dictionaries.h"
#include "data/DataRoutines.h"
#include "data/Database.h"
#include "data/SqlCondition.h"
#include "text/Pinyin.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace qorvel::spareparts {

namespace {

// The column order here fixes the indices readPart uses, so a column added or moved must be
// matched there; the trailing space lets a WHERE or JOIN follow directly.
const QString kSelect = QStringLiteral(
    "SELECT p.id, p.pjName, p.pjBm, p.pjxh, p.pjtype, p.pjdw, p.pjdj, p.pjkcsl, p.pjJhkcl, p.sccs, p.pjWz, "
    "p.pjRes1, p.pjRes2, p.pjRes3, p.pjNote, p.pjpy FROM tb_pj AS p ");

SparePart readPart(const QSqlQuery &q)
{
    SparePart p;
    p.id = q.value(0).toLongLong();
    p.pjName = q.value(1).toString();
    p.pjBm = q.value(2).toString();
    p.pjxh = q.value(3).toString();
    p.pjtype = q.value(4).toString();
    p.pjdw = q.value(5).toString();
    // Null numbers read as 0, as the ifnull terms in partCondition also assume.
    p.pjdj = data::NullToZero(q.value(6));
    p.pjkcsl = data::NullToZero(q.value(7));
    p.pjJhkcl = data::NullToZero(q.value(8));
    p.sccs = q.value(9).toString();
    p.pjWz = q.value(10).toString();
    p.pjRes1 = q.value(11).toString();
    p.pjRes2 = q.value(12).toString();
    p.pjRes3 = q.value(13).toString();
    p.pjNote = q.value(14).toString();
    p.pjpy = q.value(15).toString();
    return p;
}

// The text fields by column name (lower case) and their members.
struct TextField {
    const char *name;
    QString SparePart::*member;
};
// Names are lower case because field and setField lower the name before comparing; id and pjpy are
// absent, so setField refuses them, while field reads them through its own checks.
const TextField kTextFields[] = {
    {"pjname", &SparePart::pjName}, {"pjbm", &SparePart::pjBm},     {"pjxh", &SparePart::pjxh},
    {"pjtype", &SparePart::pjtype}, {"pjdw", &SparePart::pjdw},     {"sccs", &SparePart::sccs},
    {"pjwz", &SparePart::pjWz},     {"pjres1", &SparePart::pjRes1}, {"pjres2", &SparePart::pjRes2},
    {"pjres3", &SparePart::pjRes3}, {"pjnote", &SparePart::pjNote},
};
struct NumberField {
    const char *name;
    double SparePart::*member;
};
const NumberField kNumberFields[] = {
    {"pjdj", &SparePart::pjdj}, {"pjkcsl", &SparePart::pjkcsl}, {"pjjhkcl", &SparePart::pjJhkcl}};

} // namespace

QVariant SparePart::field(const QString &name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("id"))
        return id;
    if (n == QLatin1String("pjpy"))
        return pjpy;
    for (const TextField &f : kTextFields)
        if (n == QLatin1String(f.name))
            return this->*f.member;
    for (const NumberField &f : kNumberFields)
        if (n == QLatin1String(f.name))
            return this->*f.member;
    return QVariant();
}

bool SparePart::setField(const QString &name, const QString &text)
{
    const QString n = name.toLower();
    for (const TextField &f : kTextFields)
        if (n == QLatin1String(f.name)) {
            this->*f.member = text;
            return true;
        }
    for (const NumberField &f : kNumberFields)
        if (n == QLatin1String(f.name)) {
            // Example: " 12.5 " stores 12.5 and "  " stores 0; "abc" returns false and leaves the
            // member unchanged, as does text that parses to a non-finite value.
            if (text.trimmed().isEmpty()) {
                this->*f.member = 0; // an empty number counts as 0
                return true;
            }
            bool ok = false;
            const double d = QLocale::c().toDouble(text.trimmed(), &ok);
            if (!ok || !std::isfinite(d))
                return false;
            this->*f.member = d;
            return true;
        }
    return false;
}

const QStringList &editableFields()
{
    // The dialog's order; it leaves out id, pjRes3 and pjpy, which listFields includes.
    static const QStringList f{"pjName", "pjBm",   "pjxh", "pjtype", "pjdw",   "pjdj",  "pjkcsl",
                               "pjJhkcl", "sccs",  "pjWz", "pjRes1", "pjRes2", "pjNote"};
    return f;
}

bool isNumberField(const QString &name)
{
    const QString n = name.toLower();
    for (const NumberField &f : kNumberFields)
        if (n == QLatin1String(f.name))
            return true;
    return false;
}

std::optional<SparePart> loadPart(const Database &db, qint64 id)
{
    QSqlQuery q = db.exec(kSelect + QStringLiteral("WHERE p.id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readPart(q);
}

void savePart(const Database &db, SparePart &p)
{
    // pjpy is recomputed from the name on each save, so the caller's part gets the new initials
    // whatever it held before.
    p.pjpy = PinyinInitials(p.pjName);
    // The order of these values must match both the UPDATE's SET list and the INSERT's columns
    // after id; pjRes3 is not among them, so an update leaves it as stored.
    const QVariantList values{p.pjName, p.pjpy,  p.pjBm,   p.pjxh,   p.pjtype, p.pjdw,   p.pjJhkcl, p.pjkcsl,
                              p.pjdj,   p.sccs,  p.pjWz,   p.pjRes1, p.pjRes2, p.pjNote};
    // A non-zero id with no row yet is inserted with that id: PartEditor assigns the id at open,
    // e.g. 42 when the largest is 41, links equipment to 42, and the first save then inserts row
    // 42.
    qint64 id = p.id != 0 ? p.id : data::NextSparePartId(db);
    const bool exists = db.scalar(QStringLiteral("SELECT count(*) FROM tb_pj WHERE id = ?"), {id}).toInt() > 0;
    if (exists) {
        QVariantList binds = values;
        binds << id;
        db.exec(QStringLiteral("UPDATE tb_pj SET pjName=?, pjpy=?, pjBm=?, pjxh=?, pjtype=?, pjdw=?, pjJhkcl=?, "
                               "pjkcsl=?, pjdj=?, sccs=?, pjWz=?, pjRes1=?, pjRes2=?, pjNote=? WHERE id=?"),
                binds);
    } else {
        QVariantList binds{id};
        binds << values;
        db.exec(QStringLiteral("INSERT INTO tb_pj (id, pjName, pjpy, pjBm, pjxh, pjtype, pjdw, pjJhkcl, pjkcsl, pjdj, "
                               "sccs, pjWz, pjRes1, pjRes2, pjNote) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                binds);
    }
    // Written back last, so a call that threw leaves part.id as it came in.
    p.id = id;
}

void deletePart(const Database &db, qint64 id)
{
    // The commit runs only after both deletes succeed; links are removed first, so no link row is
    // left naming a removed part.
    ScopedTransaction tx(db);
    removePartLinks(db, id);
    db.exec(QStringLiteral("DELETE FROM tb_pj WHERE id = ?"), {id});
    tx.commit();
}

void linkEquipment(const Database &db, qint64 partId, qint64 equipmentId)
{
    // No duplicate check: a second call for the same pair writes a second row, which
    // linkedEquipment and partsOfEquipment then list twice.
    db.exec(QStringLiteral("INSERT INTO tb_sbpj (pjid, sbid) VALUES (?, ?)"), {partId, equipmentId});
}

bool addPartToEquipment(const Database &db, qint64 equipmentId, qint64 partId)
{
    // Checks the pair first, so this path never adds a second row for a pair; when a row exists it
    // returns false without writing.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM tb_sbpj WHERE sbid = ? AND pjid = ?"), {equipmentId, partId})
            .toInt() > 0)
        return false;
    linkEquipment(db, partId, equipmentId);
    return true;
}

void unlinkEquipment(const Database &db, qint64 partId, qint64 equipmentId)
{
    db.exec(QStringLiteral("DELETE FROM tb_sbpj WHERE sbid = ? AND pjid = ?"), {equipmentId, partId});
}

void removePartLinks(const Database &db, qint64 partId)
{
    db.exec(QStringLiteral("DELETE FROM tb_sbpj WHERE pjid = ?"), {partId});
}

void removeEquipmentLinks(const Database &db, qint64 equipmentId)
{
    db.exec(QStringLiteral("DELETE FROM tb_sbpj WHERE sbid = ?"), {equipmentId});
}

QList<LinkedEquipment> linkedEquipment(const Database &db, qint64 partId)
{
    QList<LinkedEquipment> list;
    // Lists links in the order of their rowid; a link whose equipment row is missing is dropped by
    // the inner join.
    QSqlQuery q = db.exec(QStringLiteral("SELECT s.id, s.sbName, s.sbbh, s.sydwName FROM tb_sbpj AS l "
                                         "JOIN tb_sb AS s ON s.id = l.sbid WHERE l.pjid = ? ORDER BY l.rowid"),
                          {partId});
    while (q.next())
        list << LinkedEquipment{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};
    return list;
}

QList<SparePart> partsOfEquipment(const Database &db, qint64 equipmentId)
{
    QList<SparePart> list;
    // One entry per link row, so a part linked twice to this equipment appears twice.
    QSqlQuery q = db.exec(kSelect + QStringLiteral("JOIN tb_sbpj AS l ON l.pjid = p.id WHERE l.sbid = ? "
                                                   "ORDER BY l.rowid"),
                          {equipmentId});
    while (q.next())
        list << readPart(q);
    return list;
}

SqlCondition partCondition(const PartFilter &f)
{
    SqlCondition c;
    if (!f.text.isEmpty()) {
        // The text is matched as typed: its own % and _ are no wildcards.
        const QString pattern = QLatin1Char('%') + escapeLike(f.text) + QLatin1Char('%');
        QStringList fields{QStringLiteral("pjName"), QStringLiteral("pjBm"), QStringLiteral("pjxh")};
        if (f.matchPinyin)
            fields << QStringLiteral("pjpy");
        SqlCondition text;
        for (const QString &field : fields)
            text = text.isEmpty() ? SqlCondition{field + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern}}
                                  : (text || SqlCondition{field + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern}});
        c = c && text;
    }
    if (f.equipmentId != 0)
        c = c && SqlCondition{QStringLiteral("id IN (SELECT pjid FROM tb_sbpj WHERE sbid = ?)"), {f.equipmentId}};
    if (f.belowPlan)
        c = c && SqlCondition{QStringLiteral("ifnull(pjkcsl, 0) < ifnull(pjJhkcl, 0)"), {}};
    return c;
}

QList<SparePart> findParts(const Database &db, const PartFilter &f)
{
    const SqlCondition c = partCondition(f);
    QList<SparePart> list;
    // The conditions name columns without the p. alias, which resolves because kSelect reads one
    // table.
    QSqlQuery q = db.exec(kSelect + c.where() + QStringLiteral(" ORDER BY p.id"), c.binds);
    while (q.next())
        list << readPart(q);
    return list;
}

// ---------------------------------------------------------------------------

const QStringList &PartListModel::listFields()
{
    // Column n of the model is field n here; fieldValue passes these names to SparePart::field, so
    // each must be a name it recognises.
    static const QStringList f{"id",     "pjName", "pjBm",   "pjxh",   "pjtype", "pjdw",   "pjdj",   "pjkcsl",
                               "pjJhkcl", "sccs",  "pjWz",   "pjRes1", "pjRes2", "pjRes3", "pjNote", "pjpy"};
    return f;
}

void PartListModel::setParts(const QList<SparePart> &parts)
{
    beginResetModel();
    parts_ = parts;
    endResetModel();
}

int PartListModel::rowOfId(qint64 id) const
{
    // A linear scan that returns the first matching row, or -1 when absent; a part listed twice
    // yields its first row.
    for (int r = 0; r < parts_.size(); ++r)
        if (parts_.at(r).id == id)
            return r;
    return -1;
}

UserFieldCaptions userFieldCaptions(const Database &db)
{
    const QStringList labels = admin::loadCustomLabels(db);
    // Indices 9 and 10 are the 10th and 11th labels; QStringList::value returns the default when
    // the list is shorter.
    return {labels.value(9, QStringLiteral("自定义1")), labels.value(10, QStringLiteral("自定义2"))};
}

QList<GridColumn> partWindowColumns(const UserFieldCaptions &captions)
{
    using K = GridColumnKind;
    // Starts with a row-number column and leaves out id, pjRes3 and pjpy; only the two user-field
    // captions vary with the database.
    return {
        {.key = QStringLiteral("row"), .caption = QStringLiteral("序号"), .width = 44, .kind = K::RowNumber},
        {.key = QStringLiteral("pjName"), .caption = QStringLiteral("配件名称"), .width = 130},
        {.key = QStringLiteral("pjBm"), .caption = QStringLiteral("配件编号"), .width = 90},
        {.key = QStringLiteral("pjxh"), .caption = QStringLiteral("规格型号"), .width = 110},
        {.key = QStringLiteral("pjtype"), .caption = QStringLiteral("配件类型"), .width = 80},
        {.key = QStringLiteral("pjdw"), .caption = QStringLiteral("计量单位"), .width = 60},
        {.key = QStringLiteral("pjdj"), .caption = QStringLiteral("单价"), .width = 70, .kind = K::Number,
         .format = QStringLiteral("0.00")},
        {.key = QStringLiteral("pjkcsl"), .caption = QStringLiteral("实际库存"), .width = 70, .kind = K::Number,
         .zeroAsEmpty = false},
        {.key = QStringLiteral("pjJhkcl"), .caption = QStringLiteral("计划库存"), .width = 70, .kind = K::Number,
         .zeroAsEmpty = false},
        {.key = QStringLiteral("sccs"), .caption = QStringLiteral("生产厂商"), .width = 150},
        {.key = QStringLiteral("pjWz"), .caption = QStringLiteral("存放位置"), .width = 90},
        {.key = QStringLiteral("pjRes1"), .caption = captions.res1, .width = 80},
        {.key = QStringLiteral("pjRes2"), .caption = captions.res2, .width = 80},
        {.key = QStringLiteral("pjNote"), .caption = QStringLiteral("备注"), .width = 150},
    };
}

} // namespace qorvel::spareparts
