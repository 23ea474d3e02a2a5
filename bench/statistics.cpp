// Benchmark of the energy statistics tables over a generated data set
// (200 departments x 10 years by default): the summary table (for a year, a
// quarter, a month and a range across a year boundary) and the
// department statistics tables computed with one statement set per department
// and with a few grouped statements, side by side, and checked to be equal.
//
//   bench_statistics [--departments N] [--years N] [--runs N] [--db FILE]
#include "BenchDb.h"
#include "data/DataModule.h"
#include "data/DemoData.h"
#include "energy/Statistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qorvel;
using namespace qorvel::energy;

namespace {

double medianSeconds(int runs, const std::function<void()> &f)
{
    return bench::medianMs(f, runs) / 1e3;
}

bool sameGrid(const office::FormGrid &a, const office::FormGrid &b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c)
            if (a.text(c, r) != b.text(c, r))
                return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto option = [&](const QString &name, int fallback) {
        const int i = static_cast<int>(args.indexOf(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int departments = option(QStringLiteral("--departments"), 200);
    const int years = option(QStringLiteral("--years"), 10);
    const int runs = std::max(1, option(QStringLiteral("--runs"), 5));
    const int dbAt = static_cast<int>(args.indexOf(QStringLiteral("--db")));

    const QString appFolder = QDir(app.applicationDirPath() + QStringLiteral("/../bin")).absolutePath() + '/';
    QTemporaryDir tmp;
    QString file = dbAt >= 0 && dbAt + 1 < args.size() ? args[dbAt + 1] : QString();
    DataModule dm;
    QString error;
    if (file.isEmpty()) {
        file = tmp.path() + QStringLiteral("/Ny.db");
        if (!QFile::copy(appFolder + QStringLiteral("Db/Empty.db"), file)) {
            std::fprintf(stderr, "cannot copy the template from %s\n", qPrintable(appFolder));
            return 1;
        }
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!dm.openFile(file, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        DemoOptions o;
        o.departments = departments;
        o.years = years;
        o.lastYear = 2025;
        // Without the template's sample registrations, whose later year would
        // otherwise be the "year" measured.
        o.replace = true;
        o.equipment = 0;
        QElapsedTimer t;
        t.start();
        const DemoCounts c = generateDemoData(dm.db(), o);
        std::printf("generated %d departments, %d registrations, %d lines in %.2f s\n", c.departments,
                    c.registrations, c.registrationLines, t.nsecsElapsed() / 1e9);
    } else if (!dm.openFile(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const Database &db = dm.db();
    const int lastYear = db.scalar(QStringLiteral("SELECT max(timey) FROM tb_nhdjb")).toInt();
    const PeriodRange year = PeriodRange::year(lastYear);
    const PeriodRange custom = PeriodRange::custom(lastYear - 1, 11, lastYear, 2);

    int failures = 0;
    double yearGrouped = 0;
    auto summary = [&](const char *name, const PeriodRange &range) {
        TableResult fast, slow;
        const double tSlow = medianSeconds(runs, [&] {
            slow = buildSummaryTable(db, appFolder, range, nullptr, SummaryForm::PerDepartment);
        });
        const double tFast = medianSeconds(runs, [&] {
            fast = buildSummaryTable(db, appFolder, range, nullptr, SummaryForm::Grouped);
        });
        const bool same = fast.status == TableResult::Ok && sameGrid(fast.grid, slow.grid);
        failures += same ? 0 : 1;
        if (yearGrouped == 0)
            yearGrouped = tFast;
        std::printf("summary table %-8s per-department %8.1f ms   grouped %7.1f ms (%4.2f x the year's)   "
                    "ratio %5.1fx   %s\n",
                    name, tSlow * 1e3, tFast * 1e3, tFast / yearGrouped, tSlow / tFast,
                    same ? "identical" : "DIFFERENT");
    };
    // Every kind of range: the grouped form should be as fast for each as for
    // a year (the cross-year range goes by the month number index).
    summary("year", year);
    summary("quarter", PeriodRange::quarter(lastYear, 4));
    summary("month", PeriodRange::month(lastYear, 6));
    summary("Nov-Feb", custom);

    QHash<qint64, QList<EnergyTypeFigures>> perDept, grouped;
    const double tSlow = medianSeconds(runs, [&] { perDept = statisticsFiguresPerDepartment(db, year); });
    const double tFast = medianSeconds(runs, [&] { grouped = statisticsFiguresForAll(db, year); });
    // Compare the tables as drawn.
    bool same = perDept.size() == grouped.size();
    const QList<EnergyType> types = loadEnergyTypes(db);
    for (auto it = perDept.cbegin(); same && it != perDept.cend(); ++it) {
        office::FormGrid a, b;
        office::loadFormTemplate(statisticsTemplateFile(appFolder), &a);
        b = a;
        drawStatisticsTable(a, types, it.value(), year.text(), QString());
        drawStatisticsTable(b, types, grouped.value(it.key()), year.text(), QString());
        same = sameGrid(a, b);
    }
    failures += same ? 0 : 1;
    std::printf("statistics tables of all %lld departments, year: per-department %8.1f ms   grouped %7.1f ms   "
                "ratio %5.1fx   %s\n",
                static_cast<long long>(perDept.size()), tSlow * 1e3, tFast * 1e3, tSlow / tFast,
                same ? "identical" : "DIFFERENT");
    return failures == 0 ? 0 : 1;
}
