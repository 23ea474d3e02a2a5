#include "equipment/Labels.h"

#include "app/Seams.h"
#include "app/SeamsErrors.h"
#include "data/Database.h"
#include "equipment/Templates.h"
#include "office/DocxSheets.h"
#include "office/LegacyConvert.h"
#include "office/QrCode.h"
#include "office/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qorvel::equipment {

const QString kManyLabelsQuestion = QStringLiteral("本处采用Word模板生成，速度较慢，建议每次选择100个设备以内!");

namespace {

constexpr qint64 kMaxLabelTemplateBytes = 64 * 1024 * 1024;
// The QR code on a label: 3 cm square.
constexpr qint64 kQrSizeEmu = 1080000;

QString xmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

// A cell of the default label: width in twips, optional caption shading,
// column span and vertical merge ("restart"/"continue").
QString cell(int width, const QString &text, bool caption, int span = 1, const QString &vMerge = QString())
{
    QString pr = QStringLiteral("<w:tcW w:w=\"%1\" w:type=\"dxa\"/>").arg(width);
    if (span > 1)
        pr += QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(span);
    if (!vMerge.isEmpty())
        pr += vMerge == QLatin1String("restart") ? QStringLiteral("<w:vMerge w:val=\"restart\"/>")
                                                 : QStringLiteral("<w:vMerge/>");
    if (caption)
        pr += QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F2F2F2\"/>");
    pr += QStringLiteral("<w:vAlign w:val=\"center\"/>");
    const QString jc = caption || !vMerge.isEmpty() ? QStringLiteral("<w:jc w:val=\"center\"/>") : QString();
    const QString run = text.isEmpty() ? QString()
                                       : QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
                                             .arg(caption ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(),
                                                  xmlEscaped(text));
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr><w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/>%2</w:pPr>%3"
                          "</w:p></w:tc>")
        .arg(pr, jc, run);
}

QString labelXml()
{
    // Columns: caption, value, caption, value, QR code (twips; 9906 in all).
    const int w[5] = {1400, 2853, 1400, 2253, 2000};
    const QString qr = QStringLiteral("<二维码>");
    auto row = [&](const QString &cells) {
        return QStringLiteral("<w:tr><w:trPr><w:trHeight w:val=\"560\"/></w:trPr>%1</w:tr>").arg(cells);
    };
    auto pair = [&](const QString &c1, const QString &c2, const QString &qrCell) {
        return row(cell(w[0], c1, true) + cell(w[1], QLatin1Char('<') + c1 + QLatin1Char('>'), false) +
                   cell(w[2], c2, true) + cell(w[3], QLatin1Char('<') + c2 + QLatin1Char('>'), false) + qrCell);
    };
    const QString cont = cell(w[4], QString(), false, 1, QStringLiteral("continue"));
    QString rows;
    rows += row(cell(w[0], QStringLiteral("设备名称"), true) +
                cell(w[1] + w[2] + w[3], QStringLiteral("<设备名称>"), false, 3) +
                cell(w[4], qr, false, 1, QStringLiteral("restart")));
    rows += pair(QStringLiteral("设备编号"), QStringLiteral("规格型号"), cont);
    rows += pair(QStringLiteral("生产厂商"), QStringLiteral("购置时间"), cont);
    rows += pair(QStringLiteral("操作员"), QStringLiteral("自定义1"), cont);
    rows += pair(QStringLiteral("自定义2"), QStringLiteral("自定义3"), cont);
    rows += pair(QStringLiteral("自定义4"), QStringLiteral("自定义5"), cont);
    rows += row(cell(w[0], QStringLiteral("自定义6"), true) +
                cell(w[1] + w[2] + w[3], QStringLiteral("<自定义6>"), false, 3) + cont);
    QString grid;
    for (int c : w)
        grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(c);
    const QString border = QStringLiteral("w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"");
    const QString table =
        QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"9906\" w:type=\"dxa\"/><w:jc w:val=\"center\"/><w:tblBorders>"
                       "<w:top %1/><w:left %1/><w:bottom %1/><w:right %1/><w:insideH %1/><w:insideV %1/>"
                       "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"80\" w:type=\"dxa\"/>"
                       "<w:right w:w=\"80\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>%2</w:tblGrid>%3</w:tbl>")
            .arg(border, grid, rows);
    const QString title = QStringLiteral(
        "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"160\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:r><w:rPr><w:b/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/></w:rPr><w:t>设 备 标 签</w:t></w:r></w:p>");
    return title + table;
}

QByteArray defaultDocumentXml()
{
    const QString cut = QStringLiteral(
        "<w:p><w:pPr><w:pBdr><w:bottom w:val=\"dashed\" w:sz=\"6\" w:space=\"1\" w:color=\"808080\"/></w:pBdr>"
        "<w:spacing w:before=\"480\" w:after=\"600\"/></w:pPr></w:p>");
    const QString body = labelXml() + cut + labelXml() +
                         QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:p>");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>%1"
                          "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1000\" "
                          "w:bottom=\"1134\" w:left=\"1000\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                          "</w:sectPr></w:body></w:document>")
        .arg(body)
        .toUtf8();
}

const char *kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults>"
    "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:eastAsia=\"SimSun\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
    "</w:style></w:styles>";

bool copyFile(const QString &from, const QString &to, QString *error)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to)) {
        setError(error, QStringLiteral("无法把“%1”复制为“%2”。").arg(QDir::toNativeSeparators(from),
                                                                   QDir::toNativeSeparators(to)));
        return false;
    }
    // A copy of a read-only shipped file must stay editable.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
    return true;
}

} // namespace

const QList<LabelPlaceholder> &labelPlaceholders()
{
    static const QList<LabelPlaceholder> list = {
        {QStringLiteral("<设备名称>"), QStringLiteral("sbName")}, {QStringLiteral("<设备编号>"), QStringLiteral("sbbh")},
        {QStringLiteral("<规格型号>"), QStringLiteral("ggxh")},   {QStringLiteral("<生产厂商>"), QStringLiteral("sccs")},
        {QStringLiteral("<购置时间>"), QStringLiteral("gmsj")},   {QStringLiteral("<操作员>"), QStringLiteral("gly")},
        {QStringLiteral("<自定义1>"), QStringLiteral("resS1")},   {QStringLiteral("<自定义2>"), QStringLiteral("resS2")},
        {QStringLiteral("<自定义3>"), QStringLiteral("resS3")},   {QStringLiteral("<自定义4>"), QStringLiteral("resF1")},
        {QStringLiteral("<自定义5>"), QStringLiteral("resF2")},   {QStringLiteral("<自定义6>"), QStringLiteral("resF3")},
        {QStringLiteral("<二维码>"), QStringLiteral("sbbh"), true},
    };
    return list;
}

QString labelTemplatePath(const QString &appFolder) { return appFolder + QStringLiteral("模板/设备标签.docx"); }

QString defaultLabelTemplatePath(const QString &appFolder)
{
    return appFolder + QStringLiteral("模板/设备标签（默认）.docx");
}

bool writeDefaultLabelTemplate(const QString &file, QString *error)
{
    office::ZipPackage pkg;
    pkg.setEntry(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                 "<Override PartName=\"/word/document.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                 "<Override PartName=\"/word/styles.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                 "</Types>");
    pkg.setEntry(QStringLiteral("_rels/.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"word/document.xml\"/></Relationships>");
    pkg.setEntry(QStringLiteral("word/_rels/document.xml.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                 "Target=\"styles.xml\"/></Relationships>");
    pkg.setEntry(QStringLiteral("word/styles.xml"), kStyles);
    pkg.setEntry(QStringLiteral("word/document.xml"), defaultDocumentXml());
    QDir().mkpath(QFileInfo(file).absolutePath());
    return pkg.save(file, error);
}

QString prepareLabelTemplate(const QString &appFolder, QString *error)
{
    const QString file = labelTemplatePath(appFolder);
    if (QFileInfo(file).isFile())
        return file;
    // The old system's label document, when it was carried over.
    const QString legacy = appFolder + QStringLiteral("模板/设备标签.doc");
    if (QFileInfo(legacy).isFile()) {
        const QString converted = office::convertLegacyFile(legacy, QStringLiteral("docx"), appFolder + QStringLiteral("模板"), error);
        return converted.isEmpty() ? QString() : file;
    }
    const QString def = defaultLabelTemplatePath(appFolder);
    if (!QFileInfo(def).isFile() && !writeDefaultLabelTemplate(def, error))
        return QString();
    return copyFile(def, file, error) ? file : QString();
}

LabelOutcome makeLabels(const Database &db, const QList<qint64> &ids, const QString &templateFile,
                        const QString &outFile, const std::function<bool(const QString &)> &confirm,
                        Progress *progress)
{
    LabelOutcome outcome;
    if (ids.isEmpty()) {
        outcome.status = LabelStatus::NoEquipment;
        return outcome;
    }
    if (ids.size() > kLabelsWithoutQuestion && !(confirm && confirm(kManyLabelsQuestion))) {
        outcome.status = LabelStatus::Cancelled;
        return outcome;
    }
    QFile in(templateFile);
    if (in.size() > kMaxLabelTemplateBytes || !in.open(QIODevice::ReadOnly)) {
        outcome.error = QStringLiteral("无法读取标签模板：%1").arg(QDir::toNativeSeparators(templateFile));
        return outcome;
    }
    QByteArray bytes = in.readAll();
    if (office::isLegacyOfficeFile(templateFile)) {
        const auto converted = office::convertLegacyBytes(bytes, QFileInfo(templateFile).fileName(), &outcome.error);
        if (!converted)
            return outcome;
        bytes = *converted;
    }
    QStringList fields, placeholders;
    for (const LabelPlaceholder &p : labelPlaceholders()) {
        fields << p.field;
        placeholders << p.placeholder;
    }
    const QList<QVariantMap> rows = equipmentRecords(db, ids, fields);
    QList<office::DocxRecord> records;
    for (const QVariantMap &row : rows) {
        office::DocxRecord r;
        for (const LabelPlaceholder &p : labelPlaceholders()) {
            const QString text = templateFieldText(row.value(p.field.toLower()));
            office::DocxValue v;
            if (p.qrCode) {
                v.png = office::qrPng(text);
                v.sizeEmu = kQrSizeEmu;
            } else {
                v.text = text;
            }
            r.insert(p.placeholder, v);
        }
        records << r;
    }
    if (progress)
        progress->setText(QStringLiteral("正在生成Word..."));
    const office::DocxSheetsResult done =
        office::fillDocxSheets(bytes, placeholders, records, outFile, &outcome.error, progress);
    if (!done.ok)
        return outcome;
    outcome.status = LabelStatus::Done;
    outcome.labels = int(records.size());
    outcome.sheets = done.sheets;
    return outcome;
}

} // namespace qorvel::equipment
