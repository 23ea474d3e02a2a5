#include "metering/MeterEditor.h"

#include "data/DataRoutines.h"
#include "data/Database.h"
#include "office/GridText.h"
#include "text/NumberText.h"

#include <QRegularExpression>

namespace qorvel::metering {

int energyForMeterName(const QString &meterName, const QStringList &energyNames)
{
    int chosen = -1;
    for (const QString &ch : {QStringLiteral("电"), QStringLiteral("水")}) {
        if (!meterName.contains(ch))
            continue;
        for (int i = 0; i < energyNames.size(); ++i)
            if (energyNames[i].contains(ch)) {
                chosen = i;
                break;
            }
    }
    return chosen;
}

bool parsePeriod(const QString &text, QVariant *months)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *months = QVariant();
        return true;
    }
    static const QRegularExpression whole(QStringLiteral("^\\+?\\d{1,4}$"));
    if (!whole.match(t).hasMatch())
        return false;
    const int n = t.toInt();
    if (n > kMaxPeriodMonths)
        return false;
    *months = n;
    return true;
}

QString MeterEditor::noChoiceText() { return QStringLiteral("<点击选择>"); }
QString MeterEditor::badDateMessage() { return QStringLiteral("上次检定日期应为“年-月-日”，如 2026-03-18！"); }
QString MeterEditor::badPeriodMessage()
{
    return QStringLiteral("检定周期应为 0 至 %1 之间的整月数！").arg(kMaxPeriodMonths);
}

void MeterEditor::startAdd()
{
    mode_ = MeterMode::Add;
    meter_ = Meter();
    text_ = MeterFormText();
    chosenDept_ = 0;
    chosenDeptName_.clear();
    chosenEquipment_ = 0;
    chosenEquipmentName_.clear();
}

bool MeterEditor::startEdit(qint64 id)
{
    startAdd();
    const Meter m = loadMeter(db_, id);
    if (m.id == 0)
        return false;
    mode_ = MeterMode::Edit;
    meter_ = m;
    text_.name = m.name;
    text_.number = m.number;
    text_.model = m.model;
    text_.maker = m.maker;
    text_.energy = m.energy;
    text_.place = m.place;
    text_.lastCalibration = m.lastCalibration.isValid() ? m.lastCalibration.toString(QStringLiteral("yyyy-MM-dd"))
                                                        : QString();
    double d = 0;
    text_.period = gridNumericValue(m.period, &d) ? text::formatNumber(d) : m.period.toString();
    text_.calibrator = m.calibrator;
    text_.contact = m.contact;
    text_.level = m.level;
    return true;
}

QString MeterEditor::objectText(qint64 chosenId, const QString &chosenName, int level) const
{
    if (chosenId != 0)
        return chosenName;
    if (mode_ == MeterMode::Edit && meter_.level == level && !meter_.object.isEmpty())
        return meter_.object;
    return noChoiceText();
}

QString MeterEditor::departmentText() const { return objectText(chosenDept_, chosenDeptName_, LevelDepartment); }
QString MeterEditor::equipmentText() const
{
    return objectText(chosenEquipment_, chosenEquipmentName_, LevelEquipment);
}

void MeterEditor::chooseDepartment(qint64 id, const QString &name)
{
    chosenDept_ = id;
    chosenDeptName_ = name;
}

bool MeterEditor::chooseEquipment(qint64 id)
{
    if (id == 0 || data::CountOf(db_, QStringLiteral("tb_sb"), QStringLiteral("id"), QStringLiteral("id=?"), {id}) == 0)
        return false;
    chosenEquipment_ = id;
    chosenEquipmentName_ = data::LookupText(db_, QStringLiteral("tb_sb"), QStringLiteral("id"),
                                            QStringLiteral("sbName"), id);
    return true;
}

MeterEditor::SaveResult MeterEditor::save()
{
    QDate last;
    if (!text_.lastCalibration.trimmed().isEmpty()) {
        last = parseDate(text_.lastCalibration);
        if (!last.isValid())
            return SaveResult::BadDate;
    }
    QVariant period;
    if (!parsePeriod(text_.period, &period))
        return SaveResult::BadPeriod;

    // In edit mode the stored object stays unless one was chosen now.
    Meter m = mode_ == MeterMode::Edit ? meter_ : Meter();
    m.name = text_.name;
    m.number = text_.number;
    m.model = text_.model;
    m.maker = text_.maker;
    m.energy = text_.energy;
    m.level = text_.level;
    if (m.level == LevelDepartment && chosenDept_ != 0) {
        m.object = chosenDeptName_;
        m.departmentId = chosenDept_;
    } else if (m.level == LevelEquipment && chosenEquipment_ != 0) {
        m.object = chosenEquipmentName_;
        m.equipmentId = chosenEquipment_;
    }
    m.place = text_.place;
    m.lastCalibration = last;
    m.period = period;
    m.calibrator = text_.calibrator;
    m.contact = text_.contact;
    saveMeter(db_, m);
    lastSavedId_ = m.id;
    if (mode_ == MeterMode::Edit) {
        // Further saves edit the same row with what it now holds.
        meter_ = m;
        chosenDept_ = chosenEquipment_ = 0;
    }
    return SaveResult::Saved;
}

} // namespace qorvel::metering
