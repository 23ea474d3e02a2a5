#pragma once

#include "data/LazyTableModel.h"
#include "data/SqlCondition.h"
#include "energy/Period.h"
#include "office/GridText.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace qorvel {
class Database;
}

namespace qorvel::energy {

// A node of the ledger tree, as the list filter sees it.
struct LedgerNode {
    enum Kind { Root, Department, Year, Month };
    Kind kind = Root;
    qint64 departmentId = 0; // Department
    QString dwIndex;         // Department: path code
    bool hasChildren = false; // Department: whether the node has sub-departments
    int year = 0;            // Year, Month
    int month = 0;           // Month
};

// Root: everything. A department leaf: its own rows; a department with
// children: the rows of every department whose dwIndex starts with its code.
// A year node: that year; a month node: that year and month.
SqlCondition ledgerFilter(const LedgerNode &node);

// The years with registrations and the months of each, ascending.
QList<PeriodYear> registeredPeriods(const Database &db);

// The list columns of the ledger page (keys are tb_nhdjb fields).
QList<GridColumn> ledgerColumns();

// Footer sums of the list (zcz, zjz, zycpcl1, znh) for a filter, from SQL.
QVariantMap ledgerSums(const Database &db, const SqlCondition &filter);

struct Period {
    int year = 0;
    int month = 0;
    bool operator==(const Period &) const = default;
};

// The year and month before or after a period (December -> January of the
// next year and back).
Period shiftMonth(Period p, int months);

// What "添加" presets in the registration form.
struct AddPreset {
    Period period;
    qint64 departmentId = 0;
};
// With a current department: the month after the last listed row, or the
// month before today's when the list is empty. Without one: the last listed
// row's month itself and no department (today's month before when the list
// is empty).
AddPreset addPreset(qint64 currentDepartment, std::optional<Period> lastListed, QDate today);

// Saves an in-grid edit of the list: only "dwnh" (a number or null) and
// "note" can be edited. Throws DbError; returns false for other fields.
bool updateLedgerCell(Database &db, qint64 id, const QString &field, const QVariant &value);

// The registrations of a condition, ordered by timey, timem (and id for
// rows of the same month), read lazily (see LazyTableModel). Header data are
// the field names.
class LedgerModel : public LazyTableModel {
    Q_OBJECT
public:
    // The fields of tb_nhdjb the list reads.
    static const QStringList &ledgerFields();

    explicit LedgerModel(const Database &db, QObject *parent = nullptr);

    // The period of the last row, when there is one.
    std::optional<Period> lastPeriod() const;
};

// The list as the page shows it for a filter: the visible captions, then one
// line per row with the cells' texts (command line "ledger").
QList<QStringList> ledgerText(const Database &db, const SqlCondition &filter);

} // namespace qorvel::energy
