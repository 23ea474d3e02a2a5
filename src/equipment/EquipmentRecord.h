#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qorvel {

class Database;
class DataModule;

namespace equipment {

// The depreciation methods as the record's "折旧方法" box lists them, by zj_ff.
const QStringList &depreciationMethodNames();

// One equipment row (tb_sb) as the record dialog edits it; the dialog and
// "qorvel-cli equipment add" are two faces of it.
//
// The row holds every column of tb_sb (names matched without regard to case).
// Nothing is written before save(). A new record has the id its caller gave
// (NextEquipmentId); spare part links, documents and maintenance records may
// be attached to that id before the row itself is saved, and discardNew()
// removes them when the record is abandoned.
class EquipmentRecord {
public:
    enum class Mode { New, Existing };

    explicit EquipmentRecord(DataModule &dm);

    // Opening of a new record: every field empty except id and sbsl (1); with
    // departmentId not 0 the department is preset from tb_dwTree (sydwId,
    // sydwIndex, and as sydwName its whole path, names separated by "\").
    void openNew(qint64 id, qint64 departmentId = 0);
    // Opening of a stored row. False when no row has the id: the record is
    // then empty and cannot be saved.
    bool openExisting(qint64 id);

    Mode mode() const { return mode_; }
    qint64 id() const { return id_; }
    // True when the record was opened on a stored row or is a new one.
    bool isOpen() const { return open_; }

    // The column names of tb_sb in table order.
    QStringList fieldNames() const;
    bool hasField(const QString &field) const;
    const QSqlRecord &row() const { return row_; }
    QVariant value(const QString &field) const;
    QString text(const QString &field) const { return value(field).toString(); }
    // Sets one field (the id cannot be set). A null or invalid value stores
    // null. Returns false for an unknown field.
    bool setValue(const QString &field, const QVariant &value);
    // How a field's value is written as text (command line, imports): whole
    // numbers, numbers (C locale), ISO dates (yyyy-MM-dd) or text.
    enum class FieldKind { Text, Integer, Number, Date };
    FieldKind fieldKind(const QString &field) const;
    // Reads a typed value for the field: an empty text is null; false with
    // a message for a malformed number or date (zj_ff 0–3, sblbM 0–15).
    bool parseValue(const QString &field, const QString &text, QVariant *value, QString *error) const;

    // gmsj, zcyz, zj_ff, zj_jcl, zj_nx: a change of one of them recomputes
    // the depreciation in the dialog.
    static bool isDepreciationInput(const QString &field);
    // True when a field differs from what was opened.
    bool isModified() const;

    // The four marks as stored in sblbM.
    int marks() const;
    void setMarks(int mask) { setValue(QStringLiteral("sblbM"), mask); }

    // The department chosen in the picker: sydwName is the node's text (the
    // department's own name), sydwId and sydwIndex its id and path code.
    void chooseDepartment(qint64 id, const QString &pathCode, const QString &nodeText);

    // RecalculateDepreciation on the row as of today (zj_jsm, zj_by, zj_lj,
    // zj_jz); true when an output changed.
    bool recalculate(QDate today);

    enum class SaveResult {
        Saved,
        NoNameOrNumber,  // "请输入设备名称或编码"
        DuplicateNumber, // "设备编号已经存在"
    };
    static QString message(SaveResult result);
    // The checks of a save, without writing.
    SaveResult check() const;
    // Checks, then stores sbpy (the pinyin initials of sbName) and writes the
    // row when it changed (a new row always), in one transaction together
    // with whatever alsoWrite writes (the record's pending maintenance rows).
    // The name, model and manufacturer join the shared suggestion lists.
    // Afterwards the record is an existing one. Throws DbError: then nothing
    // is written and the record is as before. Does not recompute the
    // depreciation: the dialog does that first.
    SaveResult save(const std::function<void(const Database &)> &alsoWrite = {});
    // The id of the row written by the last successful save, 0 before.
    qint64 lastSavedId() const { return lastSavedId_; }

    // "保存并复制添加", after a save: a new record with the id newId holding
    // the values of every field but id, with sbbh cleared. Not written.
    void startCopy(qint64 newId);

    // A new record that is abandoned (never saved under its id): removes the
    // spare part links, documents and maintenance records (with their used
    // parts) attached to its id, in one transaction, so that the next new
    // record, which gets the same id, does not inherit them. Does nothing for
    // an existing record or when a tb_sb row has the id.
    void discardNew();

private:
    QVariant normalised(const QString &field, const QVariant &value) const;

    DataModule &dm_;
    Mode mode_ = Mode::New;
    qint64 id_ = 0;
    bool open_ = false;
    QSqlRecord row_;
    QSqlRecord opened_;
    qint64 lastSavedId_ = 0;
};

} // namespace equipment
} // namespace qorvel
