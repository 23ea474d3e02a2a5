#pragma once

#include "data/FieldListModel.h"
#include "data/SqlCondition.h"
#include "office/GridText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qorvel {
class Database;
}

// Spare parts (tb_pj) and their many-to-many links to equipment (tb_sbpj).
// Every value is bound; search texts may hold any character, quotes included.
namespace qorvel::spareparts {

// One row of tb_pj. Numbers that were null read as 0.
struct SparePart {
    qint64 id = 0;
    QString pjName;   // "配件名称", required
    QString pjBm;     // "配件编号"
    QString pjxh;     // "规格型号"
    QString pjtype;   // "配件类型"
    QString pjdw;     // "计量单位"
    double pjdj = 0;  // "单价"
    double pjkcsl = 0;  // "当前库存"
    double pjJhkcl = 0; // "计划库存"
    QString sccs;     // "生产厂商"
    QString pjWz;     // "存放位置"
    QString pjRes1;   // "自定义1" (caption from the 10th custom label)
    QString pjRes2;   // "自定义2" (11th custom label)
    QString pjRes3;   // written by no screen; read for the equipment record's list
    QString pjNote;   // "备注"
    QString pjpy;     // upper-case pinyin initials of pjName, written on every save

    // Stock below the planned stock (the list window highlights these).
    bool belowPlan() const { return pjkcsl < pjJhkcl; }

    // Field access by tb_pj column name, in any case; false for an unknown
    // field or (setField) a number field given a text that is not a number.
    QVariant field(const QString &name) const;
    bool setField(const QString &name, const QString &text);
};

// The tb_pj columns the record dialog edits, in its order (and pjRes3/pjpy are not among them).
const QStringList &editableFields();
// Whether the column is one of tb_pj's numbers (pjdj, pjkcsl, pjJhkcl).
bool isNumberField(const QString &name);

inline const QString kNoNameMessage = QStringLiteral("请输入配件名称");
inline const QString kUnlinkQuestion = QStringLiteral("确认删除设备关联？");

// The stored part; nullopt when there is no such row.
std::optional<SparePart> loadPart(const Database &db, qint64 id);
// Writes the part (sets pjpy from pjName): a new row with part.id when no
// row has that id (id 0: the next free id, stored back into part.id),
// otherwise an update. Throws DbError.
void savePart(const Database &db, SparePart &part);
// Deletes the part and its links to equipment, in one transaction. Nothing
// else (equipment, repairs) is touched.
void deletePart(const Database &db, qint64 id);

// ---- Links ----------------------------------------------------------------

// "选择关联": one more link row, even when the pair is already linked.
void linkEquipment(const Database &db, qint64 partId, qint64 equipmentId);
// "加入配件" of the equipment record: links the part unless the pair is
// already linked. Returns whether a row was written.
bool addPartToEquipment(const Database &db, qint64 equipmentId, qint64 partId);
// "删除关联" / the equipment record's "删除": every link row of the pair.
void unlinkEquipment(const Database &db, qint64 partId, qint64 equipmentId);
// Every link of a part (a cancelled new part) or of an equipment (a
// cancelled new equipment record, a deleted equipment).
void removePartLinks(const Database &db, qint64 partId);
void removeEquipmentLinks(const Database &db, qint64 equipmentId);

// Equipment linked to a part, one entry per link row (a pair linked twice is
// listed twice), in link order.
struct LinkedEquipment {
    qint64 id = 0;
    QString sbName;
    QString sbbh;
    QString sydwName;
};
QList<LinkedEquipment> linkedEquipment(const Database &db, qint64 partId);

// Parts linked to an equipment, one entry per link row, in link order: the
// rows of the equipment record's "配件" tab.
QList<SparePart> partsOfEquipment(const Database &db, qint64 equipmentId);

// ---- Search ---------------------------------------------------------------

struct PartFilter {
    QString text;              // empty = no text condition
    bool matchPinyin = false;  // also match pjpy (the list window)
    qint64 equipmentId = 0;    // not 0: only parts linked to this equipment
    bool belowPlan = false;    // only parts whose stock is below the plan
};
// Parts whose name, code or model (and pinyin initials when asked) contain
// the text, in id order.
QList<SparePart> findParts(const Database &db, const PartFilter &filter);
// The condition on tb_pj of a filter.
SqlCondition partCondition(const PartFilter &filter);

// ---- Lists ----------------------------------------------------------------

// A list of parts for the shared data grid: column n is the tb_pj field of
// listFields()[n], and the header names the field.
class PartListModel : public FieldListModel {
    Q_OBJECT
public:
    static const QStringList &listFields();
    explicit PartListModel(QObject *parent = nullptr) : FieldListModel(listFields(), parent) {}

    void setParts(const QList<SparePart> &parts);
    const QList<SparePart> &parts() const { return parts_; }
    const SparePart &at(int row) const { return parts_.at(row); }
    int rowOfId(qint64 id) const;

protected:
    int rows() const override { return int(parts_.size()); }
    QVariant fieldValue(int row, const QString &field) const override { return parts_.at(row).field(field); }

private:
    QList<SparePart> parts_;
};

// The captions of the two user fields pjRes1 and pjRes2: the 10th and 11th
// user labels ("自定义1", "自定义2" when missing).
struct UserFieldCaptions {
    QString res1;
    QString res2;
};
UserFieldCaptions userFieldCaptions(const Database &db);

// Columns of the "配件管理" window; pjRes1/pjRes2 carry the given captions.
QList<GridColumn> partWindowColumns(const UserFieldCaptions &captions);

} // namespace qorvel::spareparts
