#include "office/SheetReader.h"

#include "app/SeamsErrors.h"
#include "office/LegacyConvert.h"
#include "office/XlsFormulas.h"
#include "office/ZipArchive.h"
#include "text/Gbk.h"
#include "text/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <freexl.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace qorvel::office {

namespace {

// Bounds for parts of a workbook and for a CSV file.
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;
constexpr qint64 kMaxCsvBytes = 256LL * 1024 * 1024;

// Element names without their namespace prefix ("x:row" -> "row").
const char *localName(const pugi::xml_node &n)
{
    const char *name = n.name();
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c), name) == 0)
            return c;
    return {};
}

template <class F>
void eachChild(const pugi::xml_node &n, const char *name, F f)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c), name) == 0)
            f(c);
}

// An attribute by local name ("r:id" found as "id" only when asked so).
pugi::xml_attribute attr(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *an = a.name();
        const char *colon = std::strrchr(an, ':');
        if (std::strcmp(colon ? colon + 1 : an, name) == 0)
            return a;
    }
    return {};
}

QString text(const char *s) { return QString::fromUtf8(s); }

bool loadXml(const ZipReader &zip, const QString &part, pugi::xml_document *doc, QString *error)
{
    QByteArray bytes;
    QString why;
    if (!zip.read(part, &bytes, kMaxPartBytes, &why)) {
        setError(error, why);
        return false;
    }
    const pugi::xml_parse_result r = doc->load_buffer(bytes.constData(), size_t(bytes.size()),
                                                        pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) {
        setError(error, QStringLiteral("%1 不是有效的 XML（%2）").arg(part, text(r.description())));
        return false;
    }
    return true;
}

// The text of a shared or inline string: one <t>, or the runs <r><t>; the
// phonetic runs (<rPh>) are not part of the value.
QString stringItem(const pugi::xml_node &si)
{
    if (pugi::xml_node t = child(si, "t"))
        return text(t.child_value());
    QString s;
    eachChild(si, "r", [&](const pugi::xml_node &r) { s += text(child(r, "t").child_value()); });
    return s;
}

// Resolves a relationship target against the folder of the part that names it.
QString resolveTarget(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            parts.removeLast();
        else if (p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// "B12" -> row 11, column 1; false for a text that is no reference.
bool parseRef(const char *ref, int *row, int *column)
{
    int c = 0, r = 0, i = 0;
    while (ref[i] >= 'A' && ref[i] <= 'Z') {
        c = c * 26 + (ref[i] - 'A' + 1);
        if (c > SheetData::kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || ref[i] == 0)
        return false;
    for (; ref[i]; ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
        if (r > SheetData::kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

} // namespace

void SheetData::setCell(int row, int column, const QString &text)
{
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns)
        return;
    if (text.isEmpty()) {
        cells_.remove(key(row, column));
        return;
    }
    cells_.insert(key(row, column), text);
    rows = std::max(rows, row + 1);
    columns = std::max(columns, column + 1);
}

QString columnName(int column)
{
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

int columnNumber(const QString &letters)
{
    const QString u = letters.trimmed().toUpper();
    if (u.isEmpty() || u.size() > 3)
        return -1;
    int c = 0;
    for (QChar ch : u) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return -1;
        c = c * 26 + (ch.unicode() - u'A' + 1);
    }
    return c <= SheetData::kMaxColumns ? c - 1 : -1;
}

QString serialText(double serial, bool date1904, int kind)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999)
        return text::shortestNumber(serial);
    double days = std::floor(serial);
    // Seconds of the day, rounded to the nearest second.
    qint64 secs = qint64(std::llround((serial - days) * 86400.0));
    if (secs >= 86400) {
        days += 1;
        secs -= 86400;
    }
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(days));
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(qint64(days));
    else if (days == 60)
        date = QDate(1900, 2, 28);  // Excel's 29 February 1900, which did not exist
    else
        date = QDate(1899, 12, 31).addDays(qint64(days));
    const QTime time = QTime(0, 0).addSecs(int(secs));
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = time.toString(QStringLiteral("HH:mm:ss"));
    switch (kind) {
    case 3:
        return t;
    case 2:
        return secs == 0 ? d : d + QLatin1Char(' ') + t;
    default:
        return d;
    }
}

int dateKindOfFormat(int numFmtId, const QString &code)
{
    if ((numFmtId >= 14 && numFmtId <= 17) || numFmtId == 27 || numFmtId == 30 || numFmtId == 31
        || (numFmtId >= 34 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58 && numFmtId != 55 && numFmtId != 56))
        return 1;
    if (numFmtId == 22)
        return 2;
    if ((numFmtId >= 18 && numFmtId <= 21) || (numFmtId >= 32 && numFmtId <= 33) || (numFmtId >= 45 && numFmtId <= 47)
        || numFmtId == 55 || numFmtId == 56)
        return 3;
    if (code.isEmpty())
        return 0;
    // Only the first section counts; quoted text, escaped characters and
    // bracketed parts (colours, locales; elapsed hours stay) are no letters
    // of the format.
    bool hasDate = false, hasTime = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = int(code.indexOf(QLatin1Char(']'), i));
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m")
                || inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                hasTime = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d'))
                hasDate = true;
            else if (l == QLatin1Char('h') || l == QLatin1Char('s'))
                hasTime = true;
            else if (l == QLatin1Char('m'))
                hasDate = true;  // month, or minutes beside h/s: decided with the others
        }
    }
    if (hasDate && hasTime) {
        // "h:mm" alone has an m but no y or d: a time.
        const QString lower = code.toLower();
        if (!lower.contains(QLatin1Char('y')) && !lower.contains(QLatin1Char('d')))
            return 3;
        return 2;
    }
    if (hasTime)
        return 3;
    return hasDate ? 1 : 0;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString u = utf8(bytes);
    if (!utf8.hasError())
        return u;
    return fromGbk(bytes);
}

QList<QStringList> parseCsv(const QString &text)
{
    // The delimiter: the most frequent of comma, semicolon and tab on the
    // first line, outside quotes (comma when none occurs).
    QChar delim = QLatin1Char(',');
    {
        int counts[3] = {0, 0, 0};
        bool q = false;
        for (QChar c : text) {
            if (c == QLatin1Char('"'))
                q = !q;
            else if (!q && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
                break;
            else if (!q && c == QLatin1Char(','))
                ++counts[0];
            else if (!q && c == QLatin1Char(';'))
                ++counts[1];
            else if (!q && c == QLatin1Char('\t'))
                ++counts[2];
        }
        if (counts[1] > counts[0] && counts[1] >= counts[2])
            delim = QLatin1Char(';');
        else if (counts[2] > counts[0] && counts[2] > counts[1])
            delim = QLatin1Char('\t');
    }
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delim) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !row.isEmpty() || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

void WorkbookReader::reset(const QString &file, Format format)
{
    converted_.reset();
    file_ = file;
    format_ = format;
    names_.clear();
    parts_.clear();
    shared_.clear();
    dateStyles_.clear();
    date1904_ = false;
}

bool WorkbookReader::open(const QString &file, QString *error)
{
    reset(file, Format::Unknown);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法打开 %1（%2）").arg(file, f.errorString()));
        return false;
    }
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\x03\x04"))
        format_ = Format::Xlsx;
    else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        format_ = Format::Xls;
    else {
        const QString ext = QFileInfo(file).suffix().toLower();
        if (ext == QLatin1String("csv") || ext == QLatin1String("txt"))
            format_ = Format::Csv;
    }
    switch (format_) {
    case Format::Unknown:
        setError(error, QStringLiteral("不是 Excel 工作簿或 CSV 文件"));
        return false;
    case Format::Csv:
        names_ << QFileInfo(file).completeBaseName();
        return true;
    case Format::Xls: {
        if (convertXls(file))
            return true;
        // A failed conversion may have left the state of its output behind.
        reset(file, Format::Xls);
        const void *h = nullptr;
        const int rc = freexl_open_info(QFile::encodeName(file).constData(), &h);
        if (rc != FREEXL_OK) {
            if (h)
                freexl_close(h);
            setError(error, QStringLiteral("无法读取 .xls 文件（FreeXL 错误 %1）").arg(rc));
            return false;
        }
        unsigned int count = 0, password = 0;
        freexl_get_info(h, FREEXL_BIFF_PASSWORD, &password);
        if (password == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(h);
            setError(error, QStringLiteral("工作簿已加密"));
            return false;
        }
        freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count && i < 4096; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(h, (unsigned short)i, &name);
            names_ << text(name ? name : "");
        }
        freexl_close(h);
        if (names_.isEmpty()) {
            setError(error, QStringLiteral("工作簿中没有工作表"));
            return false;
        }
        return true;
    }
    case Format::Xlsx:
        break;
    }

    ZipReader zip;
    QString why;
    if (!zip.openFile(file, &why)) {
        setError(error, why);
        return false;
    }
    // The workbook part, from the package relationships.
    QString workbook = QStringLiteral("xl/workbook.xml");
    {
        pugi::xml_document rels;
        if (zip.indexOf(QStringLiteral("_rels/.rels")) >= 0 && loadXml(zip, QStringLiteral("_rels/.rels"), &rels, nullptr))
            eachChild(child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node &r) {
                if (text(attr(r, "Type").value()).endsWith(QLatin1String("/officeDocument")))
                    workbook = resolveTarget(QString(), text(attr(r, "Target").value()));
            });
    }
    const QString base = workbook.contains(QLatin1Char('/')) ? workbook.section(QLatin1Char('/'), 0, -2) : QString();
    const QString relsPart =
        (base.isEmpty() ? QString() : base + QLatin1Char('/')) + QStringLiteral("_rels/")
        + workbook.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    QHash<QString, QString> targets;
    QString sharedPart, stylesPart;
    {
        pugi::xml_document rels;
        if (!loadXml(zip, relsPart, &rels, &why)) {
            setError(error, QStringLiteral("工作簿已损坏：%1").arg(why));
            return false;
        }
        eachChild(child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node &r) {
            const QString type = text(attr(r, "Type").value());
            const QString target = resolveTarget(base, text(attr(r, "Target").value()));
            targets.insert(text(attr(r, "Id").value()), target);
            if (type.endsWith(QLatin1String("/sharedStrings")))
                sharedPart = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPart = target;
        });
    }
    pugi::xml_document wb;
    if (!loadXml(zip, workbook, &wb, &why)) {
        setError(error, zip.indexOf(QStringLiteral("EncryptedPackage")) >= 0 ? QStringLiteral("工作簿已加密")
                                                                            : QStringLiteral("工作簿已损坏：%1").arg(why));
        return false;
    }
    const pugi::xml_node wbRoot = child(wb, "workbook");
    const QString d1904 = text(attr(child(wbRoot, "workbookPr"), "date1904").value()).toLower();
    date1904_ = d1904 == QLatin1String("1") || d1904 == QLatin1String("true");
    eachChild(child(wbRoot, "sheets"), "sheet", [&](const pugi::xml_node &s) {
        const QString part = targets.value(text(attr(s, "id").value()));
        if (part.isEmpty())
            return;
        names_ << text(attr(s, "name").value());
        parts_ << part;
    });
    if (names_.isEmpty()) {
        setError(error, QStringLiteral("工作簿中没有工作表"));
        return false;
    }
    if (!sharedPart.isEmpty() && zip.indexOf(sharedPart) >= 0) {
        pugi::xml_document sst;
        if (!loadXml(zip, sharedPart, &sst, &why)) {
            setError(error, QStringLiteral("工作簿已损坏：%1").arg(why));
            return false;
        }
        eachChild(child(sst, "sst"), "si", [&](const pugi::xml_node &si) { shared_ << stringItem(si); });
    }
    if (!stylesPart.isEmpty() && zip.indexOf(stylesPart) >= 0) {
        pugi::xml_document st;
        if (!loadXml(zip, stylesPart, &st, &why)) {
            setError(error, QStringLiteral("工作簿已损坏：%1").arg(why));
            return false;
        }
        const pugi::xml_node ss = child(st, "styleSheet");
        QHash<int, QString> codes;
        eachChild(child(ss, "numFmts"), "numFmt", [&](const pugi::xml_node &n) {
            codes.insert(attr(n, "numFmtId").as_int(), text(attr(n, "formatCode").value()));
        });
        eachChild(child(ss, "cellXfs"), "xf", [&](const pugi::xml_node &xf) {
            const int id = attr(xf, "numFmtId").as_int();
            dateStyles_ << dateKindOfFormat(id, codes.value(id));
        });
    }
    return true;
}

bool WorkbookReader::convertXls(const QString &file)
{
    auto dir = std::make_shared<QTemporaryDir>();
    if (!dir->isValid())
        return false;
    const QString out = convertLegacyFile(file, QStringLiteral("xlsx"), dir->filePath(QStringLiteral("out")));
    if (out.isEmpty() || !open(out))
        return false;
    converted_ = dir;  // kept while the sheets are read
    return true;
}

int WorkbookReader::sheetIndex(const QString &numberOrName) const
{
    bool ok = false;
    const int n = numberOrName.toInt(&ok);
    if (ok)
        return n >= 1 && n <= names_.size() ? n - 1 : -1;
    return int(names_.indexOf(numberOrName));
}

bool WorkbookReader::readSheet(int index, SheetData *sheet, QString *error) const
{
    *sheet = SheetData();
    if (index < 0 || index >= names_.size()) {
        setError(error, QStringLiteral("没有第 %1 个工作表").arg(index + 1));
        return false;
    }
    sheet->name = names_[index];
    switch (format_) {
    case Format::Unknown:
        setError(error, QStringLiteral("工作簿未打开"));
        return false;
    case Format::Csv: {
        QFile f(file_);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error, f.errorString());
            return false;
        }
        if (f.size() > kMaxCsvBytes) {
            setError(error, QStringLiteral("文件过大"));
            return false;
        }
        const QList<QStringList> rows = parseCsv(decodeText(f.readAll()));
        for (int r = 0; r < rows.size() && r < SheetData::kMaxRows; ++r)
            for (int c = 0; c < rows[r].size() && c < SheetData::kMaxColumns; ++c)
                sheet->setCell(r, c, rows[r][c]);
        return true;
    }
    case Format::Xls: {
        const void *h = nullptr;
        const int rc = freexl_open(QFile::encodeName(file_).constData(), &h);
        if (rc != FREEXL_OK) {
            if (h)
                freexl_close(h);
            setError(error, QStringLiteral("无法读取 .xls 文件（FreeXL 错误 %1）").arg(rc));
            return false;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(h, (unsigned short)index) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
            freexl_close(h);
            setError(error, QStringLiteral("无法读取工作表 %1").arg(sheet->name));
            return false;
        }
        for (unsigned int r = 0; r < rows && r < unsigned(SheetData::kMaxRows); ++r)
            for (unsigned short c = 0; c < cols && c < SheetData::kMaxColumns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                QString t;
                switch (v.type) {
                case FREEXL_CELL_INT: t = QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: t = text::shortestNumber(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME: t = text(v.value.text_value); break;
                case FREEXL_CELL_DATE: t = text(v.value.text_value).left(10); break;
                case FREEXL_CELL_DATETIME: {
                    t = text(v.value.text_value);
                    if (t.endsWith(QLatin1String(" 00:00:00")))
                        t.chop(9);
                    break;
                }
                default: break;
                }
                sheet->setCell(int(r), int(c), t);
            }
        freexl_close(h);
        // FreeXL gives formula cells no value: mark those that came out blank.
        const CellList formulas = xlsFormulaCells(file_).value(sheet->name);
        for (const auto &[row, column] : formulas)
            if (row < SheetData::kMaxRows && column < SheetData::kMaxColumns && sheet->cell(row, column).isEmpty()) {
                sheet->formulaWithoutValue.insert(SheetData::key(row, column));
                sheet->rows = std::max(sheet->rows, row + 1);
                sheet->columns = std::max(sheet->columns, column + 1);
            }
        return true;
    }
    case Format::Xlsx:
        break;
    }

    ZipReader zip;
    QString why;
    pugi::xml_document doc;
    if (!zip.openFile(file_, &why) || !loadXml(zip, parts_[index], &doc, &why)) {
        setError(error, QStringLiteral("无法读取工作表 %1：%2").arg(sheet->name, why));
        return false;
    }
    const pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
    int nextRow = 0;
    eachChild(data, "row", [&](const pugi::xml_node &row) {
        int r = nextRow;
        if (pugi::xml_attribute ra = attr(row, "r")) {
            const int n = ra.as_int();
            if (n >= 1 && n <= SheetData::kMaxRows)
                r = n - 1;
        }
        nextRow = r + 1;
        int nextCol = 0;
        eachChild(row, "c", [&](const pugi::xml_node &c) {
            int cr = r, cc = nextCol;
            if (pugi::xml_attribute ref = attr(c, "r"))
                if (!parseRef(ref.value(), &cr, &cc)) {
                    cr = r;
                    cc = nextCol;
                }
            nextCol = cc + 1;
            const char *type = attr(c, "t").value();
            const char *v = child(c, "v").child_value();
            const bool hasValue = child(c, "v");
            QString t;
            if (std::strcmp(type, "s") == 0) {
                bool ok = false;
                const int i = text(v).trimmed().toInt(&ok);
                if (ok && i >= 0 && i < shared_.size())
                    t = shared_[i];
            } else if (std::strcmp(type, "inlineStr") == 0) {
                t = stringItem(child(c, "is"));
            } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0) {
                t = text(v);
            } else if (std::strcmp(type, "b") == 0) {
                if (hasValue)
                    t = std::strcmp(v, "0") == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
            } else if (std::strcmp(type, "d") == 0) {
                t = text(v);
                if (t.size() > 10 && t.mid(10).startsWith(QLatin1String("T00:00:00")))
                    t = t.left(10);
                else
                    t.replace(QLatin1Char('T'), QLatin1Char(' '));
            } else if (hasValue) {
                bool ok = false;
                const double d = QLocale::c().toDouble(text(v).trimmed(), &ok);
                if (!ok) {
                    t = text(v);
                } else {
                    const int s = attr(c, "s").as_int();
                    const int kind = s >= 0 && s < dateStyles_.size() ? dateStyles_[s] : 0;
                    t = kind ? serialText(d, date1904_, kind) : text::shortestNumber(d);
                }
            }
            if (!hasValue && child(c, "f") && t.isEmpty())
                sheet->formulaWithoutValue.insert(SheetData::key(cr, cc));
            sheet->setCell(cr, cc, t);
        });
    });
    return true;
}

} // namespace qorvel::office
