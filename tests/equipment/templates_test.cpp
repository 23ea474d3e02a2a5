#include "equipment/Templates.h"

#include "equipment/EquipmentList.h"
#include "office/XlsxExport.h"
#include "office/ZipArchive.h"
#include "support/TestDb.h"
#include "support/XlsxRead.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace qorvel;
using namespace qorvel::equipment;

namespace {

// A .docx whose first table has 4 rows of 4 cells, each cell "·" in bold.
QByteArray smallDocx()
{
    QString rows;
    for (int r = 0; r < 4; ++r) {
        rows += QStringLiteral("<w:tr>");
        for (int c = 0; c < 4; ++c)
            rows += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                                   "<w:r><w:rPr><w:b/></w:rPr><w:t>·</w:t></w:r><w:r><w:t>x</w:t></w:r></w:p></w:tc>");
        rows += QStringLiteral("</w:tr>");
    }
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>设备卡片</w:t></w:r></w:p><w:tbl>%1</w:tbl><w:sectPr/></w:body></w:document>")
                            .arg(rows);
    office::ZipPackage pkg;
    pkg.setEntry(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    pkg.setEntry(QStringLiteral("_rels/.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    pkg.setEntry(QStringLiteral("word/document.xml"), doc.toUtf8());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.docx"));
    EXPECT_TRUE(pkg.save(file));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Texts of the first table's cells of a .docx, and whether each cell's first run is bold.
struct DocxTable {
    QList<QStringList> texts;
    QList<QList<bool>> bold;
};
DocxTable readDocxTable(const QString &file)
{
    DocxTable t;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    office::ZipPackage pkg;
    EXPECT_TRUE(pkg.load(f.readAll()));
    const QByteArray xml = pkg.entry(QStringLiteral("word/document.xml"));
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node tbl = doc.child("w:document").child("w:body").child("w:tbl");
    for (pugi::xml_node tr = tbl.child("w:tr"); tr; tr = tr.next_sibling("w:tr")) {
        QStringList row;
        QList<bool> bold;
        for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
            QString text;
            for (pugi::xpath_node t : tc.select_nodes(".//w:t"))
                text += QString::fromUtf8(t.node().text().get());
            row << text;
            bold << bool(tc.child("w:p").child("w:r").child("w:rPr").child("w:b"));
        }
        t.texts << row;
        t.bold << bold;
    }
    return t;
}

struct Templates : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();

    void addEquipment(int n)
    {
        for (int i = 1; i <= n; ++i)
            db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh, zcyz) VALUES (?, ?, ?, ?)"),
                    {i, QStringLiteral("设备%1").arg(i), QStringLiteral("SB-%1").arg(i), 1000.5 * i});
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(t.folder() + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // A workbook with a bold caption row (a style) and a number format column.
    QString smallXlsx()
    {
        office::XlsxTable table;
        table.captions = {QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("原值")};
        table.rows = {{QStringLiteral("旧"), QStringLiteral("旧"), 1}};
        table.numberFormats = {QString(), QString(), QStringLiteral("0.00")};
        const QString file = t.folder() + QStringLiteral("form.xlsx");
        EXPECT_TRUE(office::writeXlsx(file, table));
        return file;
    }
    TemplateForm form(const QString &path, int type)
    {
        TemplateForm f;
        f.path = path;
        f.type = type;
        return f;
    }
};

} // namespace

TEST_F(Templates, TheDialogChecksComeInOrder)
{
    const QString docx = write(QStringLiteral("a.docx"), smallDocx());
    const QString xlsx = smallXlsx();
    const QString doc = write(QStringLiteral("old.DOC"), "x");
    struct Case {
        QString path;
        int type;
        bool one;
        int first;
        TemplateCheck check;
    } cases[] = {
        {QString(), WordTemplate, true, 1, TemplateCheck::NoPath},
        {t.folder() + QStringLiteral("none.docx"), WordTemplate, true, 1, TemplateCheck::NoFile},
        {xlsx, WordTemplate, true, 1, TemplateCheck::BadFormat},
        {docx, WordTemplate, false, 1, TemplateCheck::WordMany},
        {doc, WordTemplate, true, 1, TemplateCheck::Ok},
        {docx, ExcelTemplate, true, 1, TemplateCheck::BadFormat},
        {xlsx, ExcelTemplate, false, 0, TemplateCheck::NoRange},
        {xlsx, ExcelTemplate, false, 5, TemplateCheck::Ok},
    };
    for (const Case &c : cases) {
        TemplateForm f = form(c.path, c.type);
        f.oneRecord = c.one;
        f.firstRow = c.first;
        f.lastRow = 14;
        EXPECT_EQ(checkTemplateForm(f), c.check) << c.path.toStdString();
    }
    EXPECT_EQ(templateCheckMessage(TemplateCheck::WordMany), QStringLiteral("Word模板不支持多行输出！"));
}

TEST_F(Templates, EmptyAndZeroPlacementsAreNotStored)
{
    TemplateForm f = form(write(QStringLiteral("卡片.docx"), smallDocx()), WordTemplate);
    f.rows[0] = QStringLiteral("2");
    f.columns[0] = QStringLiteral("3");
    f.rows[1] = QStringLiteral("0");
    f.columns[1] = QStringLiteral("4");
    f.rows[2] = QStringLiteral("3"); // no column
    const qint64 id = saveTemplate(db, 0, f);
    ASSERT_GT(id, 0);
    const auto stored = loadTemplate(db, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("卡片.docx"));
    ASSERT_EQ(stored->placements.size(), 1);
    EXPECT_EQ(stored->placements[0].field, QStringLiteral("sbName"));
    const auto again = templateFormFor(db, id, t.folder() + QStringLiteral("模板/修改"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rows.mid(0, 3), (QStringList{"2", "", ""}));
    EXPECT_EQ(QFileInfo(again->path).fileName(), QStringLiteral("卡片.docx"));
    EXPECT_EQ(listTemplates(db, ExcelTemplate).size(), 0);
    deleteTemplate(db, id);
    EXPECT_FALSE(loadTemplate(db, id));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_mitem")).toInt(), 0);
}

TEST_F(Templates, ManyRecordsFillTheirRowsUpToTheLastOne)
{
    TemplateForm f = form(smallXlsx(), ExcelTemplate);
    f.oneRecord = false;
    f.firstRow = 5;
    f.lastRow = 14;
    f.columns[0] = QStringLiteral("1"); // 设备名称
    f.columns[4] = QStringLiteral("3"); // 资产原值
    const qint64 id = saveTemplate(db, 0, f);
    const auto tmpl = loadTemplate(db, id);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->placements[0].row, 5);
    for (const int n : {3, 20}) {
        db.exec(QStringLiteral("DELETE FROM tb_sb"));
        addEquipment(n);
        const QString out = t.folder() + QStringLiteral("out%1.xlsx").arg(n);
        QString error;
        ASSERT_TRUE(fillTemplate(*tmpl, equipmentRecords(db, equipmentIds(db, {})), out, &error)) << error.toStdString();
        test::XlsxSheet sheet;
        ASSERT_TRUE(test::readXlsx(out, &sheet));
        EXPECT_EQ(sheet.text(0, 0), QStringLiteral("名称")); // the template's own cells stay
        EXPECT_EQ(sheet.text(4, 0), QStringLiteral("设备1")) << n;
        EXPECT_EQ(sheet.cell(4, 2).toDouble(), 1000.5); // a number stays a number
        const int filled = std::min(n, 10);
        EXPECT_EQ(sheet.text(4 + filled - 1, 0), QStringLiteral("设备%1").arg(filled)) << n;
        EXPECT_FALSE(sheet.cell(4 + filled, 0).isValid()) << n;
    }
}

TEST_F(Templates, WordCellsKeepTheirFormattingAndAPlaceOutsideTheTableStops)
{
    addEquipment(2);
    TemplateForm f = form(write(QStringLiteral("card.docx"), smallDocx()), WordTemplate);
    f.rows[0] = QStringLiteral("1");
    f.columns[0] = QStringLiteral("2");
    f.rows[4] = QStringLiteral("4");
    f.columns[4] = QStringLiteral("4");
    auto tmpl = loadTemplate(db, saveTemplate(db, 0, f));
    ASSERT_TRUE(tmpl);
    const QString out = t.folder() + QStringLiteral("card-out.docx");
    QString error;
    ASSERT_TRUE(fillTemplate(*tmpl, equipmentRecords(db, {2}), out, &error)) << error.toStdString();
    const DocxTable table = readDocxTable(out);
    ASSERT_EQ(table.texts.size(), 4);
    EXPECT_EQ(table.texts[0][1], QStringLiteral("设备2"));
    EXPECT_TRUE(table.bold[0][1]);
    EXPECT_EQ(table.texts[3][3], QStringLiteral("2001"));
    EXPECT_EQ(table.texts[0][0], QStringLiteral("·x"));

    f.rows[1] = QStringLiteral("5");
    f.columns[1] = QStringLiteral("1");
    tmpl = loadTemplate(db, saveTemplate(db, 0, f));
    const QString bad = t.folder() + QStringLiteral("bad.docx");
    EXPECT_FALSE(fillTemplate(*tmpl, equipmentRecords(db, {1}), bad, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("第5行第1列"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bad));

    // A legacy template is refused with a clear message.
    tmpl->name = QStringLiteral("旧卡片.doc");
    EXPECT_FALSE(fillTemplate(*tmpl, equipmentRecords(db, {1}), bad, &error));
    EXPECT_TRUE(error.contains(QStringLiteral(".docx"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST_F(Templates, CommandLineAddListAndFill)
{
    addEquipment(3);
    const QString xlsx = smallXlsx();
    QString out, err;
    ASSERT_EQ(test::runCli({"template", "add", t.dbFile(), xlsx, "--rows", "2-3", "设备名称=,1", "设备编号=,2"}, &out, &err),
              0)
        << err.toStdString();
    const QString id = out.trimmed();
    ASSERT_EQ(test::runCli({"template", "list", t.dbFile()}, &out, &err), 0);
    EXPECT_TRUE(out.contains(id + QStringLiteral("\tform.xlsx\tExcel\t多条\t2-3"))) << out.toStdString();
    const QString result = t.folder() + QStringLiteral("filled.xlsx");
    ASSERT_EQ(test::runCli({"template", "fill", t.dbFile(), id, "--out", result}, &out, &err), 0) << err.toStdString();
    test::XlsxSheet sheet;
    ASSERT_TRUE(test::readXlsx(result, &sheet));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("SB-1"));
    EXPECT_EQ(sheet.text(2, 0), QStringLiteral("设备2"));
    EXPECT_FALSE(sheet.cell(3, 0).isValid());

    const QList<QStringList> bad = {
        {"template", "add", t.dbFile(), xlsx, "未知字段=1,1"},
        {"template", "add", t.dbFile(), xlsx, "设备名称=1"},
        {"template", "add", t.dbFile(), t.folder() + "none.xlsx"},
        {"template", "add", t.dbFile(), xlsx, "--rows", "0-3"},
        {"template", "fill", t.dbFile(), "999", "--out", result},
        {"template", "fill", t.dbFile(), id, "--out", result, "--equipment", "99"},
    };
    for (const QStringList &args : bad)
        EXPECT_EQ(test::runCli(args, &out, &err), 2) << args.join(' ').toStdString();
    EXPECT_EQ(listTemplates(db).size(), 1);
}

TEST_F(Templates, CommandLineFillTakesTheEquipmentSelection)
{
    addEquipment(4);
    db.exec(QStringLiteral("UPDATE tb_sb SET sbzt=CASE WHEN id IN (2, 4) THEN '在用' ELSE '闲置' END"));
    const QString xlsx = smallXlsx();
    QString out, err;
    ASSERT_EQ(test::runCli({"template", "add", t.dbFile(), xlsx, "--rows", "2-9", "设备名称=,1"}, &out, &err), 0);
    const QString many = out.trimmed();
    ASSERT_EQ(test::runCli({"template", "add", t.dbFile(), xlsx, "设备名称=3,1"}, &out, &err), 0);
    const QString one = out.trimmed();
    const QString result = t.folder() + QStringLiteral("sel.xlsx");
    struct Case {
        QString id;
        QStringList selection;
        QStringList names; // rows from 2 (many) or row 3 (one)
    } cases[] = {
        {many, {"--state", "在用"}, {"设备2", "设备4"}},
        {many, {"--search", "设备3"}, {"设备3"}},
        {one, {"--state", "在用"}, {"设备2"}},
        {one, {"--equipment", "4"}, {"设备4"}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(test::runCli(QStringList{"template", "fill", t.dbFile(), c.id, "--out", result} + c.selection, &out, &err), 0)
            << err.toStdString();
        test::XlsxSheet sheet;
        ASSERT_TRUE(test::readXlsx(result, &sheet));
        const int first = c.id == many ? 1 : 2;
        for (int i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(sheet.text(first + i, 0), c.names[i]) << c.selection.join(' ').toStdString();
        EXPECT_NE(sheet.text(first + int(c.names.size()), 0).left(2), QStringLiteral("设备"));
    }
    EXPECT_EQ(test::runCli({"template", "fill", t.dbFile(), many, "--out", result, "--state", "x", "--type", "y"}, &out, &err), 2);
}
