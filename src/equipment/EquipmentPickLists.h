#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace qorvel {

class Database;
class DataModule;
class Progress;

namespace equipment {

// The four equipment marks of tb_sb.sblbM, one bit each: the first mark box
// is bit 0 (value 1), the fourth bit 3 (value 8). A box keeps its bit whatever
// caption the dictionary "设备标识" gives it.
inline constexpr int kMarkCount = 4;
using MarkTicks = std::array<bool, kMarkCount>;
int packMarks(const MarkTicks &ticked);
// A null or non-numeric value ticks none.
MarkTicks unpackMarks(const QVariant &sblbM);

// Built-in captions of the four mark boxes.
const QStringList &defaultMarkCaptions();
// The captions from the items of "设备标识": the first four items in order,
// the built-in caption for a box without an item.
QStringList markCaptions(const QStringList &marksDictionary);

// Dictionary groups kept as shared pick lists, in loading order.
const QStringList &pickListGroups();
inline const QString kMarksGroup = QStringLiteral("设备标识");
inline const QString kEquipmentTypeGroup = QStringLiteral("设备类型");
inline const QString kUsageStateGroup = QStringLiteral("使用状况");

// LoadEquipmentPickLists: rebuilds the eight suggestion lists, the
// dictionary pick lists (pickListGroups() and "设备标识"), the energy types
// and the custom field labels of the data module; advances progress by one
// after each step. Throws DbError.
void LoadEquipmentPickLists(DataModule &dm, Progress *progress = nullptr);
// Loads the lists when the show sequence has not (tests, a dialog opened
// before the main window); otherwise leaves them as they are.
void ensurePickLists(DataModule &dm);

// The captions of the four mark boxes as the shared lists hold them.
QStringList sharedMarkCaptions(DataModule &dm);

// The eleven custom field labels (group "自定义"): 1–3 resS1–resS3, 4–6
// resS4–resS6, 7–9 resDt1–resDt3, 10–11 pjRes1, pjRes2. Reads them from the
// database into the shared lists (ApplyCustomFieldLabels does this before it
// relabels the screens).
QStringList reloadCustomFieldLabels(DataModule &dm);
// The labels as the shared lists hold them (loaded first when never loaded).
QStringList customFieldLabels(DataModule &dm);
// The label of one tb_sb or tb_pj field (resS1 … resDt3, pjRes1, pjRes2, in
// any case); empty for another field.
QString customFieldLabel(const QStringList &labels, const QString &field);
// The fields of the eleven labels, in label order.
const QStringList &customLabelFields();

} // namespace equipment
} // namespace qorvel
