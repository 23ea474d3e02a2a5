#include "documents/ui/DocumentsPanel.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "documents/ui/TAddWdForm.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace qorvel {

using namespace documents;

namespace {

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    return files;
}

} // namespace

QIcon DocumentsPanel::icon(IconKind kind)
{
    // A sheet of paper with a coloured band naming the kind.
    struct Look {
        QColor colour;
        const char *label;
    };
    Look look{QColor(0x80, 0x80, 0x80), ""};
    switch (kind) {
    case IconKind::Excel: look = {QColor(0x1d, 0x6f, 0x42), "XLS"}; break;
    case IconKind::Word: look = {QColor(0x2b, 0x57, 0x9a), "DOC"}; break;
    case IconKind::PowerPoint: look = {QColor(0xc4, 0x3e, 0x1c), "PPT"}; break;
    case IconKind::Picture: look = {QColor(0x8e, 0x44, 0xad), "IMG"}; break;
    case IconKind::Pdf: look = {QColor(0xd0, 0x21, 0x2a), "PDF"}; break;
    case IconKind::Other: look = {QColor(0x70, 0x70, 0x70), ""}; break;
    }
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 2.5, 31, 43));
    p.setPen(QColor(0xb0, 0xb0, 0xb0));
    for (int y = 10; y < 26; y += 4)
        p.drawLine(13, y, 35, y);
    p.fillRect(QRect(4, 28, 40, 14), look.colour);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(4, 28, 40, 14), Qt::AlignCenter, QString::fromLatin1(look.label));
    p.end();
    return QIcon(pm);
}

DocumentsPanel::DocumentsPanel(DataModule &dm, QWidget *parent)
    : QWidget(parent), dm_(dm), list_(new QListWidget(this))
{
    list_->setObjectName(QStringLiteral("listDocuments"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(48, 48));
    list_->setGridSize(QSize(110, 90));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Drops are taken by the panel (the list passes them up).
    list_->setDragDropMode(QAbstractItemView::NoDragDrop);
    list_->setAcceptDrops(false);
    list_->viewport()->setAcceptDrops(false);
    setAcceptDrops(true);

    auto *buttons = new QHBoxLayout;
    const struct {
        const char *name;
        const char *caption;
        void (DocumentsPanel::*slot)();
    } defs[] = {{"buttonAdd", "添加", &DocumentsPanel::addDocument},
                {"buttonDelete", "删除", &DocumentsPanel::deleteSelected},
                {"buttonOpen", "打开", &DocumentsPanel::openSelected},
                {"buttonSaveAs", "另存为", &DocumentsPanel::saveSelectedAs}};
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QString::fromLatin1(d.name));
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { openSelected(); });
}

void DocumentsPanel::setEquipment(qint64 equipmentId)
{
    library_ = false;
    equipmentId_ = equipmentId;
    reload();
}

void DocumentsPanel::setLibrary(const QString &search)
{
    library_ = true;
    equipmentId_ = 0;
    search_ = search;
    reload();
}

void DocumentsPanel::reload()
{
    const qint64 keep = selectedId();
    list_->clear();
    try {
        rows_ = library_ ? listDocuments(dm_.db(), search_) : listEquipmentDocuments(dm_.db(), equipmentId_);
    } catch (const DbError &e) {
        rows_.clear();
        Prompter::current().inform(e.message());
    }
    for (const DocumentRow &r : rows_) {
        auto *item = new QListWidgetItem(icon(iconKind(r.fExt)), r.fileName, list_);
        item->setData(Qt::UserRole, r.id);
        QString tip = r.fileName + QStringLiteral("\n创建日期: ") + r.creatTime;
        if (!r.text1.isEmpty())
            tip += QStringLiteral("\n备  注: ") + r.text1;
        item->setToolTip(tip);
    }
    if (keep)
        selectId(keep);
}

qint64 DocumentsPanel::selectedId() const
{
    const QList<QListWidgetItem *> sel = list_->selectedItems();
    return sel.isEmpty() ? 0 : sel.first()->data(Qt::UserRole).toLongLong();
}

void DocumentsPanel::selectId(qint64 id)
{
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toLongLong() == id) {
            list_->setCurrentItem(list_->item(i));
            list_->item(i)->setSelected(true);
            return;
        }
}

void DocumentsPanel::addDocument()
{
    if (!addForm_)
        addForm_ = new TAddWdForm(dm_, this);
    addForm_->prepare(library_ ? 0 : equipmentId_);
    if (addForm_->exec() != QDialog::Accepted)
        return;
    const qint64 id = addForm_->savedId();
    reload();
    selectId(id);
    emit documentsChanged();
}

void DocumentsPanel::addFiles(const QStringList &paths)
{
    qint64 last = 0;
    for (const QString &path : paths) {
        AddResult r;
        try {
            r = documents::addDocument(dm_.db(), {.path = path, .equipmentId = library_ ? 0 : equipmentId_});
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
            break;
        }
        if (r.status == AddStatus::Stored)
            last = r.id;
        else
            Prompter::current().inform(QDir::toNativeSeparators(path) + QLatin1Char('\n') + r.message);
    }
    if (last) {
        reload();
        selectId(last);
        emit documentsChanged();
    }
}

namespace {

// Runs an extraction; on a refusal or an engine error tells the user and
// returns false.
bool extracted(const std::function<ExtractResult()> &extract, ExtractResult *r)
{
    try {
        *r = extract();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return false;
    }
    if (!r->ok)
        Prompter::current().inform(extractFailedMessage() + QLatin1Char('\n') + r->reason);
    return r->ok;
}

} // namespace

void DocumentsPanel::openSelected()
{
    const qint64 id = selectedId();
    if (!id) {
        Prompter::current().inform(noSelectionToOpenMessage());
        return;
    }
    // A refused archive opens nothing: an earlier file of the same name in
    // the working folder is not this document.
    ExtractResult r;
    if (extracted([&] { return extractDocument(dm_.db(), id, workingFolder(dm_.appFolder())); }, &r))
        FileDialogs::current().openWithAssociatedProgram(r.path);
}

void DocumentsPanel::saveSelectedAs()
{
    const qint64 id = selectedId();
    if (!id) {
        Prompter::current().inform(noSelectionToSaveMessage());
        return;
    }
    QString suggested;
    for (const DocumentRow &row : rows_)
        if (row.id == id)
            suggested = safeFileName(row.fileName);
    const QString target =
        FileDialogs::current().saveFileName(QStringLiteral("另存为"), QStringLiteral("All files|*.*"), QString(), suggested);
    if (target.isEmpty())
        return;
    ExtractResult r;
    if (extracted([&] { return saveDocumentAs(dm_.db(), id, target); }, &r))
        Prompter::current().inform(savedMessage());
}

void DocumentsPanel::deleteSelected()
{
    const qint64 id = selectedId();
    if (!id) {
        Prompter::current().inform(noSelectionToDeleteMessage());
        return;
    }
    if (!Prompter::current().confirm(deleteQuestion()))
        return;
    try {
        documents::deleteDocument(dm_.db(), id);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    reload();
    emit documentsChanged();
}

void DocumentsPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DocumentsPanel::dropEvent(QDropEvent *event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    addFiles(files);
}

} // namespace qorvel
