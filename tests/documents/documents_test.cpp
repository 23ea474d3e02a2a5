#include "documents/DocumentsFixture.h"

#include "text/Gbk.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

using namespace qorvel;
using namespace qorvel::documents;
using qorvel::test::DocumentsFixture;

namespace {

QByteArray randomBytes(int n, quint32 seed = 7)
{
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Docs = DocumentsFixture;

} // namespace

TEST_F(Docs, SizeLimitAndMissingFilesAreCheckedBeforeAnythingIsStored)
{
    const QString dir = files.filePath(QStringLiteral("a folder"));
    QDir().mkpath(dir);
    const struct {
        QString path;
        AddStatus status;
    } cases[] = {
        {makeFile(QStringLiteral("exact.bin"), QByteArray(kMaxDocumentBytes, 'a')), AddStatus::Stored},
        {makeFile(QStringLiteral("over.bin"), QByteArray(kMaxDocumentBytes + 1, 'a')), AddStatus::TooLarge},
        {makeFile(QStringLiteral("empty.txt"), QByteArray()), AddStatus::Stored},
        {files.filePath(QStringLiteral("missing.txt")), AddStatus::NotFound},
        {QString(), AddStatus::NotFound},
        {QStringLiteral("   "), AddStatus::NotFound},
        {dir, AddStatus::NotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int before = documentCount();
        const AddResult r = addDocument(db, {.path = c.path});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(documentCount(), before + (c.status == AddStatus::Stored ? 1 : 0));
        if (c.status == AddStatus::NotFound)
            EXPECT_EQ(r.message, QStringLiteral("没有找到对应的文件！"));
        if (c.status == AddStatus::TooLarge)
            EXPECT_EQ(r.message, QStringLiteral("文件过大，请压缩处理。"));
    }
}

TEST_F(Docs, BytesAndModificationTimeSurviveTheRoundTrip)
{
    const QByteArray content = randomBytes(70000) + QByteArray(30000, 'z');
    const QDateTime mtime(QDate(2023, 11, 5), QTime(14, 7, 22));
    const QString src = makeFile(QStringLiteral("泵站说明书.PDF"), content, mtime);
    const QDateTime created(QDate(2026, 1, 2), QTime(3, 4, 5));
    const AddResult r = addDocument(db, {.path = src, .equipmentId = 7, .note = QStringLiteral("第一行\n第二行"),
                                         .created = created});
    ASSERT_EQ(r.status, AddStatus::Stored);

    DocumentRow row;
    ASSERT_TRUE(findDocument(db, r.id, &row));
    EXPECT_EQ(row.fileName, QStringLiteral("泵站说明书.PDF"));
    EXPECT_EQ(row.fExt, QStringLiteral(".PDF"));
    EXPECT_EQ(row.text1, QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(row.creatTime, QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(row.sbid, 7);
    EXPECT_EQ(row.fLx, 1);
    // Stored compressed.
    EXPECT_LT(db.scalar(QStringLiteral("SELECT length(Binfile) FROM tb_File WHERE id=?"), {r.id}).toInt(),
              content.size());

    const QString work = t.folder() + QStringLiteral("Temp/");
    const ExtractResult opened = extractDocument(db, r.id, work);
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_EQ(opened.path, work + QStringLiteral("泵站说明书.PDF"));
    EXPECT_EQ(readAll(opened.path), content);
    EXPECT_EQ(QFileInfo(opened.path).lastModified(), mtime);

    // "另存为" replaces an existing target.
    const QString target = files.filePath(QStringLiteral("copy.pdf"));
    makeFile(QStringLiteral("copy.pdf"), "older contents");
    const ExtractResult saved = saveDocumentAs(db, r.id, target);
    ASSERT_TRUE(saved.ok) << saved.reason.toStdString();
    EXPECT_EQ(readAll(target), content);
    EXPECT_EQ(QFileInfo(target).lastModified(), mtime);

    // The creation time defaults to the clock.
    const AddResult second = addDocument(db, {.path = src});
    ASSERT_TRUE(findDocument(db, second.id, &row));
    EXPECT_EQ(row.creatTime, QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(row.sbid, 0);
}

TEST_F(Docs, TheStoredArchiveIsReadByAnIndependentZipReader)
{
    const QByteArray content = randomBytes(5000, 3) + QByteArray(5000, ' ');
    const QDateTime mtime(QDate(2022, 2, 3), QTime(4, 5, 6));
    const AddResult r = addDocument(db, {.path = makeFile(QStringLiteral("配电柜 图纸.dwg"), content, mtime)});
    ASSERT_EQ(r.status, AddStatus::Stored);
    const QString zipFile = files.filePath(QStringLiteral("stored.zip"));
    {
        QFile f(zipFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(db.scalar(QStringLiteral("SELECT Binfile FROM tb_File WHERE id=?"), {r.id}).toByteArray());
    }
    const QString script = QStringLiteral(
        "import json, sys, zipfile, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(json.dumps([{'name': i.filename, 'utf8': bool(i.flag_bits & 0x800), 'method': i.compress_type,\n"
        "  'time': list(i.date_time), 'sha': hashlib.sha256(z.read(i)).hexdigest()} for i in z.infolist()]))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zipFile});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject e = entries[0].toObject();
    EXPECT_EQ(e[QStringLiteral("name")].toString(), QStringLiteral("配电柜 图纸.dwg"));
    EXPECT_TRUE(e[QStringLiteral("utf8")].toBool());
    EXPECT_EQ(e[QStringLiteral("method")].toInt(), 8);
    EXPECT_EQ(e[QStringLiteral("time")].toArray(), (QJsonArray{2022, 2, 3, 4, 5, 6}));
    EXPECT_EQ(e[QStringLiteral("sha")].toString(),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
}

TEST_F(Docs, ArchivesOfTheLegacySystemWithGbkNamesOpen)
{
    const QString name = QStringLiteral("空压机维护手册.doc");
    const QByteArray archive = test::archiveOf({.data = "legacy bytes",
                                                .modified = QDateTime(QDate(2010, 5, 6), QTime(7, 8, 10)),
                                                .rawName = toGbk(name)});
    const qint64 id = insertRaw(name, archive, 3);
    const QString work = t.folder() + QStringLiteral("Temp/");
    const ExtractResult r = extractDocument(db, id, work);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.path, work + name);
    EXPECT_EQ(readAll(r.path), QByteArray("legacy bytes"));
    EXPECT_EQ(QFileInfo(r.path).lastModified(), QDateTime(QDate(2010, 5, 6), QTime(7, 8, 10)));
}

TEST_F(Docs, HostileArchivesAreRefusedAndNothingIsWritten)
{
    using office::ZipNewEntry;
    using test::ZipField;
    QByteArray twoEntries;
    ASSERT_TRUE(office::writeZip({{.name = QStringLiteral("a.txt"), .data = "a"},
                                  {.name = QStringLiteral("b.txt"), .data = "b"}},
                                 &twoEntries));
    QByteArray badCrc = test::archiveOf({.name = QStringLiteral("x.txt"), .data = "some text", .compress = false});
    test::patch(badCrc, ZipField::Crc, 0x12345678);
    QByteArray declaredHuge = test::archiveOf({.name = QStringLiteral("x.txt"), .data = QByteArray(1000, 'x')});
    test::patch(declaredHuge, ZipField::Size, 0xF0000000u);
    // Inflates far past the bound while its directory claims 1000 bytes.
    QByteArray bomb = test::archiveOf({.name = QStringLiteral("x.txt"), .data = QByteArray(kMaxExtractBytes + 4096, '\0')});
    test::patch(bomb, ZipField::Size, 1000);
    QByteArray shortData = test::archiveOf({.name = QStringLiteral("x.txt"), .data = "abc", .compress = false});
    test::patch(shortData, ZipField::Size, 2);

    const struct {
        const char *what;
        QByteArray archive;
    } cases[] = {
        {"parent folder", test::archiveOf({.name = QStringLiteral("../evil.txt"), .data = "x"})},
        {"folder part", test::archiveOf({.name = QStringLiteral("sub/evil.txt"), .data = "x"})},
        {"backslash folder", test::archiveOf({.name = QStringLiteral("sub\\evil.txt"), .data = "x"})},
        {"absolute", test::archiveOf({.name = QStringLiteral("/tmp/evil.txt"), .data = "x"})},
        {"drive letter", test::archiveOf({.name = QStringLiteral("C:evil.txt"), .data = "x"})},
        {"folder entry", test::archiveOf({.name = QStringLiteral("dir/"), .data = ""})},
        {"symbolic link", test::archiveOf({.name = QStringLiteral("link"), .data = "/etc/passwd", .unixMode = 0120777})},
        {"two entries", twoEntries},
        {"bad crc", badCrc},
        {"declared size", declaredHuge},
        {"actual size", bomb},
        {"size differs", shortData},
        {"not zip", QByteArray("this is not an archive")},
        {"empty", QByteArray()},
    };
    const QString app = t.folder();
    const QString work = app + QStringLiteral("Temp/");
    // Everything in the application folder and the source folder but the
    // database's own files.
    auto outsideDb = [&] {
        QStringList l = test::filesBelow(app) + test::filesBelow(files.path());
        l.removeIf([](const QString &f) { return f.contains(QStringLiteral("/Db/")); });
        return l;
    };
    const QStringList before = outsideDb();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = insertRaw(QStringLiteral("victim.txt"), c.archive);
        const ExtractResult r = extractDocument(db, id, work);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.reason.isEmpty());
        const QString target = files.filePath(QStringLiteral("target.txt"));
        const ExtractResult s = saveDocumentAs(db, id, target);
        EXPECT_FALSE(s.ok);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(outsideDb(), before);
    }
}

TEST_F(Docs, AHostileFileNameInTheRowIsMadeSafe)
{
    const QByteArray archive = test::archiveOf({.name = QStringLiteral("escape.txt"), .data = "payload"});
    const QString app = t.folder();
    const QString work = app + QStringLiteral("Temp/");
    for (const QString &name : {QStringLiteral("../../escape.txt"), QStringLiteral("..\\..\\escape.txt"),
                                QStringLiteral("/tmp/escape.txt")}) {
        const qint64 id = insertRaw(name, archive);
        const ExtractResult r = extractDocument(db, id, work);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.path, work + QStringLiteral("escape.txt"));
    }
    EXPECT_EQ(test::filesBelow(app).filter(QStringLiteral("escape")), QStringList{work + QStringLiteral("escape.txt")});
}

TEST(DocumentNames, SafeFileNames)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("说明书.doc"), QStringLiteral("说明书.doc")},
        {QStringLiteral("a/b/c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral("a<b>:c\"|?*.txt"), QStringLiteral("a_b__c____.txt")},
        {QStringLiteral("tab\there.txt"), QStringLiteral("tab_here.txt")},
        {QStringLiteral("CON.txt"), QStringLiteral("_CON.txt")},
        {QStringLiteral("com1"), QStringLiteral("_com1")},
        {QStringLiteral("name. . "), QStringLiteral("name")},
        {QStringLiteral(".."), QStringLiteral("文档")},
        {QString(), QStringLiteral("文档")},
        {QStringLiteral("dir/"), QStringLiteral("文档")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeFileName(c.in), c.out) << c.in.toStdString();
    const QString longName = safeFileName(QString(150, QChar(0x6587)) + QStringLiteral(".pdf"));
    EXPECT_LE(longName.toUtf8().size(), 200);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
}

TEST_F(Docs, LibraryAndEquipmentLists)
{
    const QString src = makeFile(QStringLiteral("O'Brien 说明.txt"), "x");
    const qint64 library = addDocument(db, {.path = src}).id;
    const qint64 pump = addDocument(db, {.path = makeFile(QStringLiteral("pump.xls"), "y"), .equipmentId = 5}).id;
    const qint64 other = addDocument(db, {.path = makeFile(QStringLiteral("fan.doc"), "z"), .equipmentId = 6}).id;
    const qint64 otherKind = insertRaw(QStringLiteral("kind2.txt"), QByteArray(), 5, 2);

    auto ids = [](const QList<DocumentRow> &rows) {
        QList<qint64> l;
        for (const DocumentRow &r : rows)
            l << r.id;
        return l;
    };
    EXPECT_EQ(ids(listDocuments(db)), (QList<qint64>{library, pump, other, otherKind}));
    EXPECT_EQ(ids(listEquipmentDocuments(db, 5)), QList<qint64>{pump});
    EXPECT_EQ(ids(listEquipmentDocuments(db, 6)), QList<qint64>{other});
    // A quote is just a character of the search text.
    EXPECT_EQ(ids(listDocuments(db, QStringLiteral("O'Brien"))), QList<qint64>{library});
    EXPECT_EQ(ids(listDocuments(db, QStringLiteral("说明"))), QList<qint64>{library});
    EXPECT_EQ(ids(listDocuments(db, QStringLiteral("PUMP"))), QList<qint64>{pump});
    EXPECT_TRUE(listDocuments(db, QStringLiteral("nothing")).isEmpty());

    // Deleting an equipment's documents leaves the library and the others.
    EXPECT_EQ(deleteEquipmentDocuments(db, 5), 2);
    EXPECT_EQ(deleteEquipmentDocuments(db, 0), 0);
    EXPECT_EQ(ids(listDocuments(db)), (QList<qint64>{library, other}));
    EXPECT_TRUE(deleteDocument(db, other));
    EXPECT_FALSE(deleteDocument(db, other));
    EXPECT_EQ(ids(listDocuments(db)), QList<qint64>{library});
}

TEST(DocumentIcons, ChosenByExtensionWithoutRegardToCase)
{
    const struct {
        const char *ext;
        IconKind kind;
    } cases[] = {
        {".xls", IconKind::Excel},      {".XLS", IconKind::Excel},     {".Xlsx", IconKind::Excel},
        {".doc", IconKind::Word},       {".DOCX", IconKind::Word},     {".PPT", IconKind::PowerPoint},
        {".pptx", IconKind::PowerPoint}, {".JPG", IconKind::Picture},  {".bmp", IconKind::Picture},
        {".PNG", IconKind::Picture},    {".jpeg", IconKind::Picture},  {".PDF", IconKind::Pdf},
        {".txt", IconKind::Other},      {"", IconKind::Other},         {"xls", IconKind::Other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(iconKind(QString::fromLatin1(c.ext)), c.kind) << c.ext;
}
