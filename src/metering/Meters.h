#pragma once

#include "data/LazyTableModel.h"
#include "data/SqlCondition.h"
#include "office/GridText.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace qorvel {
class Database;
}

namespace qorvel::metering {

// The register of energy meters (tb_jlsb) and their calibration.
//
// The calibration period jdzq is a number of months. A meter's next
// calibration falls jdzq calendar months after its last one (scjd); a day
// that the target month lacks is clipped to that month's last day (31 Jan +
// 1 month = 28 Feb). The meter is due when today is after that date. A meter
// without a last calibration, or without a period (or with one outside
// 0..kMaxPeriodMonths whole months), has no next calibration and is never due.

inline constexpr int kMaxPeriodMonths = 1200;
// Meters whose next calibration is at most this many days away are "due soon".
inline constexpr int kSoonDays = 30;

// Metering levels (jljb).
enum MeterLevel { NoLevel = 0, LevelExternal = 1, LevelDepartment = 2, LevelEquipment = 3 };

// The date of the next calibration; invalid when there is none. scjd is the
// stored text (ISO date, a time part is ignored), jdzq the stored number
// (whole months are used: a fraction is dropped).
QDate nextCalibration(const QVariant &scjd, const QVariant &jdzq);

enum class DueState { None, Ok, Soon, Due };
DueState dueState(const QDate &next, const QDate &today);

// A stored date text as a date (ISO, optional time part); invalid otherwise.
QDate storedDate(const QVariant &value);

// A date typed by the user: yyyy-M-d with "-", "." or "/" between the parts.
// Invalid when the text is not such a date.
QDate parseDate(const QString &text);

// The fixed nodes of the metering tree, in order, and the children of "计量级别".
const QStringList &meterTreeNodes();  // "所有计量设备" ... "需检定"
const QStringList &meterLevelNodes(); // "一级、对外结算" ... "三级、重点耗能设备"
// The caption of the due node with its count: "需检定 (3)".
QString dueNodeCaption(int dueCount);

// A node of the metering tree as the list filter sees it.
struct MeterNode {
    enum Kind { All, Level, Department, Energy, Due, Heading };
    Kind kind = All;
    int level = 0;        // Level: 1..3
    QString dwIndex;      // Department: path code (the subtree is listed)
    QString energy;       // Energy: the energy type's name
};

// The filter of a node; today fixes the due test. Heading nodes ("计量级别",
// "按部门", "对应能源类型") have none: the caller does nothing.
SqlCondition meterFilter(const MeterNode &node, const QDate &today);

// The list columns of the metering page (keys are tb_jlsb fields; "xcjd" is
// the next calibration date).
QList<GridColumn> meterColumns();

// One meter as stored. Empty texts, a zero level and zero ids stand for null.
struct Meter {
    qint64 id = 0;
    QString name;        // jlsbName
    QString number;      // sbbm
    QString model;       // jlxh
    QString maker;       // sccs
    QString energy;      // nylx
    int level = 0;       // jljb
    QString object;      // jldx: the metered department's or equipment's name
    qint64 departmentId = 0; // dwid (level 2)
    qint64 equipmentId = 0;  // jldxid (level 3)
    QString place;       // azdd
    QDate lastCalibration;   // scjd
    QVariant period;     // jdzq, months; null when not set
    QString calibrator;  // jdry
    QString contact;     // lxfs
};

// The stored meter; id 0 when there is no such row.
Meter loadMeter(const Database &db, qint64 id);
// Inserts (meter.id 0, setting it) or updates the row. Throws DbError.
void saveMeter(Database &db, Meter &meter);
void deleteMeter(Database &db, qint64 id);
// Sets scjd of every meter of ids to date, in one transaction. Returns the
// number of rows changed. Throws DbError (then nothing has changed).
int calibrateMeters(Database &db, const QList<qint64> &ids, const QDate &date);
// Ids of ids that name no meter.
QList<qint64> missingMeters(const Database &db, const QList<qint64> &ids);
// Meters due for calibration on that day.
int countDueMeters(const Database &db, const QDate &today);

// The meters of a condition in id order (the shared lazy list over
// tb_jlsb), with one more column "xcjd": the next calibration as ISO text
// (null when there is none). DueStateRole gives a row's DueState (as int)
// for colouring.
class MeterListModel : public LazyTableModel {
    Q_OBJECT
public:
    static constexpr int DueStateRole = Qt::UserRole + 301;

    explicit MeterListModel(const Database &db, QObject *parent = nullptr);

    void setFilter(const SqlCondition &filter, const QDate &today);
    // A field of a row, "xcjd" included.
    QVariant value(int row, const QString &field) const;
    DueState dueAt(int row) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QDate nextAt(int row) const;
    QDate today_;
};

// The list as the page shows it for a filter: the visible captions, then one
// line per row with the cells' texts (command line "meter list").
QList<QStringList> meterListText(const Database &db, const SqlCondition &filter, const QDate &today);
// The ids of a filter, in id order.
QList<qint64> meterIds(const Database &db, const SqlCondition &filter);

} // namespace qorvel::metering
