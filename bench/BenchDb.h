#pragma once

// Shared by the benchmark programs: a temporary application folder holding a
// copy of the template database, opened in a DataModule.
#include "data/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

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

} // namespace qorvel::bench
