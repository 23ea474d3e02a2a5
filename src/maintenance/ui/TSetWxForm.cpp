#include "maintenance/ui/TSetWxForm.h"

#include "admin/Dictionaries.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/EnterMovesFocus.h"
#include "widgets/NumberInput.h"
#include "widgets/Pickers.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

using qorvel::widgets::EnterMovesFocus;
using qorvel::widgets::acceptNumbersOnly;
using qorvel::widgets::pickEquipment;

using qorvel::admin::LoadDictionaryList;

namespace qorvel {

using namespace maintenance;

namespace {

// A date box that may be empty: its minimum date stands for "no date" and
// shows blank. Clicking or typing into an empty box starts from today;
// Delete empties it.
const QDate kNoDate(1900, 1, 1);

class NullableDate : public QObject {
public:
    explicit NullableDate(QDateEdit *edit) : QObject(edit), edit_(edit)
    {
        edit->setMinimumDate(kNoDate);
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        edit->installEventFilter(this);
        // Clicks on the text land on the box's own line edit.
        if (QLineEdit *text = edit->findChild<QLineEdit *>())
            text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool empty = edit_->date() == kNoDate;
        if (event->type() == QEvent::MouseButtonPress && empty) {
            edit_->setDate(Clock::current().today());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete) {
                edit_->setDate(kNoDate);
                return true;
            }
            if (empty && key >= Qt::Key_0 && key <= Qt::Key_9)
                edit_->setDate(Clock::current().today());
        }
        return false;
    }

private:
    QDateEdit *edit_;
};

QDate dateOf(const QDateEdit *e) { return e->date() == kNoDate ? QDate() : e->date(); }
void setDateOf(QDateEdit *e, const QDate &d) { e->setDate(d.isValid() ? d : kNoDate); }

} // namespace

TSetWxForm::TSetWxForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TSetWxForm"));
    setWindowTitle(QStringLiteral("维修记录"));
    resize(520, 440);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid, 1);
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(255);
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto date = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        new NullableDate(d);
        return d;
    };

    sbName_ = line("edit_sbName");
    sydwName_ = line("edit_sydwName");
    sbbh_ = line("edit_sbbh");
    for (QLineEdit *e : {sbName_, sydwName_, sbbh_})
        e->setReadOnly(true);
    choose_ = new QPushButton(QStringLiteral("选择设备"), this);
    choose_->setObjectName(QStringLiteral("buttonChooseEquipment"));
    choose_->setAutoDefault(false);
    grid->addWidget(label(QStringLiteral("设备名称：")), 0, 0);
    grid->addWidget(sbName_, 0, 1);
    grid->addWidget(choose_, 0, 3);
    grid->addWidget(label(QStringLiteral("使用部门：")), 1, 0);
    grid->addWidget(sydwName_, 1, 1);
    grid->addWidget(label(QStringLiteral("设备编号：")), 1, 2);
    grid->addWidget(sbbh_, 1, 3);

    wxjb_ = combo("edit_wxjb");
    sqr_ = combo("edit_sqr");
    pzr_ = combo("edit_pzr");
    sxsj_ = date("edit_sxsj");
    xfsj_ = date("edit_xfsj");
    wxend_ = new QCheckBox(QStringLiteral("维修完成"), this);
    wxend_->setObjectName(QStringLiteral("edit_wxend"));
    wxry_ = line("edit_wxry");
    wxfy_ = line("edit_wxfy");
    acceptNumbersOnly(wxfy_);
    wtyy_ = new QPlainTextEdit(this);
    wtyy_->setObjectName(QStringLiteral("edit_wtyy"));

    // Two captioned boxes a row, from row 2 on.
    const std::pair<QString, QWidget *> cells[] = {
        {QStringLiteral("维修级别"), wxjb_},         {QStringLiteral("状  态"), wxend_},
        {QStringLiteral("申请人"), sqr_},            {QStringLiteral("批 准 人"), pzr_},
        {QStringLiteral("送修时间"), sxsj_},         {QStringLiteral("修复时间"), xfsj_},
        {QStringLiteral("维修人员\n（厂商）"), wxry_}, {QStringLiteral("修复费用"), wxfy_},
    };
    for (int i = 0; i < int(std::size(cells)); ++i) {
        grid->addWidget(label(cells[i].first), 2 + i / 2, i % 2 * 2);
        grid->addWidget(cells[i].second, 2 + i / 2, i % 2 * 2 + 1);
    }
    grid->addWidget(label(QStringLiteral("故 障 及\n原 因")), 6, 0, Qt::AlignTop);
    grid->addWidget(wtyy_, 6, 1, 1, 3);
    grid->setRowStretch(6, 1);

    auto *bottom = new QHBoxLayout;
    keepAdding_ = new QCheckBox(QStringLiteral("连续添加"), this);
    keepAdding_->setObjectName(QStringLiteral("checkKeepAdding"));
    bottom->addWidget(keepAdding_);
    bottom->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &TSetWxForm::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose_, &QPushButton::clicked, this, &TSetWxForm::chooseEquipment);
    EnterMovesFocus::install(this);
    fillLists();
}

TSetWxForm::~TSetWxForm() = default;

void TSetWxForm::fillLists()
{
    try {
        wxjb_->addItems(LoadDictionaryList(dm_.db(), QStringLiteral("维修级别")));
    } catch (const DbError &) {
        // The level stays free text.
    }
    // The shared lists, with the names added during this run.
    sqr_->addItems(dm_.suggestions().list(Suggestion::Applicants));
    pzr_->addItems(dm_.suggestions().list(Suggestion::Approvers));
}

void TSetWxForm::setRecordSet(RecordSet &set, Mode mode, int row)
{
    const EquipmentInfo equipment = editor_ ? editor_->equipment() : EquipmentInfo{};
    editor_ = std::make_unique<RepairEditor>(dm_.db(), &dm_.suggestions(), set, mode, row);
    editor_->setEquipment(equipment);
    keepAdding_->setChecked(false);
    fillFromRecord();
    showEquipment();
}

void TSetWxForm::setEquipment(qint64 id)
{
    if (!editor_)
        return;
    try {
        editor_->setEquipment(id);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    showEquipment();
}

void TSetWxForm::setEquipment(const EquipmentInfo &info)
{
    if (!editor_)
        return;
    editor_->setEquipment(info);
    showEquipment();
}

void TSetWxForm::setChooseEquipmentVisible(bool visible) { choose_->setVisible(visible); }

int TSetWxForm::saveCount() const { return editor_ ? editor_->saveCount() : 0; }

void TSetWxForm::showEquipment()
{
    const EquipmentInfo &e = editor_->equipment();
    sbName_->setText(e.sbName);
    sydwName_->setText(e.sydwName);
    sbbh_->setText(e.sbbh);
}

void TSetWxForm::fillFromRecord()
{
    const RepairRecord &r = editor_->record();
    wxjb_->setEditText(r.wxjb);
    sqr_->setEditText(r.sqr);
    pzr_->setEditText(r.pzr);
    setDateOf(sxsj_, r.sxsj);
    setDateOf(xfsj_, r.xfsj);
    wxend_->setChecked(r.wxend);
    wxry_->setText(r.wxry);
    wxfy_->setText(r.wxfy ? text::formatNumber(*r.wxfy) : QString());
    wtyy_->setPlainText(r.wtyy);
}

void TSetWxForm::readIntoRecord()
{
    RepairRecord &r = editor_->record();
    r.wxjb = wxjb_->currentText();
    r.sqr = sqr_->currentText();
    r.pzr = pzr_->currentText();
    r.sxsj = dateOf(sxsj_);
    r.xfsj = dateOf(xfsj_);
    r.wxend = wxend_->isChecked();
    r.wxry = wxry_->text();
    if (!r.setField(QStringLiteral("wxfy"), wxfy_->text()))
        r.wxfy.reset(); // a lone sign or dot counts as empty
    r.wtyy = wtyy_->toPlainText();
}

void TSetWxForm::chooseEquipment()
{
    const qint64 id = pickEquipment(this, editor_ ? editor_->equipment().id : 0);
    if (id != 0)
        setEquipment(id);
}

void TSetWxForm::save()
{
    if (!editor_)
        return;
    readIntoRecord();
    const QString applicant = editor_->record().sqr;
    const QString approver = editor_->record().pzr;
    switch (editor_->save(keepAdding_->isChecked())) {
    case RepairEditor::SaveResult::NoEquipment:
        Prompter::current().inform(kNoEquipmentMessage);
        return;
    case RepairEditor::SaveResult::SavedContinue:
        // The names just saved are offered at once.
        for (const auto &[box, name] : {std::pair{sqr_, applicant}, std::pair{pzr_, approver}})
            if (!name.isEmpty() && box->findText(name) < 0)
                box->addItem(name);
        fillFromRecord();
        return;
    case RepairEditor::SaveResult::Saved:
        accept();
        return;
    }
}

int addRepairForEquipment(DataModule &dm, QWidget *parent, qint64 equipmentId)
{
    RecordSet set;
    TSetWxForm f(dm, parent);
    f.setRecordSet(set, TSetWxForm::Mode::Add);
    if (equipmentId != 0)
        f.setEquipment(equipmentId);
    f.exec();
    const int count = set.size();
    try {
        set.save(dm.db());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return 0;
    }
    return count;
}

bool editRepairRecord(DataModule &dm, QWidget *parent, qint64 recordId)
{
    RecordSet set;
    try {
        const std::optional<RepairRecord> r = loadRecord(dm.db(), recordId);
        if (!r)
            return false;
        set.setStored({*r});
        TSetWxForm f(dm, parent);
        f.setRecordSet(set, TSetWxForm::Mode::Edit, 0);
        f.setEquipment(r->sbid);
        if (f.exec() != QDialog::Accepted)
            return false;
        set.save(dm.db());
        return true;
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return false;
    }
}

} // namespace qorvel
