#include "support/XlsxRead.h"

#include <QFile>
#include <QHash>

#include <pugixml.hpp>
#include <zip.h>

namespace qorvel::test {

namespace {

bool readEntry(zip_t *z, const char *name, QByteArray *out)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0)
        return false;
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return false;
    out->resize(qsizetype(st.size));
    const zip_int64_t n = zip_fread(f, out->data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

QString textOf(const pugi::xml_node &si)
{
    // A shared or inline string is either one <t> or runs <r><t>..</t></r>.
    QString s;
    if (pugi::xml_node t = si.child("t"))
        return QString::fromUtf8(t.text().get());
    for (pugi::xml_node r = si.child("r"); r; r = r.next_sibling("r"))
        s += QString::fromUtf8(r.child("t").text().get());
    return s;
}

} // namespace

QPair<int, int> cellRef(const QString &ref)
{
    int col = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    const int row = ref.mid(i).toInt();
    return {row - 1, col - 1};
}

QVariantList XlsxSheet::row(int r) const
{
    QVariantList l;
    for (int c = 0; c < columns; ++c)
        l << cell(r, c);
    return l;
}

bool readXlsx(const QString &file, XlsxSheet *sheet, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    int zerr = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &zerr);
    if (!z)
        return fail(QStringLiteral("not a zip file: %1").arg(file));

    QByteArray workbook, rels, shared, styles, sheetXml;
    const bool ok = readEntry(z, "xl/workbook.xml", &workbook) && readEntry(z, "xl/_rels/workbook.xml.rels", &rels);
    readEntry(z, "xl/sharedStrings.xml", &shared);
    readEntry(z, "xl/styles.xml", &styles);
    if (!ok) {
        zip_close(z);
        return fail(QStringLiteral("no workbook part"));
    }
    pugi::xml_document wbDoc, relDoc;
    wbDoc.load_buffer(workbook.constData(), size_t(workbook.size()));
    relDoc.load_buffer(rels.constData(), size_t(rels.size()));
    const pugi::xml_node firstSheet = wbDoc.child("workbook").child("sheets").child("sheet");
    const QString rid = QString::fromUtf8(firstSheet.attribute("r:id").value());
    QString target;
    for (pugi::xml_node r = relDoc.child("Relationships").child("Relationship"); r;
         r = r.next_sibling("Relationship"))
        if (QString::fromUtf8(r.attribute("Id").value()) == rid)
            target = QString::fromUtf8(r.attribute("Target").value());
    if (target.startsWith(QLatin1Char('/')))
        target = target.mid(1);
    else
        target = QStringLiteral("xl/") + target;
    if (target.isEmpty() || !readEntry(z, target.toUtf8().constData(), &sheetXml)) {
        zip_close(z);
        return fail(QStringLiteral("no first worksheet"));
    }
    zip_close(z);

    QStringList strings;
    if (!shared.isEmpty()) {
        pugi::xml_document sd;
        sd.load_buffer(shared.constData(), size_t(shared.size()));
        for (pugi::xml_node si = sd.child("sst").child("si"); si; si = si.next_sibling("si"))
            strings << textOf(si);
    }
    // Number format code of each cell style index.
    QList<QString> styleFormats;
    if (!styles.isEmpty()) {
        pugi::xml_document st;
        st.load_buffer(styles.constData(), size_t(styles.size()));
        QHash<int, QString> codes;
        for (pugi::xml_node n = st.child("styleSheet").child("numFmts").child("numFmt"); n;
             n = n.next_sibling("numFmt"))
            codes.insert(n.attribute("numFmtId").as_int(), QString::fromUtf8(n.attribute("formatCode").value()));
        codes.insert(2, QStringLiteral("0.00"));
        codes.insert(1, QStringLiteral("0"));
        for (pugi::xml_node xf = st.child("styleSheet").child("cellXfs").child("xf"); xf; xf = xf.next_sibling("xf"))
            styleFormats << codes.value(xf.attribute("numFmtId").as_int());
    }

    XlsxSheet s;
    pugi::xml_document doc;
    if (!doc.load_buffer(sheetXml.constData(), size_t(sheetXml.size())))
        return fail(QStringLiteral("worksheet is not XML"));
    const pugi::xml_node ws = doc.child("worksheet");
    for (pugi::xml_node col = ws.child("cols").child("col"); col; col = col.next_sibling("col"))
        for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int(); ++c)
            s.widths.insert(c - 1, col.attribute("width").as_double());
    for (pugi::xml_node row = ws.child("sheetData").child("row"); row; row = row.next_sibling("row")) {
        for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
            const auto rc = cellRef(QString::fromUtf8(c.attribute("r").value()));
            const QString type = QString::fromUtf8(c.attribute("t").value());
            QVariant v;
            if (type == QLatin1String("s"))
                v = strings.value(c.child("v").text().as_int());
            else if (type == QLatin1String("inlineStr"))
                v = textOf(c.child("is"));
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                v = QString::fromUtf8(c.child("v").text().get());
            else if (type == QLatin1String("b"))
                v = c.child("v").text().as_int() != 0;
            else if (c.child("v"))
                v = c.child("v").text().as_double();
            const int style = c.attribute("s").as_int(-1);
            if (style >= 0 && style < styleFormats.size() && !styleFormats[style].isEmpty())
                s.formats.insert(rc, styleFormats[style]);
            if (!v.isValid())
                continue;
            s.cells.insert(rc, v);
            s.rows = std::max(s.rows, rc.first + 1);
            s.columns = std::max(s.columns, rc.second + 1);
        }
    }
    for (pugi::xml_node m = ws.child("mergeCells").child("mergeCell"); m; m = m.next_sibling("mergeCell"))
        s.merges << QString::fromUtf8(m.attribute("ref").value());
    *sheet = s;
    return true;
}

} // namespace qorvel::test
