/*
 * Builds the "计量设备" dialog's widgets and moves their text to and from a MeterEditor, which holds
 * the meter state and does the checks and the writes. prepareAdd or prepareEdit sets up the editor
 * and then fills the widgets from it. save copies the widgets back, lets the editor check and
 * write, records the saved id, and then either starts the next record or accepts. The department
 * and equipment boxes are read-only; eventFilter opens their pickers on a left click, Space or F4,
 * but only while the matching level's radio button enables the box.
 */
#include "metering/ui/TAddJLSbForm.h"

#include "admin/ui/TSelectDwForm.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/Pickers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

using qorvel::admin::Department;

using qorvel::widgets::EnterMovesFocus;
using qorvel::widgets::TSelectDwForm;
using qorvel::widgets::pickEquipment;

namespace qorvel {

using metering::MeterEditor;

namespace {

// An editable combo takes free text but never adds it to its own list, so its items come only from
// fillSuggestions.
QComboBox *editableCombo(const char *objectName, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(objectName));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(15);
    return c;
}

QLineEdit *lineEdit(const char *objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setMaxLength(255);
    return e;
}

// clear() and addItems() would replace the typed text with an empty one or the first item, so the
// text is saved and put back.
void setItems(QComboBox *combo, const QStringList &items)
{
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace

// The editor works on the same database the DataModule provides.
TAddJLSbForm::TAddJLSbForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm), editor_(dm.db())
{
    setObjectName(QStringLiteral("TAddJLSbForm"));
    setWindowTitle(QStringLiteral("计量设备"));

    name_ = editableCombo("comboName", this);
    number_ = lineEdit("editNumber", this);
    model_ = editableCombo("comboModel", this);
    maker_ = lineEdit("editMaker", this);
    energy_ = editableCombo("comboEnergy", this);
    place_ = lineEdit("editPlace", this);
    lastCalibration_ = lineEdit("editLastCalibration", this);
    lastCalibration_->setPlaceholderText(QStringLiteral("年-月-日"));
    period_ = lineEdit("editPeriod", this);
    // At most four digits can be typed; the editor's period check enforces the allowed range of
    // months.
    period_->setMaxLength(4);
    calibrator_ = editableCombo("comboCalibrator", this);
    contact_ = lineEdit("editContact", this);

    auto *levelBox = new QGroupBox(QStringLiteral("计量级别"), this);
    auto *levelLayout = new QGridLayout(levelBox);
    levelGroup_ = new QButtonGroup(this);
    QButtonGroup *levelGroup = levelGroup_;
    const QString levelCaptions[3] = {QStringLiteral("一级、对外核算"), QStringLiteral("二级、部门车间"),
                                      QStringLiteral("三级、重点耗能设备")};
    for (int i = 0; i < 3; ++i) {
        levels_[i] = new QRadioButton(levelCaptions[i], levelBox);
        levels_[i]->setObjectName(QStringLiteral("radioLevel%1").arg(i + 1));
        // Button ids, and index i + 1 in fillFromEditor and readIntoEditor, are the level numbers
        // 1..3.
        levelGroup->addButton(levels_[i], i + 1);
    }
    dept_ = lineEdit("editDept", levelBox);
    // Read-only, so the object can only be set through the picker that eventFilter opens.
    dept_->setReadOnly(true);
    dept_->installEventFilter(this);
    equipment_ = lineEdit("editEquipment", levelBox);
    equipment_->setReadOnly(true);
    equipment_->installEventFilter(this);
    levelLayout->addWidget(levels_[0], 0, 0, 1, 3);
    levelLayout->addWidget(levels_[1], 1, 0);
    levelLayout->addWidget(new QLabel(QStringLiteral("部门车间："), levelBox), 1, 1);
    levelLayout->addWidget(dept_, 1, 2);
    levelLayout->addWidget(levels_[2], 2, 0);
    levelLayout->addWidget(new QLabel(QStringLiteral("耗能设备："), levelBox), 2, 1);
    levelLayout->addWidget(equipment_, 2, 2);
    levelLayout->setColumnStretch(2, 1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("设备名称"), name_);
    form->addRow(QStringLiteral("设备编号"), number_);
    form->addRow(QStringLiteral("规格型号"), model_);
    form->addRow(QStringLiteral("生产厂商"), maker_);
    form->addRow(levelBox);
    form->addRow(QStringLiteral("计量能源"), energy_);
    form->addRow(QStringLiteral("安装地点"), place_);
    form->addRow(QStringLiteral("上次检定"), lastCalibration_);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(period_);
    periodRow->addWidget(new QLabel(QStringLiteral("月"), this));
    periodRow->addStretch(1);
    form->addRow(QStringLiteral("检定周期"), periodRow);
    form->addRow(QStringLiteral("检 定 员"), calibrator_);
    form->addRow(QStringLiteral("联系方式"), contact_);

    continue_ = new QCheckBox(QStringLiteral("连续添加"), this);
    continue_->setObjectName(QStringLiteral("checkContinue"));
    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName(QStringLiteral("buttonSave"));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("buttonCancel"));
    // Neither button is an auto-default, so Enter in an editor does not press Save through a
    // default button.
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(continue_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // Tab and Enter follow the form from top to bottom.
    QWidget *order[] = {name_,     number_,       model_,  maker_,           levels_[0], levels_[1], dept_,
                        levels_[2], equipment_,   energy_, place_,           lastCalibration_, period_,
                        calibrator_, contact_,    continue_, save_,          cancel_};
    // Each widget is chained to the next, in the order of the form.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Energy items are loaded once, when the dialog is built; nameEdited picks among them by
    // index.
    energy_->addItems(dm_.energyTypeNames());
    fillSuggestions();

    // Only the newly checked button runs applyLevel; the matching unchecked signal of the old
    // button is ignored.
    connect(levelGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            applyLevel();
    });
    // textEdited fires only when the user types, not on setEditText, so filling the form never
    // changes the energy type.
    connect(name_->lineEdit(), &QLineEdit::textEdited, this, &TAddJLSbForm::nameEdited);
    connect(save_, &QPushButton::clicked, this, &TAddJLSbForm::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

TAddJLSbForm::~TAddJLSbForm() = default;

void TAddJLSbForm::fillSuggestions()
{
    const SuggestionLists &s = dm_.suggestions();
    setItems(name_, s.list(Suggestion::MeterNames));
    setItems(model_, s.list(Suggestion::MeterModels));
    setItems(calibrator_, s.list(Suggestion::CalibrationPersons));
}

void TAddJLSbForm::prepareAdd()
{
    editor_.startAdd();
    // Continuous adding is turned off each time the dialog is prepared.
    continue_->setChecked(false);
    fillFromEditor();
}

bool TAddJLSbForm::prepareEdit(qint64 id)
{
    // The form is filled even when the meter is gone, so it shows the editor's empty add state
    // while the caller gets false.
    const bool found = editor_.startEdit(id);
    continue_->setChecked(false);
    fillFromEditor();
    return found;
}

void TAddJLSbForm::fillFromEditor()
{
    const metering::MeterFormText &t = editor_.text();
    name_->setEditText(t.name);
    number_->setText(t.number);
    model_->setEditText(t.model);
    maker_->setText(t.maker);
    energy_->setEditText(t.energy);
    place_->setText(t.place);
    lastCalibration_->setText(t.lastCalibration);
    period_->setText(t.period);
    calibrator_->setEditText(t.calibrator);
    contact_->setText(t.contact);
    // A stored meter without a level checks no button.
    levelGroup_->setExclusive(false);
    // Button i is checked exactly when the level is i + 1; a level of 0 leaves all three
    // unchecked.
    for (int i = 0; i < 3; ++i)
        levels_[i]->setChecked(t.level == i + 1);
    levelGroup_->setExclusive(true);
    // Enables the box for the checked level and shows the editor's object texts for both boxes.
    applyLevel();
    name_->setFocus();
}

void TAddJLSbForm::readIntoEditor()
{
    metering::MeterFormText &t = editor_.text();
    t.name = name_->currentText();
    t.number = number_->text();
    t.model = model_->currentText();
    t.maker = maker_->text();
    t.energy = energy_->currentText();
    t.place = place_->text();
    t.lastCalibration = lastCalibration_->text();
    t.period = period_->text();
    t.calibrator = calibrator_->currentText();
    t.contact = contact_->text();
    // With no button checked the level reads back as 0, the same as a stored meter without a
    // level.
    t.level = 0;
    for (int i = 0; i < 3; ++i)
        if (levels_[i]->isChecked())
            t.level = i + 1;
}

void TAddJLSbForm::applyLevel()
{
    // Only the box of the checked level is enabled; the editor gives noChoiceText for a box whose
    // level does not match.
    dept_->setEnabled(levels_[1]->isChecked());
    equipment_->setEnabled(levels_[2]->isChecked());
    dept_->setText(editor_.departmentText());
    equipment_->setText(editor_.equipmentText());
}

void TAddJLSbForm::nameEdited(const QString &name)
{
    QStringList names;
    // The names come from the combo's own items, so the index returned matches this same list.
    for (int i = 0; i < energy_->count(); ++i)
        names << energy_->itemText(i);
    const int i = metering::energyForMeterName(name, names);
    // A negative index means the name suggests nothing, and the current energy type stays.
    if (i >= 0)
        energy_->setCurrentIndex(i);
}

void TAddJLSbForm::chooseDepartment()
{
    // A disabled box, one whose level is not checked, ignores the trigger.
    if (!dept_->isEnabled())
        return;
    // Without picker_, a single TSelectDwForm is created on first use and reused; its choice
    // arrives later through the callback.
    if (!picker_) {
        // The shared department pick list, beside the mouse pointer; it
        // calls back when the user chooses.
        if (!selectDw_)
            selectDw_ = new TSelectDwForm(dm_.db(), this);
        selectDw_->pickAtCursor([this](const Department &d, const QString &text) {
            editor_.chooseDepartment(d.id, text);
            dept_->setText(editor_.departmentText());
        });
        return;
    }
    qint64 id = 0;
    QString name;
    // With picker_, the choice comes back at once through the out parameters; false means nothing
    // was chosen.
    if (picker_(dept_, &id, &name)) {
        editor_.chooseDepartment(id, name);
        dept_->setText(editor_.departmentText());
    }
}

void TAddJLSbForm::chooseEquipment()
{
    if (!equipment_->isEnabled())
        return;
    // The picker opens on the current choice; 0 means the user chose nothing.
    const qint64 id = pickEquipment(this, editor_.chosenEquipment());
    if (id == 0)
        return;
    try {
        editor_.chooseEquipment(id);
    } catch (const DbError &e) {
        // A database error is only reported, and the box is refreshed from the editor in either
        // case.
        Prompter::current().inform(e.message());
    }
    equipment_->setText(editor_.equipmentText());
}

void TAddJLSbForm::save()
{
    // The editor checks and writes its own text, so the widgets must be copied into it first.
    readIntoEditor();
    MeterEditor::SaveResult result;
    try {
        result = editor_.save();
    } catch (const DbError &e) {
        // Nothing was written; the form keeps what was typed.
        Prompter::current().inform(e.message());
        return;
    }
    switch (result) {
    case MeterEditor::SaveResult::BadDate:
        Prompter::current().inform(MeterEditor::badDateMessage());
        // Focus and selection go to the field that failed, so the user can type over it right
        // away.
        lastCalibration_->setFocus();
        lastCalibration_->selectAll();
        return;
    case MeterEditor::SaveResult::BadPeriod:
        Prompter::current().inform(MeterEditor::badPeriodMessage());
        period_->setFocus();
        period_->selectAll();
        return;
    case MeterEditor::SaveResult::Saved:
        break;
    }
    // savedIds_ keeps every id saved while the dialog is open, including each one from continuous
    // adding.
    savedIds_ << editor_.lastSavedId();
    // The next record offers what was just typed.
    SuggestionLists &s = dm_.suggestions();
    s.add(Suggestion::MeterNames, editor_.text().name);
    s.add(Suggestion::MeterModels, editor_.text().model);
    s.add(Suggestion::CalibrationPersons, editor_.text().calibrator);
    if (continue_->isChecked()) {
        // The checkbox stays checked, since neither startAdd nor fillFromEditor touches it;
        // refreshing the suggestions makes the entries just saved available for the next record.
        editor_.startAdd();
        fillSuggestions();
        fillFromEditor();
        return;
    }
    accept();
}

bool TAddJLSbForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dept_ || watched == equipment_) {
        bool open = false;
        // A left-button release, Space or F4 opens the picker; the event is then consumed, so the
        // box does not handle it too.
        if (event->type() == QEvent::MouseButtonRelease)
            open = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            open = key == Qt::Key_Space || key == Qt::Key_F4;
        }
        if (open) {
            if (watched == dept_)
                chooseDepartment();
            else
                chooseEquipment();
            return true;
        }
    }
    // Other events, and any other watched object, get the dialog's default handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace qorvel
