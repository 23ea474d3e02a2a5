#include "equipment/ui/TSbForm.h"

#include "ui_TSbForm.h"

#include "admin/ui/TConfForm.h"
#include "admin/Departments.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "equipment/EquipmentPickLists.h"
#include "equipment/EquipmentTabs.h"
#include "office/GridText.h"
#include "widgets/DataGrid.h"
#include "widgets/DepartmentField.h"
#include "widgets/EnterMovesFocus.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace qorvel {

using equipment::EquipmentRecord;

namespace {

// A date box at this date shows nothing: the field is empty (null).
const QDate kNoDate(1900, 1, 1);

TSbForm::TabDialogs &tabDialogs()
{
    static TSbForm::TabDialogs d;
    return d;
}

QString numberText(const QVariant &v, const QString &format = QString())
{
    if (v.isNull() || !v.isValid())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? formatGridNumber(d, format) : v.toString();
}

void setComboText(QComboBox *box, const QString &text)
{
    if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
        return;
    }
    int i = text.isEmpty() ? -1 : box->findText(text);
    if (i < 0 && !text.isEmpty()) {
        // A stored value the dictionary no longer holds still shows.
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void setItems(QComboBox *box, const QStringList &items)
{
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->blockSignals(false);
}

} // namespace

struct TSbForm::Binding {
    enum Kind { Line, Number, EditCombo, FixedCombo, Method, Date, Memo, ReadOnlyMoney };
    QString field;
    QWidget *widget = nullptr;
    Kind kind = Line;
};

void TSbForm::setTabDialogs(TabDialogs dialogs) { tabDialogs() = std::move(dialogs); }

TSbForm::TSbForm(DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TSbForm>()), record_(dm)
{
    ui_->setupUi(this);
    EnterMovesFocus::install(this);

    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$"));
    static const QRegularExpression whole(QStringLiteral("^[0-9]*$"));
    for (QLineEdit *e : {ui_->editPower, ui_->editCost, ui_->editResidual})
        e->setValidator(new QRegularExpressionValidator(number, e));
    ui_->editYears->setValidator(new QRegularExpressionValidator(whole, ui_->editYears));
    ui_->comboMethod->addItems(equipment::depreciationMethodNames());
    for (QDateEdit *d : {ui_->dateBought, ui_->dateResDt1, ui_->dateResDt2, ui_->dateResDt3}) {
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(kNoDate);
        d->installEventFilter(this);
        // Keys reach the box's own editor first.
        if (auto *editor = d->findChild<QLineEdit *>())
            editor->installEventFilter(this);
        d->setToolTip(QStringLiteral("Delete 键清空日期"));
    }
    ui_->editDept->setDatabase(dm_.db());
    connect(ui_->editDept, &DepartmentField::departmentChosen, this, &TSbForm::departmentChosen);

    auto *menu = new QMenu(this);
    menu->addAction(ui_->actionSaveCopy);
    ui_->buttonSave->setMenu(menu);
    connect(ui_->buttonSave, &QToolButton::clicked, this, &TSbForm::save);
    connect(ui_->actionSaveCopy, &QAction::triggered, this, &TSbForm::saveAndCopy);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->buttonSettings, &QPushButton::clicked, this, &TSbForm::openSettings);
    connect(ui_->buttonPrev, &QToolButton::clicked, this, &TSbForm::previous);
    connect(ui_->buttonNext, &QToolButton::clicked, this, &TSbForm::next);
    connect(ui_->tabWidget, &QTabWidget::currentChanged, this, &TSbForm::tabShown);

    connect(ui_->buttonPartAdd, &QPushButton::clicked, this, &TSbForm::addPart);
    connect(ui_->buttonPartNew, &QPushButton::clicked, this, &TSbForm::newPart);
    connect(ui_->buttonPartEdit, &QPushButton::clicked, this, &TSbForm::editPart);
    connect(ui_->buttonPartDelete, &QPushButton::clicked, this, &TSbForm::deletePart);
    connect(ui_->buttonRepairDelete, &QPushButton::clicked, this, &TSbForm::deleteRepair);

    using K = GridColumnKind;
    ui_->gridParts->setColumns({
        {.key = QStringLiteral("pjName"), .caption = QStringLiteral("配件名称"), .width = 110, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjxh"), .caption = QStringLiteral("规格型号"), .width = 90, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjdw"), .caption = QStringLiteral("计量单位"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjkcsl"), .caption = QStringLiteral("库存数量"), .width = 70, .kind = K::Number},
        {.key = QStringLiteral("pjtype"), .caption = QStringLiteral("设备类型"), .width = 80, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjNote"), .caption = QStringLiteral("备注"), .width = 100, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjRes1"), .caption = QStringLiteral("自定义1"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjRes2"), .caption = QStringLiteral("自定义2"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("pjRes3"), .caption = QStringLiteral("自定义3"), .width = 70, .zeroAsEmpty = false},
    });
    ui_->gridParts->setFooterVisible(false);
    ui_->gridParts->setReadOnly(true);
    partsModel_ = new QSqlQueryModel(this);
    ui_->gridParts->setModel(partsModel_);

    ui_->gridRepairs->setColumns({
        {.key = QStringLiteral("row"), .caption = QStringLiteral("序号"), .width = 44, .kind = K::RowNumber},
        {.key = QStringLiteral("sxsj"), .caption = QStringLiteral("送修时间"), .width = 85},
        {.key = QStringLiteral("xfsj"), .caption = QStringLiteral("修复时间"), .width = 85},
        {.key = QStringLiteral("sqr"), .caption = QStringLiteral("申请人"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("pzr"), .caption = QStringLiteral("批准人"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("wxjb"), .caption = QStringLiteral("维修级别"), .width = 70, .zeroAsEmpty = false},
        {.key = QStringLiteral("wxendText"), .caption = QStringLiteral("状态"), .width = 70},
        {.key = QStringLiteral("wxry"), .caption = QStringLiteral("维修人员"), .width = 80, .zeroAsEmpty = false},
        {.key = QStringLiteral("wtyy"), .caption = QStringLiteral("问题原因"), .width = 140, .zeroAsEmpty = false},
    });
    ui_->gridRepairs->setFooterVisible(false);
    ui_->gridRepairs->setReadOnly(true);
    repairsModel_ = new QSqlQueryModel(this);
    ui_->gridRepairs->setModel(repairsModel_);
    connect(ui_->gridParts, &DataGrid::rowDoubleClicked, this, [this] { editPart(); });

    bindEditors();
}

TSbForm::~TSbForm() = default;

DataGrid *TSbForm::partsGrid() const { return ui_->gridParts; }
DataGrid *TSbForm::repairsGrid() const { return ui_->gridRepairs; }

void TSbForm::bindEditors()
{
    using B = Binding;
    bindings_ = {
        {QStringLiteral("sbName"), ui_->comboName, B::EditCombo},
        {QStringLiteral("sbbh"), ui_->editNumber, B::Line},
        {QStringLiteral("ggxh"), ui_->comboModel, B::EditCombo},
        {QStringLiteral("sblb"), ui_->comboType, B::FixedCombo},
        {QStringLiteral("sccs"), ui_->comboMaker, B::EditCombo},
        {QStringLiteral("nhType"), ui_->comboEnergy, B::FixedCombo},
        {QStringLiteral("scgl"), ui_->editPower, B::Number},
        {QStringLiteral("gmsj"), ui_->dateBought, B::Date},
        {QStringLiteral("zcyz"), ui_->editCost, B::Number},
        {QStringLiteral("zj_ff"), ui_->comboMethod, B::Method},
        {QStringLiteral("zj_jcl"), ui_->editResidual, B::Number},
        {QStringLiteral("zj_nx"), ui_->editYears, B::Number},
        {QStringLiteral("zj_by"), ui_->editMonthly, B::ReadOnlyMoney},
        {QStringLiteral("zj_lj"), ui_->editAccumulated, B::ReadOnlyMoney},
        {QStringLiteral("zj_jz"), ui_->editNet, B::ReadOnlyMoney},
        {QStringLiteral("sbzt"), ui_->comboState, B::FixedCombo},
        {QStringLiteral("gly"), ui_->editKeeper, B::Line},
        {QStringLiteral("azdd"), ui_->editPlace, B::Line},
        {QStringLiteral("resS1"), ui_->editResS1, B::Line},
        {QStringLiteral("resS2"), ui_->editResS2, B::Line},
        {QStringLiteral("resS3"), ui_->editResS3, B::Line},
        {QStringLiteral("resS4"), ui_->editResS4, B::Line},
        {QStringLiteral("resS5"), ui_->editResS5, B::Line},
        {QStringLiteral("resS6"), ui_->editResS6, B::Line},
        {QStringLiteral("resDt1"), ui_->dateResDt1, B::Date},
        {QStringLiteral("resDt2"), ui_->dateResDt2, B::Date},
        {QStringLiteral("resDt3"), ui_->dateResDt3, B::Date},
        {QStringLiteral("bz"), ui_->editNotes, B::Memo},
    };
    // An emptied box empties its field (null).
    const auto textValue = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    for (const Binding &b : bindings_) {
        const QString f = b.field;
        switch (b.kind) {
        case B::Line:
        case B::Number:
            connect(static_cast<QLineEdit *>(b.widget), &QLineEdit::textChanged, this,
                    [this, f, textValue](const QString &t) { edited(f, textValue(t)); });
            break;
        case B::EditCombo:
            connect(static_cast<QComboBox *>(b.widget), &QComboBox::currentTextChanged, this,
                    [this, f, textValue](const QString &t) { edited(f, textValue(t)); });
            break;
        case B::FixedCombo: {
            auto *box = static_cast<QComboBox *>(b.widget);
            connect(box, &QComboBox::currentIndexChanged, this, [this, f, box, textValue](int i) {
                edited(f, i < 0 ? QVariant() : textValue(box->itemText(i)));
            });
            break;
        }
        case B::Method:
            connect(static_cast<QComboBox *>(b.widget), &QComboBox::currentIndexChanged, this,
                    [this, f](int i) { edited(f, i < 0 ? QVariant() : QVariant(i)); });
            break;
        case B::Date:
            connect(static_cast<QDateEdit *>(b.widget), &QDateEdit::dateChanged, this, [this, f](QDate d) {
                edited(f, d <= kNoDate ? QVariant() : QVariant(d.toString(Qt::ISODate)));
            });
            break;
        case B::Memo: {
            auto *memo = static_cast<QPlainTextEdit *>(b.widget);
            connect(memo, &QPlainTextEdit::textChanged, this,
                    [this, f, memo, textValue] { edited(f, textValue(memo->toPlainText())); });
            break;
        }
        case B::ReadOnlyMoney:
            break;
        }
    }
    // "购置时间" also recomputes when it is left.
    connect(ui_->dateBought, &QDateEdit::editingFinished, this, [this] {
        if (ready_ && record_.recalculate(Clock::current().today()))
            showDepreciation();
    });
}

void TSbForm::edited(const QString &field, const QVariant &value)
{
    if (!ready_)
        return;
    record_.setValue(field, value);
    if (EquipmentRecord::isDepreciationInput(field)) {
        record_.recalculate(Clock::current().today());
        showDepreciation();
    }
}

void TSbForm::showDepreciation()
{
    ui_->editMonthly->setText(numberText(record_.value(QStringLiteral("zj_by")), QStringLiteral("0.00")));
    ui_->editAccumulated->setText(numberText(record_.value(QStringLiteral("zj_lj")), QStringLiteral("0.00")));
    ui_->editNet->setText(numberText(record_.value(QStringLiteral("zj_jz")), QStringLiteral("0.00")));
}

void TSbForm::fillLists()
{
    equipment::ensurePickLists(dm_);
    const SuggestionLists &s = dm_.suggestions();
    setItems(ui_->comboName, s.list(Suggestion::EquipmentNames));
    setItems(ui_->comboModel, s.list(Suggestion::EquipmentModels));
    setItems(ui_->comboMaker, s.list(Suggestion::Manufacturers));
    setItems(ui_->comboType, s.dictionary(equipment::kEquipmentTypeGroup));
    setItems(ui_->comboState, s.dictionary(equipment::kUsageStateGroup));
    QStringList energies;
    for (const EnergyType &t : dm_.energyTypes())
        energies << t.name;
    setItems(ui_->comboEnergy, energies);
    const QStringList captions = equipment::markCaptions(s.dictionary(equipment::kMarksGroup));
    const QList<QCheckBox *> marks{ui_->checkMark1, ui_->checkMark2, ui_->checkMark3, ui_->checkMark4};
    for (int k = 0; k < equipment::kMarkCount; ++k)
        marks[k]->setText(captions.at(k));
    applyCustomFieldLabels(equipment::customFieldLabels(dm_));
}

void TSbForm::applyCustomFieldLabels(const QStringList &labels)
{
    const QList<QLabel *> boxes{ui_->labelResS1, ui_->labelResS2, ui_->labelResS3,
                                ui_->labelResS4, ui_->labelResS5, ui_->labelResS6,
                                ui_->labelResDt1, ui_->labelResDt2, ui_->labelResDt3};
    for (int i = 0; i < boxes.size() && i < labels.size(); ++i)
        boxes[i]->setText(labels.at(i));
}

void TSbForm::fillEditors()
{
    const bool wasReady = ready_;
    ready_ = false;
    for (const Binding &b : bindings_) {
        const QVariant v = record_.value(b.field);
        switch (b.kind) {
        case Binding::Line:
            static_cast<QLineEdit *>(b.widget)->setText(v.toString());
            break;
        case Binding::Number:
            static_cast<QLineEdit *>(b.widget)->setText(numberText(v));
            break;
        case Binding::EditCombo:
        case Binding::FixedCombo:
            setComboText(static_cast<QComboBox *>(b.widget), v.toString());
            break;
        case Binding::Method: {
            const int m = v.isNull() ? 0 : v.toInt();
            static_cast<QComboBox *>(b.widget)->setCurrentIndex(m >= 0 && m < 4 ? m : -1);
            break;
        }
        case Binding::Date: {
            const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
            static_cast<QDateEdit *>(b.widget)->setDate(d.isValid() && d > kNoDate ? d : kNoDate);
            break;
        }
        case Binding::Memo: {
            auto *memo = static_cast<QPlainTextEdit *>(b.widget);
            if (memo->toPlainText() != v.toString())
                memo->setPlainText(v.toString());
            break;
        }
        case Binding::ReadOnlyMoney:
            break;
        }
    }
    showDepreciation();
    ui_->editDept->setDepartment(record_.value(QStringLiteral("sydwId")).toLongLong(),
                                 record_.text(QStringLiteral("sydwName")));
    const equipment::MarkTicks ticks = equipment::unpackMarks(record_.value(QStringLiteral("sblbM")));
    const QList<QCheckBox *> marks{ui_->checkMark1, ui_->checkMark2, ui_->checkMark3, ui_->checkMark4};
    for (int k = 0; k < equipment::kMarkCount; ++k)
        marks[k]->setChecked(ticks[k]);
    ready_ = wasReady;
}

// Opening: the first tab, the editors filled from the record with the ready
// flag off, the tab lists closed so that each loads when it is next shown.
void TSbForm::opening()
{
    ready_ = false;
    ui_->tabWidget->blockSignals(true);
    ui_->tabWidget->setCurrentIndex(0);
    ui_->tabWidget->blockSignals(false);
    partsLoaded_ = false;
    repairsLoaded_ = false;
    partsModel_->clear();
    repairsModel_->clear();
    ui_->listDocs->clear();
    fillLists();
    const bool isNew = record_.mode() == EquipmentRecord::Mode::New;
    ui_->checkContinue->setVisible(isNew);
    if (!isNew)
        ui_->checkContinue->setChecked(false);
    ui_->buttonPrev->setVisible(!isNew);
    ui_->buttonNext->setVisible(!isNew);
    fillEditors();
    ready_ = true;
    emit recordShown(record_.id());
}

void TSbForm::openNew(qint64 departmentId)
{
    saveCount_ = 0;
    savedIds_.clear();
    ids_.clear();
    presetDepartment_ = departmentId;
    try {
        record_.openNew(data::NextEquipmentId(dm_.db()), departmentId);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    opening();
}

void TSbForm::openExisting(qint64 id, const QList<qint64> &ids)
{
    saveCount_ = 0;
    savedIds_.clear();
    ids_ = ids;
    try {
        record_.openExisting(id);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    opening();
}

bool TSbForm::saveRecord(bool recalculateFirst)
{
    if (recalculateFirst) {
        record_.recalculate(Clock::current().today());
        showDepreciation();
    }
    const EquipmentRecord::SaveResult check = record_.check();
    if (check != EquipmentRecord::SaveResult::Saved) {
        Prompter::current().inform(EquipmentRecord::message(check));
        return false;
    }
    record_.setMarks(equipment::packMarks({ui_->checkMark1->isChecked(), ui_->checkMark2->isChecked(),
                                           ui_->checkMark3->isChecked(), ui_->checkMark4->isChecked()}));
    EquipmentRecord::SaveResult result;
    try {
        result = record_.save();
    } catch (const DbError &e) {
        // Nothing of this save was written; the dialog keeps what was typed.
        Prompter::current().inform(e.message());
        return false;
    }
    if (result != EquipmentRecord::SaveResult::Saved) {
        Prompter::current().inform(EquipmentRecord::message(result));
        return false;
    }
    ++saveCount_;
    savedIds_ << record_.id();
    emit recordSaved(record_.id());
    return true;
}

void TSbForm::save()
{
    if (!record_.isOpen() || !saveRecord(true))
        return;
    if (ui_->checkContinue->isVisibleTo(this) && ui_->checkContinue->isChecked()) {
        try {
            record_.openNew(data::NextEquipmentId(dm_.db()), presetDepartment_);
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
        }
        opening();
        ui_->comboName->setFocus();
        return;
    }
    accept();
}

void TSbForm::saveAndCopy()
{
    if (!record_.isOpen() || !saveRecord(false))
        return;
    const bool continueShown = ui_->checkContinue->isVisibleTo(this);
    try {
        record_.startCopy(data::NextEquipmentId(dm_.db()));
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    opening();
    ui_->checkContinue->setVisible(continueShown);
    ui_->comboName->setFocus();
}

void TSbForm::move(int step)
{
    if (record_.mode() != EquipmentRecord::Mode::Existing || ids_.isEmpty())
        return;
    const int at = int(ids_.indexOf(record_.id()));
    if (at < 0)
        return;
    const int to = std::clamp(at + step, 0, int(ids_.size()) - 1);
    try {
        record_.openExisting(ids_.at(to));
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    opening();
}

void TSbForm::previous() { move(-1); }
void TSbForm::next() { move(1); }

void TSbForm::openSettings()
{
    TConfForm conf(dm_, this);
    const bool confirmed = conf.exec() == QDialog::Accepted;
    try {
        if (confirmed)
            equipment::LoadEquipmentPickLists(dm_);
        else
            equipment::reloadCustomFieldLabels(dm_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    // New dictionary items and labels show; the values typed so far stay.
    ready_ = false;
    fillLists();
    fillEditors();
    ready_ = true;
}

void TSbForm::setDepartmentPicker(DepartmentPicker picker) { ui_->editDept->setPicker(std::move(picker)); }

void TSbForm::chooseDepartment()
{
    if (record_.isOpen())
        ui_->editDept->pick();
}

void TSbForm::departmentChosen(qint64 id, const QString &text)
{
    if (!record_.isOpen())
        return;
    try {
        const auto d = findDepartment(dm_.db(), id);
        record_.chooseDepartment(id, d ? d->index : QString(), text);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    ui_->editDept->setText(text);
}

void TSbForm::tabShown(int index)
{
    QWidget *tab = ui_->tabWidget->widget(index);
    if (tab == ui_->tabParts && !partsLoaded_)
        loadParts();
    else if (tab == ui_->tabRepairs && !repairsLoaded_)
        loadRepairs();
}

void TSbForm::loadParts()
{
    try {
        partsModel_->setQuery(equipment::linkedPartsQuery(dm_.db(), record_.id()));
        while (partsModel_->canFetchMore())
            partsModel_->fetchMore();
        partsLoaded_ = true;
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void TSbForm::loadRepairs()
{
    try {
        repairsModel_->setQuery(equipment::maintenanceQuery(dm_.db(), record_.id()));
        while (repairsModel_->canFetchMore())
            repairsModel_->fetchMore();
        repairsLoaded_ = true;
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

qint64 TSbForm::selectedPartId() const
{
    const int row = ui_->gridParts->currentRow();
    if (row < 0 || row >= partsModel_->rowCount())
        return 0;
    return partsModel_->record(row).value(QStringLiteral("pjid")).toLongLong();
}

namespace {
void notAvailable() { Prompter::current().inform(QStringLiteral("配件管理功能尚不可用。")); }
} // namespace

void TSbForm::addPart()
{
    if (!tabDialogs().pickPart)
        return notAvailable();
    linkAndShowPart(tabDialogs().pickPart(this));
}

void TSbForm::newPart()
{
    if (!tabDialogs().editPart)
        return notAvailable();
    linkAndShowPart(tabDialogs().editPart(this, 0));
}

void TSbForm::linkAndShowPart(qint64 part)
{
    if (part == 0)
        return;
    try {
        equipment::linkPart(dm_.db(), record_.id(), part);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    loadParts();
    for (int r = 0; r < partsModel_->rowCount(); ++r)
        if (partsModel_->record(r).value(QStringLiteral("pjid")).toLongLong() == part)
            ui_->gridParts->setCurrentRow(r);
}

void TSbForm::editPart()
{
    const qint64 part = selectedPartId();
    if (part == 0)
        return;
    if (!tabDialogs().editPart)
        return notAvailable();
    // The part is linked already: linking again only lists it anew.
    if (tabDialogs().editPart(this, part) != 0)
        linkAndShowPart(part);
}

void TSbForm::deletePart()
{
    const qint64 part = selectedPartId();
    if (part == 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("确定删除所选配件？\r注意：仅删除配件关联关系，配件管理中本配件依然存在！")))
        return;
    try {
        equipment::unlinkPart(dm_.db(), record_.id(), part);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    loadParts();
}

void TSbForm::deleteRepair()
{
    const int row = ui_->gridRepairs->currentRow();
    if (row < 0 || row >= repairsModel_->rowCount())
        return;
    if (!Prompter::current().confirm(QStringLiteral("确定删除选中的维修记录？")))
        return;
    try {
        equipment::deleteMaintenanceRecord(dm_.db(), repairsModel_->record(row).value(QStringLiteral("id")).toLongLong());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    loadRepairs();
}

void TSbForm::done(int result)
{
    // A new record that was not saved takes with it what was attached to
    // its id (spare part links, documents, maintenance records).
    if (result != QDialog::Accepted && record_.isOpen() && record_.mode() == EquipmentRecord::Mode::New) {
        try {
            record_.discardNew();
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
        }
    }
    QDialog::done(result);
}

bool TSbForm::eventFilter(QObject *watched, QEvent *event)
{
    QDateEdit *d = qobject_cast<QDateEdit *>(watched);
    if (!d && watched->parent())
        d = qobject_cast<QDateEdit *>(watched->parent());
    if (d && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            d->setDate(kNoDate);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qorvel
