#include "equipment/Templates.h"

#include "data/Database.h"
#include "office/GridText.h"
#include "app/Seams.h"
#include "office/LegacyConvert.h"
#include "office/TemplateFill.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qorvel::equipment {

namespace {

// Template files are read whole; a form is not larger than this.
constexpr qint64 kMaxTemplateBytes = 64 * 1024 * 1024;

QString lowerSuffix(const QString &path) { return QFileInfo(path).suffix().toLower(); }

// A "所在行"/"所在列" text as a number; 0 when empty or not digits.
int placeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,7}$"));
    const QString t = text.trimmed();
    return digits.match(t).hasMatch() ? t.toInt() : 0;
}

// The columns of a tb_model row that templateRow reads, in its order.
constexpr QLatin1String kTemplateColumns("id, mName, mType, oneline, hmin, hmax");

// A tb_model row of kTemplateColumns, without its bytes and placements.
OutputTemplate templateRow(const QSqlQuery &q)
{
    OutputTemplate t;
    t.id = q.value(0).toLongLong();
    t.name = q.value(1).toString();
    t.type = q.value(2).toInt();
    t.oneRecord = q.value(3).toInt() != 0;
    t.firstRow = q.value(4).toInt();
    t.lastRow = q.value(5).toInt();
    return t;
}

} // namespace

const QList<TemplateField> &templateFields()
{
    static const QList<TemplateField> f = [] {
        const char *pairs[][2] = {
            {"设备名称", "sbName"},  {"设备编号", "sbbh"},      {"规格型号", "ggxh"},      {"制造厂商", "sccs"},
            {"资产原值", "zcyz"},    {"资产净值", "zj_jz"},     {"所在部门", "sydwName"},  {"安装地点", "azdd"},
            {"设备状态", "sbzt"},    {"操作人员", "gly"},       {"购置时间", "gmsj"},      {"功率", "scgl"},
            {"重量", "zldesc"},      {"复杂系数（机）", "fzxsJF"}, {"复杂系数（电）", "fzxsDF"}, {"文本型1", "resS1"},
            {"文本型2", "resS2"},    {"文本型3", "resS3"},      {"数字型1", "resF1"},      {"数字型2", "resF2"},
            {"数字型3", "resF3"},    {"日期型1", "resDt1"},     {"日期型2", "resDt2"},     {"日期型3", "resDt3"}};
        QList<TemplateField> l;
        for (int i = 0; i < 24; ++i)
            l << TemplateField{i + 1, QString::fromUtf8(pairs[i][0]), QString::fromLatin1(pairs[i][1])};
        return l;
    }();
    return f;
}

int templateFieldOrd(const QString &caption)
{
    for (const TemplateField &f : templateFields())
        if (f.caption == caption)
            return f.ord;
    return 0;
}

TemplateCheck checkTemplateForm(const TemplateForm &form)
{
    if (form.path.trimmed().isEmpty())
        return TemplateCheck::NoPath;
    if (!QFileInfo(form.path).isFile())
        return TemplateCheck::NoFile;
    const QString ext = lowerSuffix(form.path);
    if (form.type == WordTemplate) {
        if (ext != QLatin1String("doc") && ext != QLatin1String("docx"))
            return TemplateCheck::BadFormat;
        if (!form.oneRecord)
            return TemplateCheck::WordMany;
    } else {
        if (ext != QLatin1String("xls") && ext != QLatin1String("xlsx"))
            return TemplateCheck::BadFormat;
        if (!form.oneRecord && (form.firstRow < 1 || form.lastRow < 1))
            return TemplateCheck::NoRange;
    }
    return TemplateCheck::Ok;
}

QString templateCheckMessage(TemplateCheck check)
{
    switch (check) {
    case TemplateCheck::Ok:
        return QString();
    case TemplateCheck::NoPath:
        return QStringLiteral("请选择模板文件");
    case TemplateCheck::NoFile:
        return QStringLiteral("模板文件不存在！");
    case TemplateCheck::BadFormat:
        return QStringLiteral("文件格式不正确！");
    case TemplateCheck::WordMany:
        return QStringLiteral("Word模板不支持多行输出！");
    case TemplateCheck::NoRange:
        return QStringLiteral("请设置多行记录输出时的最大范围！");
    }
    return QString();
}

qint64 saveTemplate(Database &db, qint64 id, const TemplateForm &form, QString *error)
{
    QFile file(form.path);
    if (file.size() > kMaxTemplateBytes || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取模板文件：%1").arg(QDir::toNativeSeparators(form.path));
        return 0;
    }
    const QByteArray bytes = file.readAll();
    const QVariant nullInt(QMetaType(QMetaType::Int));
    const QVariantList values{QFileInfo(form.path).fileName(), form.type, bytes, form.oneRecord ? 1 : 0,
                              form.oneRecord ? nullInt : QVariant(form.firstRow),
                              form.oneRecord ? nullInt : QVariant(form.lastRow)};
    ScopedTransaction tx(db);
    if (id == 0 || !db.scalar(QStringLiteral("SELECT id FROM tb_model WHERE id=?"), {id}).isValid()) {
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_model (mName, mType, Binfile, oneline, hmin, hmax) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              values);
        id = q.lastInsertId().toLongLong();
    } else {
        QVariantList binds = values;
        binds << id;
        db.exec(QStringLiteral("UPDATE tb_model SET mName=?, mType=?, Binfile=?, oneline=?, hmin=?, hmax=? WHERE id=?"),
                binds);
    }
    db.exec(QStringLiteral("DELETE FROM tb_mitem WHERE mid=?"), {id});
    QSqlQuery ins = db.prepare(QStringLiteral(
        "INSERT INTO tb_mitem (mid, ord, h, v, \"desc\", fName, tName) VALUES (?, ?, ?, ?, ?, ?, 'tb_sb')"));
    for (const TemplateField &f : templateFields()) {
        const int h = form.oneRecord ? placeNumber(form.rows.value(f.ord - 1)) : form.firstRow;
        const int v = placeNumber(form.columns.value(f.ord - 1));
        // Without a column (or, for one record, a row) the field is not placed.
        if (h > 0 && v > 0)
            Database::run(ins, {id, f.ord, h, v, f.caption, f.field});
    }
    tx.commit();
    return id;
}

QList<OutputTemplate> listTemplates(const Database &db, int type)
{
    QList<OutputTemplate> list;
    QSqlQuery q = type == 0 ? db.exec(QStringLiteral("SELECT %1 FROM tb_model ORDER BY id").arg(kTemplateColumns))
                            : db.exec(QStringLiteral("SELECT %1 FROM tb_model WHERE mType=? ORDER BY id")
                                          .arg(kTemplateColumns),
                                      {type});
    while (q.next())
        list << templateRow(q);
    return list;
}

std::optional<OutputTemplate> loadTemplate(const Database &db, qint64 id)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1, Binfile FROM tb_model WHERE id=?").arg(kTemplateColumns), {id});
    if (!q.next())
        return std::nullopt;
    OutputTemplate t = templateRow(q);
    t.bytes = q.value(6).toByteArray();
    QSqlQuery items = db.exec(
        QStringLiteral("SELECT ord, h, v, \"desc\", fName FROM tb_mitem WHERE mid=? ORDER BY ord, id"), {id});
    while (items.next())
        t.placements << TemplatePlacement{items.value(0).toInt(), items.value(1).toInt(), items.value(2).toInt(),
                                          items.value(3).toString(), items.value(4).toString()};
    return t;
}

std::optional<TemplateForm> templateFormFor(const Database &db, qint64 id, const QString &folder, QString *error)
{
    const auto t = loadTemplate(db, id);
    if (!t)
        return std::nullopt;
    TemplateForm form;
    // The stored name is a file name; a path inside it is not followed.
    const QString name = QFileInfo(t->name).fileName();
    QDir().mkpath(folder);
    form.path = QDir(folder).filePath(name.isEmpty() ? QStringLiteral("模板") : name);
    QFile out(form.path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(t->bytes) != t->bytes.size()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(form.path));
        return std::nullopt;
    }
    form.type = t->type == WordTemplate ? WordTemplate : ExcelTemplate;
    form.oneRecord = t->oneRecord;
    if (!t->oneRecord) {
        form.firstRow = t->firstRow;
        form.lastRow = t->lastRow;
    }
    for (const TemplatePlacement &p : t->placements)
        if (p.ord >= 1 && p.ord <= 24) {
            form.rows[p.ord - 1] = QString::number(p.row);
            form.columns[p.ord - 1] = QString::number(p.column);
        }
    return form;
}

void deleteTemplate(Database &db, qint64 id)
{
    ScopedTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tb_mitem WHERE mid=?"), {id});
    db.exec(QStringLiteral("DELETE FROM tb_model WHERE id=?"), {id});
    tx.commit();
}

QList<QVariantMap> equipmentRecords(const Database &db, const QList<qint64> &ids, const QStringList &fields)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList cols;
    if (fields.isEmpty())
        for (const TemplateField &f : templateFields())
            cols << f.field;
    for (const QString &f : fields)
        if (plainName.match(f).hasMatch() && !cols.contains(f, Qt::CaseInsensitive))
            cols << f; // column names are ours, never the user's
    QSqlQuery q = db.prepare(QStringLiteral("SELECT %1 FROM tb_sb WHERE id=?").arg(cols.join(QLatin1Char(','))));
    QList<QVariantMap> records;
    for (qint64 id : ids) {
        Database::run(q, {id});
        if (!q.next())
            continue;
        QVariantMap m;
        for (int c = 0; c < cols.size(); ++c)
            m.insert(cols[c].toLower(), q.value(c));
        records << m;
    }
    return records;
}

QString templateFieldText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    double d = 0;
    if (isNumericVariant(value) && gridNumericValue(value, &d))
        return text::formatNumber(d);
    return value.toString();
}

bool fillTemplate(const OutputTemplate &t, const QList<QVariantMap> &records, const QString &outFile, QString *error,
                  Progress *progress)
{
    QByteArray bytes = t.bytes;
    if (office::isLegacyOfficeFile(t.name)) {
        if (progress)
            progress->setText(QStringLiteral("正在用 LibreOffice 转换旧格式模板..."));
        const auto converted = office::convertLegacyBytes(t.bytes, QFileInfo(t.name).fileName(), error);
        if (!converted)
            return false;
        bytes = *converted;
    }
    if (progress)
        progress->setText(QStringLiteral("正在输出数据..."));
    const auto cellValue = [](const QVariantMap &record, const QString &field) { return record.value(field.toLower()); };
    QList<office::TemplateCell> cells;
    if (t.oneRecord) {
        const QVariantMap record = records.value(0);
        for (const TemplatePlacement &p : t.placements)
            cells << office::TemplateCell{p.row, p.column, cellValue(record, p.field)};
    } else {
        // At most lastRow - firstRow + 1 records, the first at firstRow.
        for (int i = 0; i < records.size() && t.firstRow + i <= t.lastRow; ++i)
            for (const TemplatePlacement &p : t.placements)
                cells << office::TemplateCell{t.firstRow + i, p.column, cellValue(records[i], p.field)};
    }
    if (t.type == WordTemplate) {
        // Word receives every value as the field's text.
        for (office::TemplateCell &c : cells)
            c.value = templateFieldText(c.value);
        return office::fillDocxTemplate(bytes, cells, outFile, error);
    }
    return office::fillXlsxTemplate(bytes, cells, outFile, error);
}

} // namespace qorvel::equipment
