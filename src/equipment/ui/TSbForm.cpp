#include "equipment/ui/TSbForm.h"

#include "ui_TSbForm.h"

#include "admin/ui/TConfForm.h"
#include "admin/Departments.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "documents/ui/DocumentsPanel.h"
#include "equipment/EquipmentPickLists.h"
#include "maintenance/ui/EquipmentRepairsTab.h"
#include "office/GridText.h"
#include "spareparts/ui/EquipmentPartsTab.h"
#include "widgets/NumberInput.h"
#include "widgets/DepartmentField.h"
#include "widgets/EnterMovesFocus.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

using qorvel::widgets::DepartmentField;
using qorvel::widgets::EnterMovesFocus;

using qorvel::admin::findDepartment;

namespace qorvel {

using equipment::EquipmentRecord;

namespace {

// A date box at this date shows nothing: the field is empty (null).
const QDate kNoDate(1900, 1, 1);

QString valueText(const QVariant &v, const QString &format = QString())
{
    if (v.isNull() || !v.isValid())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? text::formatNumber(d, format) : v.toString();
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

TSbForm::TSbForm(DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TSbForm>()), record_(dm)
{
    ui_->setupUi(this);
    EnterMovesFocus::install(this);

    static const QRegularExpression whole(QStringLiteral("^[0-9]*$"));
    for (QLineEdit *e : {ui_->editPower, ui_->editCost, ui_->editResidual})
        widgets::acceptNumbersOnly(e);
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

    partsTab_ = new EquipmentPartsTab(dm_, ui_->tabParts);
    ui_->partsLayout->addWidget(partsTab_);
    repairsTab_ = new EquipmentRepairsTab(dm_, ui_->tabRepairs);
    ui_->repairsLayout->addWidget(repairsTab_);
    // The repair dialog shows the equipment as it is typed here, saved or not.
    repairsTab_->setEquipmentSource([this] {
        return maintenance::EquipmentInfo{record_.id(), record_.text(QStringLiteral("sbName")),
                                          record_.text(QStringLiteral("sydwName")),
                                          record_.text(QStringLiteral("sbbh"))};
    });
    docsPanel_ = new DocumentsPanel(dm_, ui_->tabDocs);
    ui_->docsLayout->addWidget(docsPanel_);

    bindEditors();
}

TSbForm::~TSbForm() = default;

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
    ui_->editMonthly->setText(valueText(record_.value(QStringLiteral("zj_by")), QStringLiteral("0.00")));
    ui_->editAccumulated->setText(valueText(record_.value(QStringLiteral("zj_lj")), QStringLiteral("0.00")));
    ui_->editNet->setText(valueText(record_.value(QStringLiteral("zj_jz")), QStringLiteral("0.00")));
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
    setItems(ui_->comboEnergy, dm_.energyTypeNames());
    const QStringList captions = equipment::sharedMarkCaptions(dm_);
    const QList<QCheckBox *> marks{ui_->checkMark1, ui_->checkMark2, ui_->checkMark3, ui_->checkMark4};
    for (int k = 0; k < equipment::kMarkCount; ++k)
        marks[k]->setText(captions.at(k));
    applyCustomFieldLabels(equipment::customFieldLabels(dm_));
    partsTab_->applyCustomLabels();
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
            static_cast<QLineEdit *>(b.widget)->setText(valueText(v));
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
// flag off, the tabs given the record's id.
void TSbForm::opening()
{
    ready_ = false;
    ui_->tabWidget->blockSignals(true);
    ui_->tabWidget->setCurrentIndex(0);
    ui_->tabWidget->blockSignals(false);
    fillLists();
    const bool isNew = record_.mode() == EquipmentRecord::Mode::New;
    ui_->checkContinue->setVisible(isNew);
    if (!isNew)
        ui_->checkContinue->setChecked(false);
    ui_->buttonPrev->setVisible(!isNew);
    ui_->buttonNext->setVisible(!isNew);
    fillEditors();
    // The tabs follow the record: the parts list when it is next shown,
    // the repairs at once (rows pending for the last record are dropped).
    partsTab_->setEquipmentId(record_.id());
    try {
        repairsTab_->open(record_.id());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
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
    // The repairs added or edited on the "维修" tab are written with the
    // equipment, in its transaction; when that fails they stay pending.
    const maintenance::RecordSet repairsBefore = repairsTab_->records();
    try {
        result = record_.save([this](const Database &db) { repairsTab_->records().save(db); });
    } catch (const DbError &e) {
        // Nothing of this save was written; the dialog keeps what was typed.
        repairsTab_->records() = repairsBefore;
        repairsTab_->refresh();
        Prompter::current().inform(e.message());
        return false;
    }
    repairsTab_->refresh();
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
    if (tab == ui_->tabParts)
        partsTab_->reload();
    else if (tab == ui_->tabDocs)
        docsPanel_->setEquipment(record_.id());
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
