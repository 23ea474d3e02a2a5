// "cells" and "import": worksheets as the equipment import reads them, and
// the import itself, through the same core as the import dialog.
#include "cli/Command.h"

#include "data/DataModule.h"
#include "equipment/EquipmentImport.h"
#include "office/SheetReader.h"

#include <QFileInfo>

namespace qorvel::cli {

namespace {

QString escaped(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    return s;
}

// "A-K"; false when malformed.
bool parseColumns(const QString &text, int *from, int *to)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    *from = office::columnNumber(parts[0]);
    *to = office::columnNumber(parts[1]);
    return *from >= 0 && *to >= 0;
}

struct SheetArgs {
    QString sheet;
    bool hasSheet = false;
    equipment::ImportBlock block;
};

// The options shared by both commands; false with a message (exit 2).
bool takeSheetArgs(Args &args, SheetArgs *s, QTextStream &err)
{
    QString rows, columns;
    s->hasSheet = args.take(QStringLiteral("--sheet"), &s->sheet);
    if (args.take(QStringLiteral("--rows"), &rows) && !parseRowRange(rows.trimmed(), &s->block.firstRow, &s->block.lastRow)) {
        err << "--rows 应为 起始行-结束行: " << rows << "\n";
        return false;
    }
    if (args.take(QStringLiteral("--columns"), &columns)
        && !parseColumns(columns, &s->block.firstColumn, &s->block.lastColumn)) {
        err << "--columns 应为 起始列-结束列（如 A-K）: " << columns << "\n";
        return false;
    }
    return true;
}

// Opens the file and reads the sheet; exit code on failure, -1 on success.
int readSheet(const QString &file, const SheetArgs &s, office::SheetData *sheet, QTextStream &err)
{
    if (!QFileInfo(file).isFile()) {
        err << equipment::fileOpenFailedMessage() << " " << file << "\n";
        return BadInput;
    }
    office::WorkbookReader reader;
    QString error;
    if (!reader.open(file, &error)) {
        err << equipment::fileOpenFailedMessage() << " " << error << "\n";
        return Failed;
    }
    const int index = s.hasSheet ? reader.sheetIndex(s.sheet) : 0;
    if (index < 0) {
        err << "没有这个工作表: " << s.sheet << "\n";
        return BadInput;
    }
    if (!reader.readSheet(index, sheet, &error)) {
        err << equipment::fileOpenFailedMessage() << " " << error << "\n";
        return Failed;
    }
    return -1;
}

int runCells(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    SheetArgs s;
    // Without options the whole used area is printed.
    s.block.firstRow = 1;
    s.block.lastRow = -1;
    s.block.firstColumn = 0;
    s.block.lastColumn = -1;
    if (!takeSheetArgs(args, &s, err))
        return BadInput;
    if (!args.leftoverOption().isEmpty() || args.positional().size() != 1) {
        err << "用法: qorvel-cli cells FILE [--sheet N|NAME] [--rows FROM-TO] [--columns FROM-TO]\n";
        return BadInput;
    }
    office::SheetData sheet;
    const int rc = readSheet(args.positional()[0], s, &sheet, err);
    if (rc >= 0)
        return rc;
    equipment::ImportBlock b = s.block;
    if (b.lastRow < 0)
        b.lastRow = sheet.rows;
    if (b.lastColumn < 0)
        b.lastColumn = sheet.columns - 1;
    for (const QStringList &row : equipment::blockCells(sheet, b)) {
        QStringList cells;
        for (const QString &c : row)
            cells << escaped(c);
        out << cells.join(QLatin1Char('\t')) << "\n";
    }
    // Never silent about what the reader could not take.
    const QStringList missing = equipment::formulaCellsWithoutValue(sheet, b);
    if (!missing.isEmpty())
        err << missing.size() << "个公式单元格无法读取，已留空: " << QStringList(missing.mid(0, 20)).join(QLatin1Char(' '))
            << (missing.size() > 20 ? " ..." : "") << "\n";
    return Ok;
}

int runImport(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral(
        "用法: qorvel-cli import DB FILE [--sheet N|NAME] [--rows FROM-TO] [--columns FROM-TO] [--header-row N] "
        "[COL=CAPTION ...]\n");
    Args args(argList);
    SheetArgs s;
    if (!takeSheetArgs(args, &s, err))
        return BadInput;
    QString header;
    const bool hasHeader = args.take(QStringLiteral("--header-row"), &header);
    if (!args.leftoverOption().isEmpty()) {
        err << "未知选项: " << args.leftoverOption() << "\n" << usage;
        return BadInput;
    }
    QStringList pos = args.positional();
    if (pos.size() < 2) {
        err << usage;
        return BadInput;
    }
    const QString dbFile = pos.takeFirst();
    const QString file = pos.takeFirst();
    bool ok = true;
    const int headerRow = hasHeader ? header.toInt(&ok) : 0;
    if (!ok || (hasHeader && headerRow < 1)) {
        err << "--header-row 应为行号: " << header << "\n";
        return BadInput;
    }
    const QString check = equipment::checkImport(s.block);
    if (!check.isEmpty()) {
        err << check << "\n";
        return BadInput;
    }
    office::SheetData sheet;
    const int rc = readSheet(file, s, &sheet, err);
    if (rc >= 0)
        return rc;
    QList<int> mapping = hasHeader ? equipment::mappingFromHeader(sheet, headerRow, s.block)
                                   : QList<int>(s.block.columnCount(), 0);
    for (const QString &m : pos) {
        const int eq = int(m.indexOf(QLatin1Char('=')));
        const int column = eq > 0 ? office::columnNumber(m.left(eq)) : -1;
        const int attribute = eq > 0 ? equipment::attributeNumber(m.mid(eq + 1)) : 0;
        if (column < 0 || attribute == 0) {
            err << "应为 列=设备属性（如 B=设备名称）: " << m << "\n";
            return BadInput;
        }
        if (column < s.block.firstColumn || column > s.block.lastColumn) {
            err << "列不在导入范围内: " << m << "\n";
            return BadInput;
        }
        mapping[column - s.block.firstColumn] = attribute;
    }
    if (!std::any_of(mapping.cbegin(), mapping.cend(), [](int a) { return a > 0; })) {
        err << equipment::noMappingMessage() << "\n";
        return BadInput;
    }
    DataModule dm;
    if (!openDatabase(dbFile, dm, err))
        return BadInput;
    const equipment::ImportResult r = equipment::importEquipment(dm.db(), sheet, s.block, mapping);
    if (!r.ok) {
        err << r.error << "\n";
        return Failed;
    }
    out << equipment::importMessage(r) << "\n";
    return Ok;
}

} // namespace

static Registrar regCells({QStringLiteral("cells"), QStringLiteral("FILE [--sheet N|NAME] [--rows FROM-TO] [--columns FROM-TO]"),
                           QStringLiteral("按导入时的读法输出工作表（.xlsx/.xls/.csv）的单元格，制表符分隔，"
                                          "单元格中的制表符、换行和 \\ 写作 \\t、\\n、\\\\。"),
                           runCells});
static Registrar regImport({QStringLiteral("import"),
                            QStringLiteral("DB FILE [--sheet N|NAME] [--rows FROM-TO] [--columns FROM-TO] "
                                           "[--header-row N] [COL=CAPTION ...]"),
                            QStringLiteral("从工作簿导入设备（同“从Excel文件导入设备”；默认第2-100行、A-K列），"
                                           "输出“共导入N个设备。”；全部成功或全部不导入。"),
                            runImport});

} // namespace qorvel::cli
