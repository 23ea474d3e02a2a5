#pragma once

#include "documents/Documents.h"
#include "office/ZipArchive.h"
#include "support/TestDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

namespace qorvel::test {

// A database without sample records, a folder for source files and a
// separate folder standing for the application folder.
struct DocumentsFixture : ::testing::Test {
    TestDb t{false};
    Database &db = t.db();
    QTemporaryDir files;

    // Writes a file of the given content and modification time.
    QString makeFile(const QString &name, const QByteArray &content,
                     const QDateTime &modified = QDateTime(QDate(2024, 6, 1), QTime(10, 20, 30)))
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        f.close();
        QFile g(path);
        if (g.open(QIODevice::ReadWrite))
            g.setFileTime(modified, QFileDevice::FileModificationTime);
        return path;
    }

    // A row with the given archive written directly (as an old database or
    // another program may hold it).
    qint64 insertRaw(const QString &fileName, const QByteArray &archive, qint64 sbid = 0, int fLx = 1)
    {
        db.exec(QStringLiteral("INSERT INTO tb_File (fileName,fExt,text1,creatTime,sbid,fLx,Binfile) "
                               "VALUES (?,?,'','2020-01-01 00:00:00',?,?,?)"),
                {fileName, QStringLiteral(".") + QFileInfo(fileName).suffix(), sbid, fLx, archive});
        return db.scalar(QStringLiteral("SELECT max(id) FROM tb_File")).toLongLong();
    }

    int documentCount() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_File")).toInt(); }
};

// One-entry archive with fields patched afterwards: the local header sits at
// 0, the central header is found by its signature.
inline QByteArray archiveOf(const office::ZipNewEntry &e)
{
    QByteArray a;
    QString error;
    if (!office::writeZip({e}, &a, &error))
        ADD_FAILURE() << error.toStdString();
    return a;
}

enum class ZipField { Crc, CompressedSize, Size };
inline void patch(QByteArray &a, ZipField field, quint32 value)
{
    const int local = field == ZipField::Crc ? 14 : field == ZipField::CompressedSize ? 18 : 22;
    qToLittleEndian(value, a.data() + local);
    const qsizetype central = a.indexOf(QByteArray("PK\x01\x02", 4));
    if (central < 0) {
        ADD_FAILURE() << "no central header";
        return;
    }
    qToLittleEndian(value, a.data() + central + local + 2);
}

// Every file below dir, recursively.
inline QStringList filesBelow(const QString &dir)
{
    QStringList l;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        l << it.next();
    return l;
}

} // namespace qorvel::test
