#include "documents/DocumentsFixture.h"
#include "documents/ui/DocumentsPanel.h"
#include "documents/ui/TAddWdForm.h"
#include "documents/ui/TWdForm.h"
#include "support/ModalHelpers.h"
#include "widgets/ShellHooks.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using qorvel::widgets::MenuCommand;
using qorvel::widgets::ShellContext;
using qorvel::widgets::menuCommand;

using namespace qorvel;
using namespace qorvel::documents;

namespace {

using test::child;
using qorvel::test::clickButton;

struct DocsUi : test::DocumentsFixture {
    static QStringList captions(const DocumentsPanel &p)
    {
        QStringList l;
        for (int i = 0; i < p.list()->count(); ++i)
            l << p.list()->item(i)->text();
        return l;
    }
    QString last() const { return t.prompter.all.isEmpty() ? QString() : t.prompter.all.last(); }
};

} // namespace

TEST_F(DocsUi, AddDialogChecksTheFileAndStoresIt)
{
    TAddWdForm f(t.dm());
    f.prepare(5);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("设置文档附件"));
    EXPECT_TRUE(child<QLabel>(&f, "labelNotice")->text().contains(QStringLiteral("500 kb")));
    EXPECT_EQ(child<QDateTimeEdit>(&f, "editCreatTime")->dateTime(), t.clock.now());

    clickButton(f, "buttonOk");
    EXPECT_EQ(last(), QStringLiteral("没有找到对应的文件！"));
    child<QLineEdit>(&f, "editFile")->setText(makeFile(QStringLiteral("big.bin"), QByteArray(kMaxDocumentBytes + 1, 'x')));
    clickButton(f, "buttonOk");
    EXPECT_EQ(last(), QStringLiteral("文件过大，请压缩处理。"));
    EXPECT_EQ(documentCount(), 0);
    EXPECT_NE(f.result(), QDialog::Accepted);

    const QString good = makeFile(QStringLiteral("图纸.DWG"), "drawing");
    t.files.nextNames << good;
    clickButton(f, "buttonChoose");
    EXPECT_EQ(child<QLineEdit>(&f, "editFile")->text(), good);
    child<QPlainTextEdit>(&f, "editNote")->setPlainText(QStringLiteral("总图"));
    child<QDateTimeEdit>(&f, "editCreatTime")->setDateTime(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
    clickButton(f, "buttonOk");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    DocumentRow row;
    ASSERT_TRUE(findDocument(db, f.savedId(), &row));
    EXPECT_EQ(row.fileName, QStringLiteral("图纸.DWG"));
    EXPECT_EQ(row.sbid, 5);
    EXPECT_EQ(row.text1, QStringLiteral("总图"));
    EXPECT_EQ(row.creatTime, QStringLiteral("2025-05-06 07:08:09"));

    // Reused: the next showing starts empty.
    f.prepare(0);
    EXPECT_TRUE(child<QLineEdit>(&f, "editFile")->text().isEmpty());
    EXPECT_TRUE(child<QPlainTextEdit>(&f, "editNote")->toPlainText().isEmpty());
}

TEST_F(DocsUi, ManagerSearchesOpensSavesAndDeletes)
{
    const qint64 library = addDocument(db, {.path = makeFile(QStringLiteral("readme.txt"), "library text")}).id;
    const qint64 pump =
        addDocument(db, {.path = makeFile(QStringLiteral("pump.XLS"), "pump sheet"), .equipmentId = 5}).id;
    TWdForm w(t.dm());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("文档管理器"));
    DocumentsPanel &p = *w.panel();
    EXPECT_EQ(captions(p), (QStringList{"readme.txt", "pump.XLS"}));

    child<QLineEdit>(&w, "editSearch")->setText(QStringLiteral("pump"));
    clickButton(w, "buttonSearch");
    EXPECT_EQ(captions(p), QStringList{"pump.XLS"});
    child<QLineEdit>(&w, "editSearch")->clear();
    clickButton(w, "buttonSearch");
    ASSERT_EQ(p.list()->count(), 2);

    // Nothing selected.
    const struct {
        const char *button;
        const char *message;
    } unselected[] = {{"buttonOpen", "请选择要打开的文档!"},
                      {"buttonSaveAs", "请选择要保存的文档!"},
                      {"buttonDelete", "请选择要删除的文件"}};
    for (const auto &u : unselected) {
        clickButton(w, u.button);
        EXPECT_EQ(last(), QString::fromUtf8(u.message));
    }

    p.selectId(pump);
    clickButton(w, "buttonOpen");
    const QString extracted = t.folder() + QStringLiteral("Temp/pump.XLS");
    ASSERT_EQ(t.files.opened, QStringList{extracted});
    QFile f(extracted);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("pump sheet"));

    const QString target = files.filePath(QStringLiteral("copy.xls"));
    t.files.nextNames << target;
    clickButton(w, "buttonSaveAs");
    EXPECT_EQ(last(), QStringLiteral("文档已经保存到指定位置!"));
    EXPECT_TRUE(QFileInfo::exists(target));

    // A refused archive opens nothing and says why.
    const qint64 bad = insertRaw(QStringLiteral("bad.txt"), test::archiveOf({.name = QStringLiteral("../bad.txt"), .data = "x"}));
    clickButton(w, "buttonSearch");
    p.selectId(bad);
    clickButton(w, "buttonOpen");
    EXPECT_TRUE(last().startsWith(QStringLiteral("解压失败!\n"))) << last().toStdString();
    EXPECT_EQ(t.files.opened.size(), 1);

    p.selectId(library);
    t.prompter.answers = {false};
    clickButton(w, "buttonDelete");
    EXPECT_EQ(t.prompter.asked.last(), QStringLiteral("确认删除该文档？"));
    EXPECT_EQ(p.list()->count(), 3);
    t.prompter.answers = {true};
    clickButton(w, "buttonDelete");
    EXPECT_EQ(captions(p), (QStringList{"pump.XLS", "bad.txt"}));
    EXPECT_EQ(documentCount(), 2);
}

TEST_F(DocsUi, EquipmentTabAddsThroughTheDialogAndByDropping)
{
    addDocument(db, {.path = makeFile(QStringLiteral("library.txt"), "l")});
    DocumentsPanel p(t.dm());
    p.setEquipment(5);
    EXPECT_EQ(p.list()->count(), 0);

    const QString manual = makeFile(QStringLiteral("manual.pdf"), "pdf");
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TAddWdForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        child<QLineEdit>(form, "editFile")->setText(manual);
        clickButton(*form, "buttonOk");
    });
    clickButton(p, "buttonAdd");
    EXPECT_EQ(captions(p), QStringList{"manual.pdf"});
    EXPECT_EQ(p.selectedId(), listEquipmentDocuments(db, 5).value(0).id);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(makeFile(QStringLiteral("photo.JPG"), "jpg")),
                  QUrl::fromLocalFile(makeFile(QStringLiteral("huge.bin"), QByteArray(kMaxDocumentBytes + 1, 'h')))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p, &drop);
    EXPECT_EQ(captions(p), (QStringList{"manual.pdf", "photo.JPG"}));
    EXPECT_TRUE(last().contains(QStringLiteral("huge.bin")));
    EXPECT_TRUE(last().contains(QStringLiteral("文件过大，请压缩处理。")));
    EXPECT_EQ(listDocuments(db).size(), 3);

    // A cancelled new record drops what was added for it.
    deleteEquipmentDocuments(db, 5);
    p.setEquipment(5);
    EXPECT_EQ(p.list()->count(), 0);
    EXPECT_EQ(listDocuments(db).size(), 1);
}

TEST_F(DocsUi, TheToolsMenuCommandOpensTheManager)
{
    addDocument(db, {.path = makeFile(QStringLiteral("a.txt"), "a")});
    const MenuCommand command = menuCommand(QStringLiteral("actDocuments"));
    ASSERT_TRUE(bool(command));
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TWdForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = captions(*form->panel());
        clickButton(*form, "buttonClose");
    });
    ShellContext ctx;
    ctx.data = &t.dm();
    command(ctx);
    EXPECT_EQ(shown, QStringList{"a.txt"});
}
