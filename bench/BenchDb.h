#pragma once

// Shared by the benchmark programs: a temporary application folder holding a
// copy of the template database, opened in a DataModule.
#include "data/DataModule.h"
#include "data/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace qorvel::bench {

// The template built beside the programs (build/bin/Db/Empty.db).
inline QString defaultTemplate()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Db/Empty.db"));
}

// Copies templ to folder/Db/Ny.db and opens it; prints the reason and
// returns false when that fails.
inline bool openTemplateCopy(const QString &templ, const QString &folder, DataModule &dm)
{
    QDir().mkpath(folder + QStringLiteral("/Db"));
    const QString file = folder + QStringLiteral("/Db/Ny.db");
    if (!QFile::copy(templ, file)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(templ));
        return false;
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    if (!dm.openFile(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    dm.setAppFolder(folder);
    return true;
}

// The equipment book of the equipment benchmarks: 200 departments, one
// year of energy data and `equipment` pieces of equipment with their
// maintenance records and meters, in place of the template's sample data.
inline DemoCounts generateEquipmentBook(const Database &db, int equipment)
{
    DemoOptions o;
    o.departments = 200;
    o.years = 1;
    o.equipment = equipment;
    o.replace = true;
    return generateDemoData(db, o);
}

// Milliseconds one call takes.
inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Milliseconds of each of several runs of f, fastest first.
inline QList<double> sortedTimesMs(const std::function<void()> &f, int runs)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i)
        ms << timeMs(f);
    std::sort(ms.begin(), ms.end());
    return ms;
}

// Median of several runs of f, in milliseconds.
inline double medianMs(const std::function<void()> &f, int runs)
{
    const QList<double> ms = sortedTimesMs(f, runs);
    return ms[ms.size() / 2];
}

// Runs f several times and prints the median and the slowest time.
inline void report(const char *what, const std::function<void()> &f, int runs = 7)
{
    const QList<double> ms = sortedTimesMs(f, runs);
    std::printf("%-58s median %8.2f ms   max %8.2f ms\n", what, ms[ms.size() / 2], ms.last());
}

} // namespace qorvel::bench
