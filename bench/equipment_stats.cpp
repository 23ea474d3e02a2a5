// Equipment statistics over a large register.
//
//   build/bench/bench_equipment_stats [Empty.db] [equipment] [maintenance]
//
// Copies the template into a temporary folder, generates the demonstration
// data with 100,000 pieces of equipment and keeps 50,000 of its maintenance
// records, sets eight ranges of asset value and of purchase date, then counts
// three grids both ways: grouped (what the panel and the command line do)
// and with one count statement per cell. Prints both times and their ratio,
// then the maintenance grid again after deleting every hundredth piece of
// equipment, whose ids then have gaps.

#include "BenchDb.h"
#include "data/DemoData.h"
#include "equipment/EquipmentStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace qorvel;
using namespace qorvel::equipment;
using bench::medianMs;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString templ = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::defaultTemplate();
    const int total = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int repairs = argc > 3 ? std::atoi(argv[3]) : 50000;
    QTemporaryDir dir;
    DataModule dm;
    if (!bench::openTemplateCopy(templ, dir.path(), dm))
        return 1;
    Database &db = dm.db();

    QElapsedTimer gen;
    gen.start();
    bench::generateEquipmentBook(db, total);
    db.exec(QStringLiteral("DELETE FROM tb_wx WHERE id NOT IN (SELECT id FROM tb_wx ORDER BY id LIMIT ?)"), {repairs});
    // Eight purchase periods (the template has six); the asset value ranges
    // of the template are eight already.
    savePeriodRanges(db, QStringLiteral("GZSJ"),
                     {PeriodRange{3, {}, {}}, PeriodRange{4, {}, {}}, PeriodRange{6, {}, {}}, PeriodRange{8, {}, {}},
                      PeriodRange{9, {}, {}}, PeriodRange{11, {}, {}}, PeriodRange{13, {}, {}},
                      PeriodRange{2, QStringLiteral("2015-01-01"), QStringLiteral("2020-01-01")}});
    db.exec(QStringLiteral("ANALYZE"));
    std::printf("%lld pieces of equipment, %lld maintenance records, generated in %.1f s\n\n",
                db.scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong(),
                db.scalar(QStringLiteral("SELECT count(*) FROM tb_wx")).toLongLong(), gen.elapsed() / 1000.0);

    const QDate today = QDate::currentDate();
    const struct {
        const char *what;
        int main, secondary;
    } grids[] = {
        {"设备类型 x 使用状况", DimType, DimState},
        {"资产原值 x 购置时间", DimCost, DimBought},
        {"维修级别 x 送修时间", DimRepairLevel, DimRepairDate},
    };
    std::printf("%-24s %7s %12s %12s %8s\n", "grid (main x secondary)", "cells", "grouped ms", "per cell ms", "ratio");
    auto measure = [&](const auto &g) {
        StatGrid grouped = buildStatGrid(db, g.main, g.secondary, today);
        StatGrid perCell = grouped;
        const double a = medianMs([&] { countStatGrid(db, grouped, {}); }, 7);
        const double b = medianMs([&] { countStatGridPerCell(db, perCell, {}); }, 3);
        if (grouped.counts != perCell.counts) {
            std::fprintf(stderr, "%s: the two counts differ\n", g.what);
            return false;
        }
        const QByteArray label = QString::fromUtf8(g.what).toUtf8();
        std::printf("%-24s %7d %12.2f %12.2f %7.1fx\n", label.constData(), grouped.rowCount() * grouped.columnCount(),
                    a, b, b / a);
        return true;
    };
    for (const auto &g : grids)
        if (!measure(g))
            return 1;
    // A register whose ids have gaps (every hundredth piece of equipment
    // deleted with its records): the maintenance records are then matched to
    // the equipment through a list of its ids rather than their span.
    db.exec(QStringLiteral("DELETE FROM tb_wx WHERE sbid % 100 = 0"));
    db.exec(QStringLiteral("DELETE FROM tb_sb WHERE id % 100 = 0"));
    std::printf("\nwith gaps in the ids (%lld pieces of equipment, %lld maintenance records):\n",
                db.scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong(),
                db.scalar(QStringLiteral("SELECT count(*) FROM tb_wx")).toLongLong());
    if (!measure(grids[2]))
        return 1;
    return 0;
}
