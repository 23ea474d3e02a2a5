#include "cli/Command.h"

#include "data/DataModule.h"
#include "energy/Plan.h"

namespace qorvel::cli {

using namespace qorvel::energy;

namespace {

bool readInt(const QString &text, int lo, int hi, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

int runPlan(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    QString typeText, deptText, yearText, monthText;
    const bool hasType = args.take(QStringLiteral("--type"), &typeText);
    const bool hasDept = args.take(QStringLiteral("--dept"), &deptText);
    const bool hasYear = args.take(QStringLiteral("--year"), &yearText);
    const bool hasMonth = args.take(QStringLiteral("--month"), &monthText);
    const QStringList pos = args.positional();
    const QString usage = QStringLiteral("用法: qorvel-cli plan DB --type 1|2 --dept ID --year Y [--month M]\n");
    if (pos.size() != 1 || !args.leftoverOption().isEmpty() || !hasType || !hasDept || !hasYear) {
        err << usage;
        return BadInput;
    }
    PlanKey key;
    bool deptOk = false;
    key.departmentId = deptText.trimmed().toLongLong(&deptOk);
    if (!readInt(typeText, AnnualPlan, MonthlyPlan, &key.type)) {
        err << "计划类型须为 1（年计划）或 2（月计划）: " << typeText << "\n";
        return BadInput;
    }
    if (!deptOk || key.departmentId < 0) {
        err << "部门编号须为非负整数（0 表示全企业）: " << deptText << "\n";
        return BadInput;
    }
    if (!readInt(yearText, 1900, 2100, &key.year)) {
        err << "年份须在 1900 至 2100 之间: " << yearText << "\n";
        return BadInput;
    }
    if (key.type == MonthlyPlan) {
        if (!hasMonth || !readInt(monthText, 1, 12, &key.month)) {
            err << "月计划须给出 1 至 12 的月份 (--month)\n";
            return BadInput;
        }
    } else if (hasMonth) {
        err << "年计划不带月份\n";
        return BadInput;
    }

    DataModule dm;
    if (!openDatabase(pos.first(), dm, err))
        return BadInput;
    try {
        if (key.departmentId != 0 && findPlanId(dm.db(), key) == 0
            && !dm.db().scalar(QStringLiteral("SELECT ID FROM tb_dwTree WHERE ID=?"), {key.departmentId}).isValid()) {
            err << "没有编号为 " << key.departmentId << " 的部门，也没有它的这份计划\n";
            return BadInput;
        }
        const PlanSheet s = loadPlan(dm.db(), dm.energyTypes(), key);
        const char *captions[] = {"上年同期实耗", "本年预计"};
        for (int r = LastYearRow; r <= PlannedRow; ++r) {
            out << captions[r];
            for (int c = 0; c < kSummaryFigures; ++c)
                out << '\t' << figureDisplay(s.summary[r][c]);
            out << '\n';
        }
        for (const PlanLine &line : s.lines) {
            out << line.cells[LineNameCol].toString() << '\t' << line.cells[LineUnitCol].toString();
            for (int c = LineLastQtyCol; c < kLineColumns; ++c)
                out << '\t' << figureDisplay(line.cells[c]);
            out << '\n';
        }
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
    return Ok;
}

} // namespace

static Registrar reg({QStringLiteral("plan"), QStringLiteral("DB --type 1|2 --dept ID --year Y [--month M]"),
                      QStringLiteral("按计划对话框的载入方式输出一份能耗计划（已有计划，或带上年同期实耗的新计划）；"
                                     "制表符分隔，空格即空值；--dept 0 表示全企业。"),
                      runPlan});

} // namespace qorvel::cli
