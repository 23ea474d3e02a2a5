#include "admin/Dictionaries.h"

#include "admin/Settings.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/EnergyTypeRows.h"

namespace qorvel::admin {

const QStringList &dictionaryGroups()
{
    static const QStringList groups = {
        QStringLiteral("设备类型"), QStringLiteral("设备标识"), QStringLiteral("计量单位"),
        QStringLiteral("使用状况"), QStringLiteral("维修原因"), QStringLiteral("维修级别"),
        QStringLiteral("调拨原因"), QStringLiteral("配件类型"), QStringLiteral("能源用途"),
    };
    return groups;
}

const QStringList &defaultCustomLabels()
{
    static const QStringList labels = {
        QStringLiteral("文本型1"), QStringLiteral("文本型2"), QStringLiteral("文本型3"),
        QStringLiteral("数字型1"), QStringLiteral("数字型2"), QStringLiteral("数字型3"),
        QStringLiteral("日期型1"), QStringLiteral("日期型2"), QStringLiteral("日期型3"),
        QStringLiteral("自定义1"), QStringLiteral("自定义2"),
    };
    return labels;
}

QStringList LoadDictionaryList(const Database &db, const QString &group)
{
    QStringList values;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID=? ORDER BY %1").arg(kConfOrder), {group});
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QStringList LoadEnergyTypeList(const Database &db)
{
    QStringList names;
    for (const EnergyType &t : loadEnergyTypes(db))
        names << t.name;
    return names;
}

QString dictionaryText(const Database &db, const QString &group)
{
    return LoadDictionaryList(db, group).join(QLatin1Char('\n'));
}

namespace {
void saveDictionaryGroupRows(const Database &db, const QString &group, const QString &text)
{
    QString all = text;
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    all = all.trimmed();
    const QStringList lines = all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));

    QList<qint64> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM tb_conf WHERE GID=? ORDER BY %1").arg(kConfOrder), {group});
        while (q.next())
            rows << q.value(0).toLongLong();
    }
    int next = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const int ord = i + 1;
        if (next < rows.size())
            db.exec(QStringLiteral("UPDATE tb_conf SET ItemV=?, ord=? WHERE id=?"), {line, ord, rows.at(next++)});
        else
            db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES (?, ?, ?)"), {group, line, ord});
    }
    // Rows that no line took would otherwise come back with their old values
    // when a line was emptied.
    for (; next < rows.size(); ++next)
        db.exec(QStringLiteral("DELETE FROM tb_conf WHERE id=?"), {rows.at(next)});
    db.exec(QStringLiteral("DELETE FROM tb_conf WHERE GID=? AND ord>?"), {group, static_cast<int>(lines.size())});
}
} // namespace

void SaveDictionaryGroup(const Database &db, const QString &group, const QString &text)
{
    ScopedTransaction tx(db);
    saveDictionaryGroupRows(db, group, text);
    tx.commit();
}

QStringList loadCustomLabels(const Database &db)
{
    QStringList labels = defaultCustomLabels();
    QSqlQuery q = db.exec(QStringLiteral("SELECT ord, ItemV FROM tb_conf WHERE GID=? ORDER BY %1").arg(kConfOrder),
                          {kCustomLabelGroup});
    QList<int> seen;
    while (q.next()) {
        const int ord = q.value(0).toInt();
        if (ord < 1 || ord > kCustomLabelCount || seen.contains(ord))
            continue;
        seen << ord;
        labels[ord - 1] = q.value(1).toString();
    }
    return labels;
}

namespace {
void saveCustomLabelRows(const Database &db, const QStringList &labels)
{
    for (int n = 1; n <= kCustomLabelCount; ++n) {
        const QString text = n - 1 < labels.size() ? labels.at(n - 1) : defaultCustomLabels().at(n - 1);
        QSqlQuery q = db.exec(QStringLiteral("SELECT id, ItemV FROM tb_conf WHERE GID=? AND ord=? ORDER BY id LIMIT 1"),
                              {kCustomLabelGroup, n});
        if (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QVariant old = q.value(1);
            if (old.isNull() || old.toString() != text)
                db.exec(QStringLiteral("UPDATE tb_conf SET ItemV=? WHERE id=?"), {text, id});
        } else {
            db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES (?, ?, ?)"),
                    {kCustomLabelGroup, text, n});
        }
    }
}
} // namespace

void saveCustomLabels(const Database &db, const QStringList &labels)
{
    ScopedTransaction tx(db);
    saveCustomLabelRows(db, labels);
    tx.commit();
}

bool EnergyTypeEdit::isBlank() const
{
    return name.isEmpty() && unit.isEmpty() && price.isNull() && factor.isNull();
}

bool EnergyTypeEdit::lacksName() const
{
    return name.trimmed().isEmpty() && (id > 0 || !isBlank());
}

QList<EnergyTypeEdit> loadEnergyTypeEdits(const Database &db)
{
    QList<EnergyTypeEdit> rows;
    for (const data::EnergyTypeRow &r : data::readEnergyTypeRows(db))
        rows << EnergyTypeEdit{r.id, r.name, r.unit, r.price, r.factor};
    return rows;
}

namespace {
QVariant numberValue(const QVariant &v)
{
    return v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.toDouble());
}

// The records that store an energy type by name.
struct NameColumn {
    const char *table;
    const char *column;
};
constexpr NameColumn kEnergyNameColumns[] = {
    {"tb_nhtz", "nylx"},
    {"tb_nhjhi", "nylx"},
    {"tb_jlsb", "nylx"},
    {"tb_sb", "nhType"},
};

// Carries renames (old name -> new name) into the records, one statement per
// table, so that names swapped between two types swap in the records too.
void renameEnergyTypeInRecords(const Database &db, const QList<std::pair<QString, QString>> &renames)
{
    if (renames.isEmpty())
        return;
    QString cases;
    QString in;
    QVariantList caseBinds;
    QVariantList inBinds;
    for (const auto &[from, to] : renames) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        caseBinds << from << to;
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        inBinds << from;
    }
    for (const NameColumn &c : kEnergyNameColumns) {
        const QString column = QString::fromLatin1(c.column);
        db.exec(QStringLiteral("UPDATE %1 SET %2 = CASE %2%3 END WHERE %2 IN (%4)")
                    .arg(QString::fromLatin1(c.table), column, cases, in),
                caseBinds + inBinds);
    }
}

void applyEnergyTypeRows(const Database &db, const QList<EnergyTypeEdit> &rows, const QList<qint64> &deletedIds)
{
    for (const EnergyTypeEdit &e : rows)
        if (e.lacksName())
            throw DbError(QStringLiteral("请输入能源名称"));
    QList<std::pair<QString, QString>> renames;
    for (const EnergyTypeEdit &e : rows) {
        if (e.id <= 0 || deletedIds.contains(e.id))
            continue;
        const QVariant old = db.scalar(QStringLiteral("SELECT nymc FROM tb_nylx WHERE id=?"), {e.id});
        if (old.isValid() && !old.isNull() && old.toString() != e.name)
            renames.append({old.toString(), e.name});
    }
    for (qint64 id : deletedIds)
        db.exec(QStringLiteral("DELETE FROM tb_nylx WHERE id=?"), {id});
    renameEnergyTypeInRecords(db, renames);
    for (const EnergyTypeEdit &e : rows) {
        if (e.id > 0) {
            db.exec(QStringLiteral("UPDATE tb_nylx SET nymc=?, nydw=?, nydj=?, zbxs=? WHERE id=?"),
                    {e.name, e.unit, numberValue(e.price), numberValue(e.factor), e.id});
        } else if (!e.isBlank()) {
            db.exec(QStringLiteral("INSERT INTO tb_nylx (nymc, nydw, nydj, zbxs) VALUES (?, ?, ?, ?)"),
                    {e.name, e.unit, numberValue(e.price), numberValue(e.factor)});
        }
    }
}
} // namespace

void applyEnergyTypeEdits(const Database &db, const QList<EnergyTypeEdit> &rows, const QList<qint64> &deletedIds)
{
    ScopedTransaction tx(db);
    applyEnergyTypeRows(db, rows, deletedIds);
    tx.commit();
}

QString deleteEnergyTypeQuestion(const Database &db, qint64 id)
{
    QString question = QStringLiteral("确认删除该能源类型？");
    const QVariant name = db.scalar(QStringLiteral("SELECT nymc FROM tb_nylx WHERE id=?"), {id});
    if (!name.isValid() || name.isNull())
        return question;
    const QString n = name.toString();
    const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE nylx=?"), {n}).toInt();
    const int planLines = db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhjhi WHERE nylx=?"), {n}).toInt();
    if (lines == 0 && planLines == 0)
        return question;
    QStringList parts;
    if (lines > 0)
        parts << QStringLiteral("能耗登记 %1 条").arg(lines);
    if (planLines > 0)
        parts << QStringLiteral("能耗计划 %1 条").arg(planLines);
    return question + QStringLiteral("\n“%1”仍被%2使用；删除后这些记录保留名称“%1”，统计表将不再计入它们。")
                          .arg(n, parts.join(QStringLiteral("、")));
}

void applyConfChanges(const Database &db, const ConfChanges &changes)
{
    ScopedTransaction tx(db);
    for (const auto &[group, text] : changes.dictionaryTexts)
        saveDictionaryGroupRows(db, group, text);
    if (changes.energyTypesEdited)
        applyEnergyTypeRows(db, changes.energyTypes, changes.deletedEnergyTypeIds);
    if (!changes.customLabels.isEmpty())
        saveCustomLabelRows(db, changes.customLabels);
    if (changes.companyName)
        setCompanyName(db, *changes.companyName);
    tx.commit();
}

} // namespace qorvel::admin
