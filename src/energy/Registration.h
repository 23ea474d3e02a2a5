#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace qorvel {
class Database;
}

namespace qorvel::energy {

// One line of a monthly registration (tb_nhtz): one energy type.
struct RegistrationLine {
    QString energy;     // nylx, the energy type's name
    QString unit;       // nhdw
    double quantity = 0; // nhl, in the unit
    double price = 0;    // nhdj, yuan per unit
    double cost = 0;     // nhfy, 万元
    double factor = 0;   // zbxs, tonnes of standard coal per unit
    double coal = 0;     // zbl, tonnes of standard coal
};

// Cost = RoundDecimals(q × p ÷ 10000, 4) (yuan to 万元); standard coal =
// RoundDecimals(q × k, 4).
void computeLine(RegistrationLine &line);

// The largest magnitude a typed quantity, price, factor, output or value may
// have: anything larger (or not a finite number) is a typing error, not a
// month's consumption, and would fill the reports with "inf".
inline constexpr double kMaxRegistrationNumber = 1e12;
// Whether a typed number may be stored.
bool acceptableNumber(double v);

// The header of a registration (tb_nhdjb) as the form holds it.
struct RegistrationHeader {
    qint64 id = 0;             // 0 until saved
    int year = 0;              // timey
    int month = 0;             // timem
    qint64 departmentId = 0;   // dwid
    QString departmentName;    // dwName
    QString product;           // zycp1
    double output = 0;         // zycpcl1
    QString productUnit;       // zycpdw1
    double grossValue = 0;     // zcz, 万元
    double addedValue = 0;     // zjz, 万元
    QString note;
};

// Totals of the lines, not rounded: znh (standard coal) and zfy (cost).
double totalCoal(const QList<RegistrationLine> &lines);
double totalCost(const QList<RegistrationLine> &lines);
// dwnh: RoundDecimals(znh ÷ output, 4), null when the output is 0.
QVariant unitConsumption(double totalCoal, double output);

// One line per energy type of tb_nylx (order by id) with its unit, price and
// factor; quantity, cost and coal 0.
QList<RegistrationLine> defaultLines(const Database &db);
// The stored lines of a header, order by id.
QList<RegistrationLine> loadLines(const Database &db, qint64 headerId);
// The stored header; nullopt when there is no such row.
std::optional<RegistrationHeader> loadHeader(const Database &db, qint64 id);

struct ProductDefaults {
    QString product;
    QString unit;
};
// The department's usual main product (tb_dwTree zycp, zycpdw); empty for
// an unknown department.
ProductDefaults departmentProduct(const Database &db, qint64 departmentId);
// Main product of the department's most recently created registration, when
// it has one.
std::optional<ProductDefaults> latestRegistrationProduct(const Database &db, qint64 departmentId);
// Registrations of the department for the month.
int countRegistrations(const Database &db, qint64 departmentId, int year, int month);

// Why the numbers of a registration cannot be stored (a typed number out of
// range, or totals and consumption per unit that are not finite): empty when
// they can.
QString registrationNumberProblem(const RegistrationHeader &header, const QList<RegistrationLine> &lines);

// Writes the header (a new row when header.id is 0, setting header.id) with
// its totals and dwnh, updates the department's zycp/zycpdw when they differ,
// and replaces the header's lines by `lines` (those with an energy name) —
// all in one transaction. Throws DbError; then nothing has changed (and
// header.id is as it was).
void saveRegistration(Database &db, RegistrationHeader &header, const QList<RegistrationLine> &lines);

// Deletes a registration header and its lines in one transaction.
void deleteRegistration(Database &db, qint64 id);

// The energy grid of the form: the lines with the columns of tb_nhtz as
// header names (nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl). Quantity, price and
// factor are editable; each committed edit of them recomputes the line.
class EnergyLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Energy, Unit, Quantity, Price, Cost, Factor, Coal, ColumnCount };
    explicit EnergyLinesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setLines(const QList<RegistrationLine> &lines);
    const QList<RegistrationLine> &lines() const { return lines_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RegistrationLine> lines_;
};

enum class RegistrationMode { Add, Edit };

// What the registration form does, without its widgets: the dialog and the
// command line are two faces of it.
//
// State: the mode, the department (id and box text), the dialog period (the
// caller's year and month; changed by a save that accepts a typed period and
// by continuous adding), the header fields and the lines.
class RegistrationEditor {
public:
    // editId: the header edited in edit mode.
    RegistrationEditor(Database &db, RegistrationMode mode, qint64 departmentId, int year, int month,
                       qint64 editId = 0);

    // Fills the form: in add mode from the department and the energy types
    // (gross and added value cleared, output and note kept); in edit mode from
    // the stored header and lines.
    void load();

    RegistrationMode mode() const { return mode_; }
    int periodYear() const { return year_; }
    int periodMonth() const { return month_; }
    RegistrationHeader &header() { return header_; }
    const RegistrationHeader &header() const { return header_; }
    qint64 departmentId() const { return header_.departmentId; }
    // The department box: the name, or "<点击选择>" without a department.
    QString departmentText() const;
    EnergyLinesModel &lines() { return lines_; }
    // The id of the registration written by the last successful save.
    qint64 lastSavedId() const { return lastSavedId_; }

    // A department chosen in the picker: takes it, and the main product and
    // unit of its latest registration when it has one.
    void chooseDepartment(qint64 id, const QString &name);

    enum class SaveResult {
        Saved,          // written; the form closes
        SavedContinue,  // written; the form was reloaded for the next month
        NoDepartment,   // "请选择填报单位！"
        DuplicateKept,  // the user kept the form open at the duplicate question
        NoMonth,        // "请选择填报时间！"
        BadNumber,      // a number out of range; numberProblem() says which
    };
    // Saves with the period (year, month) typed in the form. Asks
    // confirmDuplicate only when that period differs from the dialog period
    // and the department already has a registration for it. Throws DbError
    // (nothing written then).
    SaveResult save(int year, int month, bool continueAdding, const std::function<bool()> &confirmDuplicate);
    // Why a save returned BadNumber.
    QString numberProblem() const { return numberProblem_; }

    static QString noDepartmentMessage();
    static QString duplicateQuestion();
    static QString noMonthMessage();

private:
    Database &db_;
    RegistrationMode mode_;
    int year_;
    int month_;
    qint64 editId_;
    qint64 lastSavedId_ = 0;
    QString numberProblem_;
    RegistrationHeader header_;
    EnergyLinesModel lines_;
};

} // namespace qorvel::energy
