#include "documents/Documents.h"

#include "app/Seams.h"
#include "app/SeamsErrors.h"
#include "data/Database.h"
#include "office/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace qorvel::documents {

QString fileNotFoundMessage() { return QStringLiteral("没有找到对应的文件！"); }
QString fileTooLargeMessage() { return QStringLiteral("文件过大，请压缩处理。"); }
QString extractFailedMessage() { return QStringLiteral("解压失败!"); }
QString savedMessage() { return QStringLiteral("文档已经保存到指定位置!"); }
QString deleteQuestion() { return QStringLiteral("确认删除该文档？"); }
QString noSelectionToOpenMessage() { return QStringLiteral("请选择要打开的文档!"); }
QString noSelectionToSaveMessage() { return QStringLiteral("请选择要保存的文档!"); }
QString noSelectionToDeleteMessage() { return QStringLiteral("请选择要删除的文件"); }
QString sizeNotice()
{
    return QStringLiteral("注意：为避免数据库过大，文档附件大小限制在 500 kb 以内，较大的文件请先压缩处理。");
}

namespace {

const QString kListColumns = QStringLiteral("SELECT id,fileName,text1,creatTime,sbid,fLx,fExt FROM tb_File");

QList<DocumentRow> readRows(QSqlQuery &q)
{
    QList<DocumentRow> rows;
    while (q.next()) {
        DocumentRow r;
        r.id = q.value(0).toLongLong();
        r.fileName = q.value(1).toString();
        r.text1 = q.value(2).toString();
        r.creatTime = q.value(3).toString();
        r.sbid = q.value(4).toLongLong();
        r.fLx = q.value(5).toInt();
        r.fExt = q.value(6).toString();
        rows << r;
    }
    return rows;
}

bool isDeviceName(const QString &base)
{
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    const QString u = base.toUpper();
    if (devices.contains(u))
        return true;
    return u.size() == 4 && (u.startsWith(QLatin1String("COM")) || u.startsWith(QLatin1String("LPT")))
        && u[3] >= QLatin1Char('1') && u[3] <= QLatin1Char('9');
}

// Writes content to path (replacing it) and dates it; false with the reason.
bool writeFile(const QString &path, const QByteArray &content, const QDateTime &modified, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) {
        setError(error, QStringLiteral("无法写入 %1（%2）").arg(QDir::toNativeSeparators(path), f.errorString()));
        return false;
    }
    if (modified.isValid()) {
        QFile done(path);
        if (done.open(QIODevice::ReadWrite))
            done.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

// Reads the row and its archive and unpacks it.
bool unpackStored(const Database &db, qint64 id, DocumentRow *row, UnpackedFile *file, QString *reason)
{
    if (!findDocument(db, id, row)) {
        setError(reason, QStringLiteral("文档不存在（id %1）").arg(id));
        return false;
    }
    return unpackDocument(db.scalar(QStringLiteral("SELECT Binfile FROM tb_File WHERE id=?"), {id}).toByteArray(), file,
                          reason);
}

} // namespace

QList<DocumentRow> listDocuments(const Database &db, const QString &search)
{
    QSqlQuery q = search.isEmpty()
        ? db.exec(kListColumns + QStringLiteral(" ORDER BY id"))
        : db.exec(kListColumns + QStringLiteral(" WHERE fileName LIKE '%' || ? || '%' ORDER BY id"), {search});
    return readRows(q);
}

QList<DocumentRow> listEquipmentDocuments(const Database &db, qint64 equipmentId)
{
    QSqlQuery q = db.exec(kListColumns + QStringLiteral(" WHERE fLx=1 AND sbid=? ORDER BY id"), {equipmentId});
    return readRows(q);
}

bool findDocument(const Database &db, qint64 id, DocumentRow *row)
{
    QSqlQuery q = db.exec(kListColumns + QStringLiteral(" WHERE id=?"), {id});
    const QList<DocumentRow> rows = readRows(q);
    if (rows.isEmpty())
        return false;
    *row = rows.first();
    return true;
}

IconKind iconKind(const QString &fExt)
{
    const QString e = fExt.toLower();
    if (e == QLatin1String(".xls") || e == QLatin1String(".xlsx"))
        return IconKind::Excel;
    if (e == QLatin1String(".doc") || e == QLatin1String(".docx"))
        return IconKind::Word;
    if (e == QLatin1String(".ppt") || e == QLatin1String(".pptx"))
        return IconKind::PowerPoint;
    if (e == QLatin1String(".jpg") || e == QLatin1String(".bmp") || e == QLatin1String(".png")
        || e == QLatin1String(".jpeg"))
        return IconKind::Picture;
    if (e == QLatin1String(".pdf"))
        return IconKind::Pdf;
    return IconKind::Other;
}

bool packDocument(const QString &fileName, const QByteArray &content, const QDateTime &modified,
                  QByteArray *archive, QString *error)
{
    return office::writeZip({office::ZipNewEntry{.name = fileName, .data = content, .modified = modified}}, archive,
                            error);
}

AddResult addDocument(Database &db, const NewDocument &doc)
{
    AddResult r;
    const QFileInfo fi(doc.path.trimmed());
    if (doc.path.trimmed().isEmpty() || !fi.exists() || !fi.isFile()) {
        r.status = AddStatus::NotFound;
        r.message = fileNotFoundMessage();
        return r;
    }
    if (fi.size() > kMaxDocumentBytes) {
        r.status = AddStatus::TooLarge;
        r.message = fileTooLargeMessage();
        return r;
    }
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = AddStatus::Failed;
        r.message = QStringLiteral("无法读取文件 %1（%2）").arg(QDir::toNativeSeparators(fi.absoluteFilePath()),
                                                              f.errorString());
        return r;
    }
    // The file may have grown since it was measured: read one byte past the
    // limit to know.
    const QByteArray content = f.read(kMaxDocumentBytes + 1);
    if (content.size() > kMaxDocumentBytes) {
        r.status = AddStatus::TooLarge;
        r.message = fileTooLargeMessage();
        return r;
    }
    QByteArray archive;
    QString error;
    if (!packDocument(fi.fileName(), content, fi.lastModified(), &archive, &error)) {
        r.status = AddStatus::Failed;
        r.message = QStringLiteral("压缩失败：%1").arg(error);
        return r;
    }
    const QString ext = fi.suffix().isEmpty() ? QString() : QStringLiteral(".") + fi.suffix();
    const QDateTime created = doc.created.isValid() ? doc.created : Clock::current().now();
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_File (fileName,fExt,text1,creatTime,sbid,fLx,Binfile) "
                                         "VALUES (?,?,?,?,?,1,?)"),
                          {fi.fileName(), ext, doc.note, created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           doc.equipmentId, archive});
    r.status = AddStatus::Stored;
    r.id = q.lastInsertId().toLongLong();
    return r;
}

bool unpackDocument(const QByteArray &archive, UnpackedFile *file, QString *error, qint64 maxBytes)
{
    office::ZipReader zip;
    QString why;
    if (archive.isEmpty()) {
        setError(error, QStringLiteral("没有存储的压缩包"));
        return false;
    }
    if (!zip.openData(archive, &why)) {
        setError(error, why);
        return false;
    }
    if (zip.count() == 0) {
        setError(error, QStringLiteral("压缩包是空的"));
        return false;
    }
    if (zip.count() > 1) {
        setError(error, QStringLiteral("压缩包含有 %1 项，应只有一个文件").arg(zip.count()));
        return false;
    }
    const office::ZipEntryInfo &e = zip.entries().first();
    if (e.isDirectory || !office::isPlainFileName(e.name)) {
        setError(error, QStringLiteral("压缩包中的名称“%1”不是单纯的文件名").arg(e.name));
        return false;
    }
    UnpackedFile out;
    if (!zip.read(0, &out.content, maxBytes, &why)) {
        setError(error, why);
        return false;
    }
    out.entryName = e.name;
    out.modified = e.modified;
    *file = std::move(out);
    return true;
}

QString safeFileName(const QString &fileName)
{
    QString name = fileName;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            c = QLatin1Char('_');
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    while (!name.isEmpty() && name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    if (name.isEmpty())
        return QStringLiteral("文档");
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (isDeviceName(dot < 0 ? name : name.left(dot)))
        name.prepend(QLatin1Char('_'));
    // File systems hold 255 bytes (or UTF-16 units) per name: keep well below,
    // shortening the part before the extension.
    constexpr qsizetype kMaxBytes = 200;
    if (name.toUtf8().size() > kMaxBytes) {
        const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
        QString ext = lastDot > 0 ? name.mid(lastDot) : QString();
        if (ext.toUtf8().size() > 40)
            ext.clear();
        QString base = lastDot > 0 ? name.left(lastDot) : name;
        while (!base.isEmpty() && (base + ext).toUtf8().size() > kMaxBytes)
            base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
        name = base.isEmpty() ? QStringLiteral("文档") + ext : base + ext;
    }
    return name;
}

QString workingFolder(const QString &appFolder)
{
    QString f = appFolder;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')) && !f.endsWith(QLatin1Char('\\')))
        f += QLatin1Char('/');
    return f + QStringLiteral("Temp/");
}

ExtractResult extractDocument(const Database &db, qint64 id, const QString &folder)
{
    ExtractResult r;
    DocumentRow row;
    UnpackedFile file;
    const bool unpacked = unpackStored(db, id, &row, &file, &r.reason);
    QDir dir(folder);
    r.path = dir.filePath(safeFileName(row.fileName.isEmpty() ? file.entryName : row.fileName));
    if (!unpacked)
        return r;
    if (!dir.exists() && !QDir().mkpath(folder)) {
        r.reason = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return r;
    }
    r.ok = writeFile(r.path, file.content, file.modified, &r.reason);
    return r;
}

ExtractResult saveDocumentAs(const Database &db, qint64 id, const QString &target)
{
    ExtractResult r;
    r.path = target;
    DocumentRow row;
    UnpackedFile file;
    if (!unpackStored(db, id, &row, &file, &r.reason))
        return r;
    r.ok = writeFile(target, file.content, file.modified, &r.reason);
    return r;
}

bool deleteDocument(Database &db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM tb_File WHERE id=?"), {id}).numRowsAffected() > 0;
}

int deleteEquipmentDocuments(Database &db, qint64 equipmentId)
{
    // Id 0 is the library, which belongs to no equipment.
    if (equipmentId <= 0)
        return 0;
    return db.exec(QStringLiteral("DELETE FROM tb_File WHERE sbid=?"), {equipmentId}).numRowsAffected();
}

} // namespace qorvel::documents
