#include "office/TemplateFill.h"

#include "app/SeamsErrors.h"
#include "office/GridText.h"
#include "office/PackageXml.h"
#include "office/SheetReader.h"
#include "office/ZipArchive.h"
#include "text/NumberText.h"

#include <pugixml.hpp>

#include <cmath>

namespace qorvel::office {

namespace {

int columnOfRef(const char *ref)
{
    int col = 0;
    for (const char *p = ref; *p >= 'A' && *p <= 'Z'; ++p)
        col = col * 26 + (*p - 'A' + 1);
    return col;
}

// The path inside the package of the workbook's first worksheet.
QString firstSheetPath(const ZipPackage &pkg)
{
    pugi::xml_document wb, rels;
    if (!parsePartXml(pkg.entry(QStringLiteral("xl/workbook.xml")), &wb) ||
        !parsePartXml(pkg.entry(QStringLiteral("xl/_rels/workbook.xml.rels")), &rels))
        return QString();
    const pugi::xml_node sheet = wb.child("workbook").child("sheets").child("sheet");
    const char *rid = sheet.attribute("r:id").value();
    for (pugi::xml_node r = rels.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
        if (std::string(r.attribute("Id").value()) == rid) {
            QString target = QString::fromUtf8(r.attribute("Target").value());
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    return QString();
}

void setCellValue(pugi::xml_node c, const QVariant &value)
{
    // Keep the style (s); drop the old value, formula and type.
    for (const char *child : {"f", "v", "is"})
        while (pugi::xml_node n = c.child(child))
            c.remove_child(n);
    c.remove_attribute("t");
    if (!value.isValid() || value.isNull())
        return;
    double d = 0;
    if (isNumericVariant(value) && gridNumericValue(value, &d) && std::isfinite(d)) {
        c.append_child("v").text().set(text::formatNumber(d).toUtf8().constData());
        return;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child("is").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
}

// The row element of sheetData with that number, made in order when missing.
pugi::xml_node rowNode(pugi::xml_node sheetData, int row)
{
    pugi::xml_node before;
    for (pugi::xml_node r = sheetData.child("row"); r; r = r.next_sibling("row")) {
        const int n = r.attribute("r").as_int();
        if (n == row)
            return r;
        if (n > row) {
            before = r;
            break;
        }
    }
    pugi::xml_node r = before ? sheetData.insert_child_before("row", before) : sheetData.append_child("row");
    r.append_attribute("r") = row;
    return r;
}

pugi::xml_node cellNode(pugi::xml_node rowNode, int row, int column)
{
    pugi::xml_node before;
    for (pugi::xml_node c = rowNode.child("c"); c; c = c.next_sibling("c")) {
        const int n = columnOfRef(c.attribute("r").value());
        if (n == column)
            return c;
        if (n > column) {
            before = c;
            break;
        }
    }
    pugi::xml_node c = before ? rowNode.insert_child_before("c", before) : rowNode.append_child("c");
    c.append_attribute("r") = (columnName(column - 1) + QString::number(row)).toUtf8().constData();
    // A new cell takes the row's style when the row has one.
    if (pugi::xml_attribute s = rowNode.attribute("s"); s && rowNode.attribute("customFormat").as_bool())
        c.append_attribute("s") = s.value();
    return c;
}

// Removes the calculation chain: it lists formula cells, and a formula that
// was overwritten would make Excel repair the workbook.
void dropCalcChain(ZipPackage &pkg)
{
    if (!pkg.contains(QStringLiteral("xl/calcChain.xml")))
        return;
    pkg.removeEntry(QStringLiteral("xl/calcChain.xml"));
    // The workbook's relationship to it and its content type go with it.
    const auto dropMentions = [&pkg](const QString &part, const char *root, const char *element,
                                     const char *attribute) {
        pugi::xml_document doc;
        if (!parsePartXml(pkg.entry(part), &doc))
            return;
        removeChildren(doc.child(root), element, [attribute](pugi::xml_node n) {
            return QString::fromUtf8(n.attribute(attribute).value()).endsWith(QLatin1String("calcChain.xml"));
        });
        pkg.setEntry(part, partXmlBytes(doc));
    };
    dropMentions(QStringLiteral("xl/_rels/workbook.xml.rels"), "Relationships", "Relationship", "Target");
    dropMentions(QStringLiteral("[Content_Types].xml"), "Types", "Override", "PartName");
}

// Replaces the text of a table cell (lines split at "\n" become breaks).
void setDocxCellText(pugi::xml_node tc, const QString &text)
{
    // Keep the first paragraph (with its properties) and the first run's
    // properties; everything else of the cell's content goes.
    pugi::xml_node p = tc.child("w:p");
    if (!p)
        p = tc.append_child("w:p");
    removeChildren(tc, "w:p", [p](pugi::xml_node other) { return other != p; });
    pugi::xml_node rPr;
    if (pugi::xml_node r = p.child("w:r"); r && r.child("w:rPr"))
        rPr = r.child("w:rPr");
    pugi::xml_document keep;
    if (rPr)
        keep.append_copy(rPr);
    removeChildren(p, nullptr, [](pugi::xml_node n) { return std::string(n.name()) != "w:pPr"; });
    pugi::xml_node r = p.append_child("w:r");
    if (keep.first_child())
        r.append_copy(keep.first_child());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            r.append_child("w:br");
        pugi::xml_node t = r.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(lines[i].toUtf8().constData());
    }
}

} // namespace

bool fillXlsxTemplate(const QByteArray &templateBytes, const QList<TemplateCell> &cells, const QString &outFile,
                      QString *error)
{
    ZipPackage pkg;
    if (!pkg.load(templateBytes, error))
        return false;
    const QString sheetPath = firstSheetPath(pkg);
    pugi::xml_document sheet;
    if (sheetPath.isEmpty() || !parsePartXml(pkg.entry(sheetPath), &sheet)) {
        setError(error, QStringLiteral("模板不是有效的 Excel 工作簿（.xlsx）。"));
        return false;
    }
    pugi::xml_node data = sheet.child("worksheet").child("sheetData");
    if (!data) {
        setError(error, QStringLiteral("模板不是有效的 Excel 工作簿（.xlsx）。"));
        return false;
    }
    bool formulaReplaced = false;
    for (const TemplateCell &cell : cells) {
        if (cell.row < 1 || cell.row > SheetData::kMaxRows || cell.column < 1
            || cell.column > SheetData::kMaxColumns) {
            setError(error, QStringLiteral("第%1行第%2列不在工作表范围内。").arg(cell.row).arg(cell.column));
            return false;
        }
        pugi::xml_node c = cellNode(rowNode(data, cell.row), cell.row, cell.column);
        formulaReplaced = formulaReplaced || c.child("f");
        setCellValue(c, cell.value);
    }
    pkg.setEntry(sheetPath, partXmlBytes(sheet));
    if (formulaReplaced)
        dropCalcChain(pkg);
    return pkg.save(outFile, error);
}

bool fillDocxTemplate(const QByteArray &templateBytes, const QList<TemplateCell> &cells, const QString &outFile,
                      QString *error)
{
    ZipPackage pkg;
    if (!pkg.load(templateBytes, error))
        return false;
    pugi::xml_document doc;
    if (!parsePartXml(pkg.entry(QStringLiteral("word/document.xml")), &doc)) {
        setError(error, QStringLiteral("模板不是有效的 Word 文档（.docx）。"));
        return false;
    }
    const pugi::xml_node table = doc.child("w:document").child("w:body").find_node(
        [](pugi::xml_node n) { return std::string(n.name()) == "w:tbl"; });
    if (!table && !cells.isEmpty()) {
        setError(error, QStringLiteral("Word 模板中没有表格。"));
        return false;
    }
    for (const TemplateCell &cell : cells) {
        pugi::xml_node tr;
        int r = 0;
        for (pugi::xml_node n = table.child("w:tr"); n; n = n.next_sibling("w:tr"))
            if (++r == cell.row) {
                tr = n;
                break;
            }
        pugi::xml_node tc;
        int c = 0;
        for (pugi::xml_node n = tr.child("w:tc"); tr && n; n = n.next_sibling("w:tc"))
            if (++c == cell.column) {
                tc = n;
                break;
            }
        if (!tc) {
            setError(error, QStringLiteral("Word 模板的第一个表格中没有第%1行第%2列的单元格，输出已停止。")
                                .arg(cell.row)
                                .arg(cell.column));
            return false;
        }
        setDocxCellText(tc, cell.value.isNull() ? QString() : cell.value.toString());
    }
    pkg.setEntry(QStringLiteral("word/document.xml"), partXmlBytes(doc));
    return pkg.save(outFile, error);
}

} // namespace qorvel::office
