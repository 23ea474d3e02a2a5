// "doc add", "doc list", "doc save", "doc delete": the documents stored in the
// database, through the same core as the document manager.
#include "cli/Command.h"

#include "data/DataModule.h"
#include "documents/Documents.h"
#include "equipment/EquipmentList.h"

#include <QDir>

#include <functional>

namespace qorvel::cli {

namespace {

// One field of a tab-separated line: backslash, tab and line breaks escaped
// so that a multi-line remark stays on its line.
QString field(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

// "--equipment ID" when given: a whole number (0 for none); writes the
// problem and returns false otherwise.
bool equipmentArgument(bool given, const QString &text, qint64 *id, QTextStream &err)
{
    if (!given || parseId(text, id, true))
        return true;
    err << "设备编号无效: " << text << "\n";
    return false;
}

int runAdd(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli doc add DB FILE [--equipment ID] [--note TEXT]\n");
    Args args(argList);
    QString equipment, note;
    const bool hasEquipment = args.take(QStringLiteral("--equipment"), &equipment);
    args.take(QStringLiteral("--note"), &note);
    QStringList pos;
    qint64 equipmentId = 0;
    if (!args.positional(2, 2, usage, err, &pos) || !equipmentArgument(hasEquipment, equipment, &equipmentId, err))
        return BadInput;
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int {
        if (equipmentId != 0 && !equipment::equipmentExists(dm.db(), equipmentId)) {
            err << "设备不存在: " << equipmentId << "\n";
            return BadInput;
        }
        const documents::AddResult r =
            documents::addDocument(dm.db(), {.path = pos[1], .equipmentId = equipmentId, .note = note});
        switch (r.status) {
        case documents::AddStatus::Stored:
            out << r.id << "\n";
            return Ok;
        case documents::AddStatus::NotFound:
        case documents::AddStatus::TooLarge:
            err << r.message << "\n";
            return BadInput;
        case documents::AddStatus::Failed:
            break;
        }
        err << r.message << "\n";
        return int(Failed);
    });
}

int runList(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli doc list DB [--search TEXT] [--equipment ID]\n");
    Args args(argList);
    QString search, equipment;
    const bool hasSearch = args.take(QStringLiteral("--search"), &search);
    const bool hasEquipment = args.take(QStringLiteral("--equipment"), &equipment);
    QStringList pos;
    qint64 equipmentId = 0;
    if (!args.positional(1, 1, usage, err, &pos) || !equipmentArgument(hasEquipment, equipment, &equipmentId, err))
        return BadInput;
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int {
        QList<documents::DocumentRow> rows = hasEquipment ? documents::listEquipmentDocuments(dm.db(), equipmentId)
                                                          : documents::listDocuments(dm.db(), search);
        if (hasEquipment && hasSearch)
            rows.removeIf([&](const documents::DocumentRow &r) {
                return !r.fileName.contains(search, Qt::CaseInsensitive);
            });
        out << "id\tfileName\tfExt\tcreatTime\tsbid\ttext1\n";
        for (const documents::DocumentRow &r : rows)
            out << r.id << '\t' << field(r.fileName) << '\t' << field(r.fExt) << '\t' << field(r.creatTime) << '\t'
                << r.sbid << '\t' << field(r.text1) << '\n';
        return int(Ok);
    });
}

// "DB ID [TARGET]": runs what on the opened database and the document id,
// after checking the arguments (exit 2) and opening the database (exit 1).
int withDocument(const QStringList &argList, int positionals, const QString &usage, QTextStream &err,
                 const std::function<int(Database &, qint64 id, const QStringList &pos)> &what)
{
    QStringList pos;
    qint64 id = 0;
    if (!Args(argList).positional(positionals, positionals, usage, err, &pos))
        return BadInput;
    if (!parseId(pos[1], &id, true)) {
        err << usage;
        return BadInput;
    }
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int { return what(dm.db(), id, pos); });
}

int runSave(const QStringList &argList, QTextStream &, QTextStream &err)
{
    return withDocument(argList, 3, QStringLiteral("用法: qorvel-cli doc save DB ID TARGET\n"), err,
                        [&](Database &db, qint64 id, const QStringList &pos) {
                            documents::DocumentRow row;
                            if (!documents::findDocument(db, id, &row)) {
                                err << "文档不存在: " << id << "\n";
                                return int(BadInput);
                            }
                            const documents::ExtractResult r = documents::saveDocumentAs(db, id, pos[2]);
                            if (!r.ok) {
                                err << documents::extractFailedMessage() << " " << r.reason << "\n";
                                return int(Failed);
                            }
                            return int(Ok);
                        });
}

int runDelete(const QStringList &argList, QTextStream &, QTextStream &err)
{
    return withDocument(argList, 2, QStringLiteral("用法: qorvel-cli doc delete DB ID\n"), err,
                        [&](Database &db, qint64 id, const QStringList &) {
                            if (!documents::deleteDocument(db, id)) {
                                err << "文档不存在: " << id << "\n";
                                return int(BadInput);
                            }
                            return int(Ok);
                        });
}

} // namespace

static Registrar regAdd({QStringLiteral("doc add"), QStringLiteral("DB FILE [--equipment ID] [--note TEXT]"),
                         QStringLiteral("存入一个文档（不超过 524288 字节；默认存入文档库），输出新文档的 id。"),
                         runAdd});
static Registrar regList({QStringLiteral("doc list"), QStringLiteral("DB [--search TEXT] [--equipment ID]"),
                          QStringLiteral("列出文档（制表符分隔，含表头: id fileName fExt creatTime sbid text1；"
                                         "字段中的 \\ 制表符 换行写作 \\\\ \\t \\n \\r）。"),
                          runList});
static Registrar regSave({QStringLiteral("doc save"), QStringLiteral("DB ID TARGET"),
                          QStringLiteral("将文档另存为 TARGET（覆盖已有文件，保留原修改时间）。"), runSave});
static Registrar regDelete({QStringLiteral("doc delete"), QStringLiteral("DB ID"), QStringLiteral("删除一个文档。"),
                            runDelete});

} // namespace qorvel::cli
