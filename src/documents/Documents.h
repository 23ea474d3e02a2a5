#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qorvel {
class Database;
}

// Documents stored in the database (tb_File): each file is packed into a ZIP
// archive with one Deflate entry, named by the bare file name and dated with
// the file's own modification time, kept in Binfile. A document belongs to
// one piece of equipment (sbid) or to the general library (sbid 0).
//
// The document manager (TWdForm), the documents tab of the equipment record
// (DocumentsPanel) and "qorvel-cli doc" all work through these functions.
namespace qorvel::documents {

// Largest file that may be stored: 512 KiB.
constexpr qint64 kMaxDocumentBytes = 524288;
// Largest file taken out of a stored archive. Far above kMaxDocumentBytes so
// that documents of older databases still open, but a bound all the same.
constexpr qint64 kMaxExtractBytes = 64LL * 1024 * 1024;

// The user's messages.
QString fileNotFoundMessage();   // "没有找到对应的文件！"
QString fileTooLargeMessage();   // "文件过大，请压缩处理。"
QString extractFailedMessage();  // "解压失败!"
QString savedMessage();          // "文档已经保存到指定位置!"
QString deleteQuestion();        // "确认删除该文档？"
QString noSelectionToOpenMessage();    // "请选择要打开的文档!"
QString noSelectionToSaveMessage();    // "请选择要保存的文档!"
QString noSelectionToDeleteMessage();  // "请选择要删除的文件"
QString sizeNotice();            // the add dialog's notice about the limit

// One row of tb_File without its archive.
struct DocumentRow {
    qint64 id = 0;
    QString fileName;
    QString fExt;
    QString text1;
    QString creatTime;  // "yyyy-MM-dd HH:mm:ss"
    qint64 sbid = 0;
    int fLx = 1;
};

// The document manager's list: every document, or those whose fileName is
// LIKE '%' + search + '%' (search bound as a value), by id.
QList<DocumentRow> listDocuments(const Database &db, const QString &search = QString());
// The equipment record's list: fLx = 1 and sbid = the equipment, by id.
QList<DocumentRow> listEquipmentDocuments(const Database &db, qint64 equipmentId);
// One row; false when there is none.
bool findDocument(const Database &db, qint64 id, DocumentRow *row);

// Icon kinds by extension, compared without regard to case.
enum class IconKind { Excel, Word, PowerPoint, Picture, Pdf, Other };
IconKind iconKind(const QString &fExt);

// ---- Adding ----------------------------------------------------------------

struct NewDocument {
    QString path;           // the file chosen or dropped
    qint64 equipmentId = 0; // 0: the library
    QString note;           // text1
    QDateTime created;      // creatTime; invalid: now (Clock)
};

enum class AddStatus { Stored, NotFound, TooLarge, Failed };
struct AddResult {
    AddStatus status = AddStatus::Failed;
    qint64 id = 0;      // the new row, when stored
    QString message;    // the user's message when not stored
};

// Checks the file (it exists and is a file: otherwise NotFound; at most
// kMaxDocumentBytes: otherwise TooLarge), packs it and stores the row. Nothing
// is stored unless the result is Stored. Throws DbError when the engine
// refuses the insert.
AddResult addDocument(Database &db, const NewDocument &doc);

// The archive stored for a file: one Deflate entry named by the file name
// (UTF-8 with the flag when not ASCII), dated with the given time.
bool packDocument(const QString &fileName, const QByteArray &content, const QDateTime &modified,
                  QByteArray *archive, QString *error);

// ---- Taking a document out -------------------------------------------------

// The one file of a stored archive. Refuses (false, reason in *error) an
// archive that is not ZIP, holds no entry or more than one, whose entry is a
// folder or a symbolic link or whose name has a folder part, "..", an
// absolute path or a drive letter, whose declared or actual size is above
// maxBytes, or whose CRC is wrong.
struct UnpackedFile {
    QString entryName;
    QByteArray content;
    QDateTime modified;
};
bool unpackDocument(const QByteArray &archive, UnpackedFile *file, QString *error,
                    qint64 maxBytes = kMaxExtractBytes);

// A name the file system can hold, made from a stored fileName: folder
// parts, characters Windows does not allow, control characters, trailing
// dots and spaces and device names (CON, NUL, COM1, ...) are replaced; a
// name left empty becomes "文档" + the extension; long names are shortened
// keeping the extension.
QString safeFileName(const QString &fileName);

struct ExtractResult {
    bool ok = false;
    QString path;    // the file written (ok) or that would have been written
    QString reason;  // why not, when !ok
};

// "打开": writes the document into folder (created when missing) under
// safeFileName(fileName), replacing a file of that name, with the stored
// modification time. Writes nothing else and nothing on refusal.
ExtractResult extractDocument(const Database &db, qint64 id, const QString &folder);

// "另存为": writes the document to target (replacing it) with the stored
// modification time; nothing is written on refusal.
ExtractResult saveDocumentAs(const Database &db, qint64 id, const QString &target);

// The working folder "Temp" under the application folder (with "/").
QString workingFolder(const QString &appFolder);

// ---- Deleting ----------------------------------------------------------------

// Deletes one document; false when there was no such row.
bool deleteDocument(Database &db, qint64 id);
// Deletes the documents of one piece of equipment (a cancelled new record,
// a deleted equipment); returns how many.
int deleteEquipmentDocuments(Database &db, qint64 equipmentId);

} // namespace qorvel::documents
