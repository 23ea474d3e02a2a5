#pragma once

#include "data/FieldListModel.h"
#include "office/GridText.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qorvel {
class Database;
class SuggestionLists;
}

// Maintenance (repair) records of equipment, tb_wx. Every value is bound.
namespace qorvel::maintenance {

// One row of tb_wx. Empty texts, null dates and a null cost are stored as
// NULL, so a record saved untouched has every field but sbid (and wxend 0) empty.
struct RepairRecord {
    qint64 id = 0;         // 0 until written
    qint64 sbid = 0;       // the equipment
    QString sqr;           // "申请人"
    QString pzr;           // "批准人"
    QDate sxsj;            // "送修时间"
    QDate xfsj;            // "修复时间"
    QString wxjb;          // "维修级别"
    QString wxry;          // "维修人员（厂商）"
    QString wtyy;          // "故障及原因"
    bool wxend = false;    // "维修完成"; false "维修中"
    std::optional<double> wxfy; // "修复费用"

    // Field access by tb_wx column name in any case (id and sbid excluded
    // from setField). setField reads dates as yyyy-MM-dd, wxend as 0/1 (or
    // 维修中/维修完成), wxfy as a number; false for an unknown field or a
    // malformed value. An empty text clears the field.
    QVariant field(const QString &name) const;
    bool setField(const QString &name, const QString &text);
    bool operator==(const RepairRecord &) const = default;
};

// "维修中" / "维修完成".
QString stateText(bool finished);

inline const QString kNoEquipmentMessage = QStringLiteral("请选择维修设备对象!");
inline const QString kDeleteQuestion = QStringLiteral("确定删除选中的维修记录？");

// The equipment a record is for, as the dialog's three boxes show it.
struct EquipmentInfo {
    qint64 id = 0;
    QString sbName;
    QString sydwName;
    QString sbbh;
};
// Reads an equipment row; nullopt when there is none.
std::optional<EquipmentInfo> loadEquipmentInfo(const Database &db, qint64 id);

// Deletes a stored record with its used-part rows (tb_WxPj), in one transaction.
void deleteRecord(const Database &db, qint64 id);
// The stored record; nullopt when there is none.
std::optional<RepairRecord> loadRecord(const Database &db, qint64 id);

// The records a dialog works on, with their writes deferred or immediate.
//
// The set holds its rows in memory: stored rows read by load(), and the
// rows added or edited since, which are pending until save() writes them.
// It is a plain value (copyable), never an open transaction:
//  - the equipment record keeps one per showing; its "添加"/"修改" post rows
//    into it, saving the equipment calls save() inside the equipment's own
//    transaction, cancelling simply drops the set;
//  - the equipment page's "维修" and the "维修记录" window call save()
//    right after the dialog closes.
class RecordSet {
public:
    // Reads the stored records of an equipment in id order; drops pending rows.
    void load(const Database &db, qint64 equipmentId);
    // Starts an empty set (pending rows only, for the equipment page's "维修").
    void clear();
    // A set holding one stored record (the "维修记录" window's "修改").
    void setStored(const QList<RepairRecord> &records);

    int size() const { return int(rows_.size()); }
    const RepairRecord &at(int row) const { return rows_.at(row).record; }
    QList<RepairRecord> records() const;
    // Whether the row is not stored yet, or stored with edits not written.
    bool isPending(int row) const { return rows_.at(row).state != State::Stored; }
    bool hasPendingChanges() const;

    // Posts a new row (pending); returns its row.
    int append(const RepairRecord &record);
    // Posts the edits of a row (pending) when they differ from what it holds.
    void update(int row, const RepairRecord &record);
    // Deletes a row: a stored one at once (with its tb_WxPj rows), a row that
    // was never written only from the set. Throws DbError.
    void remove(const Database &db, int row);

    // Writes every pending row: new rows are inserted (their ids filled in),
    // edited rows updated, in one ScopedTransaction (a savepoint when the
    // caller has a transaction open, so the writes join it).
    // Throws DbError; then the set is unchanged. A caller whose own
    // transaction may still fail after this call keeps a copy of the set and
    // puts it back on failure, so that nothing typed is lost.
    void save(const Database &db);

private:
    enum class State { Stored, New, Edited };
    struct Row {
        RepairRecord record;
        State state = State::Stored;
    };
    QList<Row> rows_;
};

// Rows for the shared data grid: column n is the field of listFields()[n]
// (wxend shows as its state text; sbName, sbbh and sydwName are the
// equipment's, filled in by the window's query). The header names the field.
class RepairListModel : public FieldListModel {
    Q_OBJECT
public:
    struct Row {
        RepairRecord record;
        EquipmentInfo equipment;
    };
    static const QStringList &listFields();
    explicit RepairListModel(QObject *parent = nullptr) : FieldListModel(listFields(), parent) {}

    void setRows(const QList<Row> &rows);
    // The rows of a record set (no equipment columns).
    void setRecords(const RecordSet &set);
    const Row &at(int row) const { return rows_.at(row); }
    int rowOfId(qint64 id) const;

protected:
    int rows() const override { return int(rows_.size()); }
    QVariant fieldValue(int row, const QString &field) const override;

private:
    QList<Row> rows_;
};

// Columns of the equipment record's "维修" tab.
QList<GridColumn> equipmentTabColumns();
// Columns of the "维修记录" window (the tab's with the equipment's in front and the cost).
QList<GridColumn> windowColumns();

// The "维修记录" window's list: every record with its equipment.
struct RecordFilter {
    qint64 equipmentId = 0;         // 0 = every equipment
    std::optional<bool> finished;   // "维修中" (false) / "维修完成" (true); unset = both
    QDate from;                     // send date sxsj from (inclusive); null = open
    QDate to;                       // ... to (inclusive); null = open
};
// In sxsj order (records without a send date first), then id.
QList<RepairListModel::Row> findRecords(const Database &db, const RecordFilter &filter);

// What the maintenance dialog ("维修记录") does, without its widgets: it
// works on a record set given by the caller, adding a row or editing one.
class RepairEditor {
public:
    enum class Mode { Add, Edit };
    // row: the row edited in edit mode. suggestions may be null (command line).
    RepairEditor(const Database &db, SuggestionLists *suggestions, RecordSet &set, Mode mode, int row = -1);

    Mode mode() const { return mode_; }
    // The equipment: by id alone (read from tb_sb; false when missing, then
    // none is set), or given whole (shown unchanged).
    bool setEquipment(qint64 id);
    void setEquipment(const EquipmentInfo &info) { equipment_ = info; }
    const EquipmentInfo &equipment() const { return equipment_; }

    // The row being edited (a copy until saved): empty in add mode, the
    // set's row in edit mode.
    RepairRecord &record() { return record_; }
    // Fills record() again as on opening.
    void reset();

    int saveCount() const { return saveCount_; }
    // The set's row written by the last save; -1 before any.
    int lastRow() const { return lastRow_; }

    enum class SaveResult { Saved, SavedContinue, NoEquipment };
    // Without an equipment: NoEquipment (kNoEquipmentMessage), nothing
    // posted. Otherwise adds the applicant and approver to the shared
    // suggestion lists, sets sbid and posts the row into the set; with
    // continueAdding prepares the next row as on opening.
    SaveResult save(bool continueAdding);

private:
    const Database &db_;
    SuggestionLists *suggestions_;
    RecordSet &set_;
    Mode mode_;
    int row_;
    EquipmentInfo equipment_;
    RepairRecord record_;
    int saveCount_ = 0;
    int lastRow_ = -1;
};

} // namespace qorvel::maintenance
