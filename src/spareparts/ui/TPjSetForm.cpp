#include "spareparts/ui/TPjSetForm.h"

#include "admin/Dictionaries.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/NumberInput.h"
#include "widgets/Pickers.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using qorvel::widgets::DataGrid;
using qorvel::widgets::EnterMovesFocus;
using qorvel::widgets::acceptNumbersOnly;
using qorvel::widgets::pickEquipment;

using qorvel::admin::LoadDictionaryList;

namespace qorvel {

using namespace spareparts;

namespace {

struct FieldDef {
    const char *field;
    const char *caption;
    enum Kind { Text, Pick, Number, Memo } kind;
};
// Every field of the record, in screen order.
const FieldDef kFields[] = {
    {"pjName", "配件名称", FieldDef::Text}, {"pjBm", "配件编号", FieldDef::Text},
    {"pjxh", "规格型号", FieldDef::Text},   {"pjtype", "配件类型", FieldDef::Pick},
    {"pjdw", "计量单位", FieldDef::Pick},   {"pjdj", "单    价", FieldDef::Number},
    {"pjkcsl", "当前库存", FieldDef::Number}, {"pjJhkcl", "计划库存", FieldDef::Number},
    {"sccs", "生产厂商", FieldDef::Text},   {"pjWz", "存放位置", FieldDef::Text},
    {"pjRes1", "自定义1", FieldDef::Text},  {"pjRes2", "自定义2", FieldDef::Text},
    {"pjNote", "备    注", FieldDef::Memo},
};


} // namespace

TPjSetForm::TPjSetForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm), editor_(dm.db())
{
    setObjectName(QStringLiteral("TPjSetForm"));
    setWindowTitle(QStringLiteral("配件信息"));
    resize(520, 460);
    auto *layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs_, 1);

    auto *basic = new QWidget(tabs_);
    auto *form = new QGridLayout(basic);
    int row = 0, col = 0;
    for (const FieldDef &d : kFields) {
        const QString field = QString::fromLatin1(d.field);
        auto *label = new QLabel(QString::fromUtf8(d.caption), basic);
        label->setObjectName(QStringLiteral("label_") + field);
        QWidget *editor = nullptr;
        switch (d.kind) {
        case FieldDef::Text:
        case FieldDef::Number: {
            auto *e = new QLineEdit(basic);
            e->setMaxLength(255);
            if (d.kind == FieldDef::Number)
                acceptNumbersOnly(e);
            editor = e;
            break;
        }
        case FieldDef::Pick: {
            auto *c = new QComboBox(basic);
            c->setEditable(true); // free text allowed beside the dictionary
            c->setInsertPolicy(QComboBox::NoInsert);
            editor = c;
            break;
        }
        case FieldDef::Memo:
            editor = new QPlainTextEdit(basic);
            break;
        }
        editor->setObjectName(QStringLiteral("edit_") + field);
        label->setBuddy(editor);
        editors_.insert(field.toLower(), editor);
        labels_.insert(field.toLower(), label);
        if (d.kind == FieldDef::Memo) {
            if (col != 0)
                ++row;
            form->addWidget(label, row, 0, Qt::AlignTop);
            form->addWidget(editor, row, 1, 1, 3);
            form->setRowStretch(row, 1);
            continue;
        }
        form->addWidget(label, row, col * 2);
        form->addWidget(editor, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    }
    tabs_->addTab(basic, QStringLiteral("基本信息"));

    auto *linksPage = new QWidget(tabs_);
    auto *linksLayout = new QVBoxLayout(linksPage);
    auto *linkButtons = new QHBoxLayout;
    auto *link = new QPushButton(QStringLiteral("选择关联"), linksPage);
    link->setObjectName(QStringLiteral("buttonLink"));
    auto *unlink = new QPushButton(QStringLiteral("删除关联"), linksPage);
    unlink->setObjectName(QStringLiteral("buttonUnlink"));
    for (QPushButton *b : {link, unlink}) {
        b->setAutoDefault(false);
        linkButtons->addWidget(b);
    }
    linkButtons->addStretch(1);
    linksLayout->addLayout(linkButtons);
    linkGrid_ = new DataGrid(linksPage);
    linkGrid_->setObjectName(QStringLiteral("gridLinks"));
    linkGrid_->setColumns({
        {.key = QStringLiteral("sbName"), .caption = QStringLiteral("设备名称"), .width = 140},
        {.key = QStringLiteral("sbbh"), .caption = QStringLiteral("设备编号"), .width = 100},
        {.key = QStringLiteral("sydwName"), .caption = QStringLiteral("使用部门"), .width = 160},
    });
    linkGrid_->setReadOnly(true);
    links_ = new QStandardItemModel(0, 4, this);
    links_->setHorizontalHeaderLabels({"id", "sbName", "sbbh", "sydwName"});
    linkGrid_->setModel(links_);
    linksLayout->addWidget(linkGrid_, 1);
    tabs_->addTab(linksPage, QStringLiteral("相关设备"));

    auto *bottom = new QHBoxLayout;
    keepAdding_ = new QCheckBox(QStringLiteral("连续添加"), this);
    keepAdding_->setObjectName(QStringLiteral("checkKeepAdding"));
    bottom->addWidget(keepAdding_);
    bottom->addStretch(1);
    auto *saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("buttonSave"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    for (QPushButton *b : {saveButton, cancel}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    connect(saveButton, &QPushButton::clicked, this, &TPjSetForm::save);
    connect(cancel, &QPushButton::clicked, this, &TPjSetForm::reject);
    connect(link, &QPushButton::clicked, this, &TPjSetForm::linkEquipment);
    connect(unlink, &QPushButton::clicked, this, &TPjSetForm::unlinkEquipment);
    EnterMovesFocus::install(this);
}

TPjSetForm::~TPjSetForm() = default;

qint64 TPjSetForm::partId() const
{
    // After a save the caller wants the part saved last, even when "连续添加"
    // has moved the dialog on to a further new part.
    return editor_.lastSavedId() != 0 && editor_.isNew() ? editor_.lastSavedId() : editor_.partId();
}

void TPjSetForm::openPart(qint64 id)
{
    const Database &db = dm_.db();
    const UserFieldCaptions captions = userFieldCaptions(db);
    labels_.value(QStringLiteral("pjres1"))->setText(captions.res1);
    labels_.value(QStringLiteral("pjres2"))->setText(captions.res2);
    const struct {
        const char *field;
        const char *group;
    } picks[] = {{"pjtype", "配件类型"}, {"pjdw", "计量单位"}};
    for (const auto &p : picks) {
        auto *c = static_cast<QComboBox *>(editors_.value(QString::fromLatin1(p.field)));
        c->clear();
        c->addItems(LoadDictionaryList(db, QString::fromUtf8(p.group)));
    }
    keepAdding_->setChecked(false);
    if (id == 0)
        editor_.openNew();
    else
        editor_.openExisting(id);
    editor_.setSaveCount(0);
    tabs_->setCurrentIndex(0);
    fillFromPart();
}

void TPjSetForm::fillFromPart()
{
    const SparePart &p = editor_.part();
    for (const FieldDef &d : kFields) {
        const QString field = QString::fromLatin1(d.field);
        QWidget *w = editors_.value(field.toLower());
        const QVariant v = p.field(field);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(d.kind == FieldDef::Number ? text::figureText(v.toDouble()) : v.toString());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(v.toString());
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v.toString());
    }
    reloadLinks();
    editors_.value(QStringLiteral("pjname"))->setFocus();
}

void TPjSetForm::readIntoPart()
{
    SparePart &p = editor_.part();
    for (const FieldDef &d : kFields) {
        const QString field = QString::fromLatin1(d.field);
        QWidget *w = editors_.value(field.toLower());
        QString text;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            text = c->currentText();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            text = m->toPlainText();
        if (!p.setField(field, text))
            p.setField(field, QString()); // a lone sign or dot counts as empty
    }
}

void TPjSetForm::reloadLinks()
{
    links_->removeRows(0, links_->rowCount());
    for (const LinkedEquipment &e : editor_.links()) {
        QList<QStandardItem *> items{new QStandardItem(QString::number(e.id)), new QStandardItem(e.sbName),
                                     new QStandardItem(e.sbbh), new QStandardItem(e.sydwName)};
        links_->appendRow(items);
    }
}

void TPjSetForm::save()
{
    readIntoPart();
    try {
        switch (editor_.save(keepAdding_->isChecked())) {
        case PartEditor::SaveResult::NoName:
            Prompter::current().inform(kNoNameMessage);
            editors_.value(QStringLiteral("pjname"))->setFocus();
            return;
        case PartEditor::SaveResult::SavedContinue:
            fillFromPart();
            return;
        case PartEditor::SaveResult::Saved:
            accept();
            return;
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void TPjSetForm::linkEquipment()
{
    const qint64 id = pickEquipment(this);
    if (id == 0)
        return;
    try {
        editor_.link(id);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    reloadLinks();
}

void TPjSetForm::unlinkEquipment()
{
    const int row = linkGrid_->currentRow();
    if (row < 0 || row >= links_->rowCount())
        return;
    if (!Prompter::current().confirm(kUnlinkQuestion))
        return;
    try {
        editor_.unlink(links_->item(row, 0)->text().toLongLong());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    reloadLinks();
}

void TPjSetForm::reject()
{
    try {
        editor_.cancel();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    QDialog::reject();
}

qint64 editSparePart(DataModule &dm, QWidget *parent, qint64 partId)
{
    TPjSetForm f(dm, parent);
    f.openPart(partId);
    return f.exec() == QDialog::Accepted ? f.partId() : 0;
}

} // namespace qorvel
