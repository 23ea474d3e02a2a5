#pragma once

#include "metering/Meters.h"

#include <QString>
#include <QStringList>

namespace qorvel {
class Database;
}

namespace qorvel::metering {

// The text the meter dialog's editors hold.
struct MeterFormText {
    QString name;            // jlsbName
    QString number;          // sbbm
    QString model;           // jlxh
    QString maker;           // sccs
    QString energy;          // nylx
    QString place;           // azdd
    QString lastCalibration; // scjd, yyyy-MM-dd (also "." or "/" between the parts)
    QString period;          // jdzq, whole months
    QString calibrator;      // jdry
    QString contact;         // lxfs
    int level = LevelExternal; // jljb, 0 when a stored meter has none
};

// The energy type a meter name suggests: the first type whose name contains
// "电" when the meter name does, then the first containing "水" when the
// meter name does (water wins over electricity). -1 keeps the current one.
int energyForMeterName(const QString &meterName, const QStringList &energyNames);

enum class MeterMode { Add, Edit };

// What the meter dialog "计量设备" does, without its widgets: the dialog and
// the command line are two faces of it.
//
// The metered object follows the level: a department (level 2) or a piece of
// equipment (level 3) chosen while the editor is open is written with its
// name into jldx; without a new choice, the stored jldx, dwid and jldxid stay
// as they are, whatever the level.
class MeterEditor {
public:
    explicit MeterEditor(Database &db) : db_(db) {}

    // Add mode: every editor empty, level 1, no object chosen.
    void startAdd();
    // Edit mode on a stored meter; false (and add mode) when it is gone.
    bool startEdit(qint64 id);

    MeterMode mode() const { return mode_; }
    qint64 editedId() const { return meter_.id; }
    MeterFormText &text() { return text_; }
    const MeterFormText &text() const { return text_; }

    // The department and equipment boxes: the chosen or stored object's name
    // for the matching level, "<点击选择>" otherwise.
    QString departmentText() const;
    QString equipmentText() const;
    static QString noChoiceText();

    void chooseDepartment(qint64 id, const QString &name);
    // Takes the equipment's sbName; false when there is no such equipment.
    bool chooseEquipment(qint64 id);
    qint64 chosenDepartment() const { return chosenDept_; }
    qint64 chosenEquipment() const { return chosenEquipment_; }

    enum class SaveResult {
        Saved,
        BadDate,   // badDateMessage()
        BadPeriod, // badPeriodMessage()
    };
    // Checks the date and the period, then writes the meter. Throws DbError
    // (nothing written then).
    SaveResult save();
    qint64 lastSavedId() const { return lastSavedId_; }

    static QString badDateMessage();
    static QString badPeriodMessage();

private:
    // The chosen object's name, else the stored object's when the stored
    // meter has that level, else noChoiceText().
    QString objectText(qint64 chosenId, const QString &chosenName, int level) const;

    Database &db_;
    MeterMode mode_ = MeterMode::Add;
    Meter meter_;
    MeterFormText text_;
    qint64 chosenDept_ = 0;
    QString chosenDeptName_;
    qint64 chosenEquipment_ = 0;
    QString chosenEquipmentName_;
    qint64 lastSavedId_ = 0;
};

// The period text as months: empty gives a null value; otherwise a whole
// number 0..kMaxPeriodMonths (false when it is not).
bool parsePeriod(const QString &text, QVariant *months);

} // namespace qorvel::metering
