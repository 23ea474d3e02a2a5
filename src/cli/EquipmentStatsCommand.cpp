// qorvel-cli equipment stats: the statistics panel of the equipment page on
// the same core (grouped counting, the reverse lookup of a cell).
#include "cli/Command.h"
#include "cli/EquipmentSelection.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "office/FormSheet.h"
#include "equipment/EquipmentStatistics.h"

#include <QDate>

namespace qorvel::cli {

namespace {

const char *kStatsUsage =
    "用法: qorvel-cli equipment stats DB --main I --secondary J [SELECTION] [--today YYYY-MM-DD] [--cell R,C --ids]\n"
    "  I、J 为统计方式：0 设备类型，1 设备标识，2 资产原值，3 资产净值，4 购置时间，5 总功率，6 使用状况，\n"
    "  7 维修级别，8 送修时间。--cell R,C --ids 列出该单元格（行、列从 1 起）反查到的设备 id。\n";

bool parseDimension(const QString &text, int *dimension)
{
    bool ok = false;
    *dimension = text.toInt(&ok);
    return ok && *dimension >= 0 && *dimension < equipment::StatDimensionCount;
}

// "R,C" with both from 1.
bool parseCell(const QString &text, int *row, int *column)
{
    const QStringList rc = text.split(QLatin1Char(','));
    bool okRow = false, okColumn = false;
    if (rc.size() == 2) {
        *row = rc.at(0).trimmed().toInt(&okRow);
        *column = rc.at(1).trimmed().toInt(&okColumn);
    }
    return okRow && okColumn && *row >= 1 && *column >= 1;
}

int runStats(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const bool idsOnly = args.takeFlag(QStringLiteral("--ids"));
    QString mainText, secondaryText, todayText, cellText;
    const bool hasMain = args.take(QStringLiteral("--main"), &mainText);
    const bool hasSecondary = args.take(QStringLiteral("--secondary"), &secondaryText);
    const bool hasToday = args.take(QStringLiteral("--today"), &todayText);
    const bool hasCell = args.take(QStringLiteral("--cell"), &cellText);
    EquipmentSelection selection;
    if (!takeEquipmentSelection(args, &selection, err)) {
        err << kStatsUsage << kSelectionUsage;
        return BadInput;
    }
    const QStringList pos = args.positional();
    int main = -1, secondary = -1, row = 0, column = 0;
    QDate today = Clock::current().today();
    if (hasToday)
        today = todayText.size() == 10 ? QDate::fromString(todayText, Qt::ISODate) : QDate();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1 || !hasMain || !hasSecondary ||
        !parseDimension(mainText, &main) || !parseDimension(secondaryText, &secondary) || !today.isValid() ||
        (hasCell && !parseCell(cellText, &row, &column)) || hasCell != idsOnly) {
        err << kStatsUsage << kSelectionUsage;
        return BadInput;
    }
    DataModule dm;
    if (!openDatabase(pos.first(), dm, err))
        return BadInput;
    try {
        SqlCondition filter;
        if (!selectionFilter(dm.db(), selection, &filter, err))
            return BadInput;
        equipment::StatGrid grid = equipment::buildStatGrid(dm.db(), main, secondary, today);
        if (hasCell) {
            if (row > grid.rowCount() || column > grid.columnCount()) {
                err << "单元格超出统计表: " << cellText << "\n";
                return BadInput;
            }
            for (qint64 id : equipment::equipmentIds(dm.db(), filter && equipment::cellCondition(grid, row, column)))
                out << id << "\n";
            return Ok;
        }
        equipment::countStatGrid(dm.db(), grid, filter);
        out << office::formToCsv(equipment::statGridForm(grid));
        return Ok;
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
}

} // namespace

static Registrar stats({QStringLiteral("equipment stats"),
                        QStringLiteral("DB --main I --secondary J [SELECTION] [--today YYYY-MM-DD] [--cell R,C --ids]"),
                        QStringLiteral("按两种统计方式统计设备台数（CSV，同统计面板），或列出一个单元格反查到的设备。"),
                        runStats});

} // namespace qorvel::cli
