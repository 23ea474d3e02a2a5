#include "equipment/EquipmentListPrint.h"

#include "app/SeamsErrors.h"
#include "equipment/EquipmentList.h"
#include "equipment/Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qorvel::equipment {

namespace {

constexpr qint64 kMaxListTemplateBytes = 8 * 1024 * 1024;

// The span [start, end) of the row element that opens at `start`, counting
// nested rows; -1 when it is not closed.
qsizetype rowEnd(const QString &html, qsizetype start)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)tr\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    auto it = tag.globalMatch(html, start);
    while (it.hasNext()) {
        const auto m = it.next();
        depth += m.captured(1).isEmpty() ? 1 : -1;
        if (depth == 0)
            return m.capturedEnd();
    }
    return -1;
}

QString fillRow(QString row, const QVariantMap &record)
{
    for (const ListPrintName &n : listPrintNames())
        row.replace(QLatin1Char('[') + n.name + QLatin1Char(']'),
                    templateFieldText(record.value(n.field.toLower())).toHtmlEscaped());
    return row;
}

} // namespace

const QList<ListPrintName> &listPrintNames()
{
    static const QList<ListPrintName> names = [] {
        QList<ListPrintName> l = {
            {QStringLiteral("设备名称"), QStringLiteral("sbName")}, {QStringLiteral("设备编码"), QStringLiteral("sbbh")},
            {QStringLiteral("规格型号"), QStringLiteral("ggxh")},   {QStringLiteral("生产厂商"), QStringLiteral("sccs")},
            {QStringLiteral("经销商"), QStringLiteral("gys")},      {QStringLiteral("能耗类型"), QStringLiteral("nhType")},
            {QStringLiteral("功率"), QStringLiteral("scgl")},       {QStringLiteral("购置时间"), QStringLiteral("gmsj")},
            {QStringLiteral("资产原值"), QStringLiteral("zcyz")},   {QStringLiteral("资产净值"), QStringLiteral("zj_jz")},
            {QStringLiteral("使用状况"), QStringLiteral("sbzt")},   {QStringLiteral("使用部门"), QStringLiteral("sydwName")},
            {QStringLiteral("负责人"), QStringLiteral("gly")},      {QStringLiteral("安装地点"), QStringLiteral("azdd")},
        };
        for (int i = 1; i <= 6; ++i)
            l << ListPrintName{QStringLiteral("文本%1").arg(i), QStringLiteral("resS%1").arg(i)};
        for (int i = 1; i <= 3; ++i)
            l << ListPrintName{QStringLiteral("日期%1").arg(i), QStringLiteral("resDt%1").arg(i)};
        return l;
    }();
    return names;
}

QString listTemplatePath(const QString &appFolder) { return appFolder + QStringLiteral("模板/设备列表.html"); }

QString defaultListTemplatePath(const QString &appFolder)
{
    return appFolder + QStringLiteral("模板/设备列表（默认）.html");
}

QString prepareListTemplate(const QString &appFolder, QString *error)
{
    const QString file = listTemplatePath(appFolder);
    if (QFileInfo(file).isFile())
        return file;
    const QString def = defaultListTemplatePath(appFolder);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFileInfo(def).isFile() || !QFile::copy(def, file)) {
        setError(error, QStringLiteral("找不到设备清单模板“%1”，也无法从“%2”复制。")
                            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(def)));
        return QString();
    }
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner | QFile::ReadOwner);
    return file;
}

std::optional<PrintedList> fillListTemplate(const QString &templateHtml, const QList<QVariantMap> &records,
                                            QString *error)
{
    static const QRegularExpression marked(QStringLiteral("<tr\\b[^>]*\\bdata-repeat\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyRow(QStringLiteral("<tr\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    qsizetype start = -1, end = -1;
    if (const auto m = marked.match(templateHtml); m.hasMatch()) {
        start = m.capturedStart();
        end = rowEnd(templateHtml, start);
    } else {
        auto it = anyRow.globalMatch(templateHtml);
        while (it.hasNext() && start < 0) {
            const auto m = it.next();
            const qsizetype e = rowEnd(templateHtml, m.capturedStart());
            if (e < 0)
                break;
            const QString row = templateHtml.mid(m.capturedStart(), e - m.capturedStart());
            for (const ListPrintName &n : listPrintNames())
                if (row.contains(QLatin1Char('[') + n.name + QLatin1Char(']'))) {
                    start = m.capturedStart();
                    end = e;
                    break;
                }
        }
    }
    if (start < 0 || end < 0) {
        setError(error, QStringLiteral("设备清单模板中没有要重复的表格行（含 data-repeat 标记或 [设备名称] 等字段的 <tr> 行）。"));
        return std::nullopt;
    }
    QString row = templateHtml.mid(start, end - start);
    static const QRegularExpression mark(QStringLiteral("\\s+data-repeat(=(\"[^\"]*\"|'[^']*'|[^\\s>]*))?"),
                                         QRegularExpression::CaseInsensitiveOption);
    row.replace(mark, QString());
    QString rows;
    for (const QVariantMap &r : records)
        rows += fillRow(row, r);
    PrintedList list;
    list.html = templateHtml.left(start) + rows + templateHtml.mid(end);
    static const QRegularExpression landscape(
        QStringLiteral("<meta\\s+name=[\"']?orientation[\"']?\\s+content=[\"']?landscape"),
        QRegularExpression::CaseInsensitiveOption);
    list.landscape = landscape.match(templateHtml.left(start)).hasMatch();
    list.rows = int(records.size());
    return list;
}

std::optional<PrintedList> printedEquipmentList(const Database &db, const SqlCondition &filter,
                                                const QString &templateFile, QString *error)
{
    QFile f(templateFile);
    if (f.size() > kMaxListTemplateBytes || !f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取设备清单模板：%1").arg(QDir::toNativeSeparators(templateFile)));
        return std::nullopt;
    }
    const QString html = QString::fromUtf8(f.readAll());
    QStringList fields;
    for (const ListPrintName &n : listPrintNames())
        fields << n.field;
    return fillListTemplate(html, equipmentRecords(db, equipmentIds(db, filter), fields), error);
}

} // namespace qorvel::equipment
