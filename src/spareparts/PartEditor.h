#pragma once

#include "spareparts/SpareParts.h"

namespace qorvel {
class Database;
}

namespace qorvel::spareparts {

// What the part record dialog ("配件信息") does, without its widgets.
//
// A new part receives its id when it is opened (the largest id + 1), so
// that equipment can be linked to it before it is saved; links are written
// at once. Cancelling a new part that was never saved removes those links,
// so that they do not attach to the next part that receives the same id.
class PartEditor {
public:
    explicit PartEditor(const Database &db) : db_(db) {}

    // Opens a new, empty part with the next free id.
    void openNew();
    // Opens a stored part; false (and a new part opened) when it is missing.
    bool openExisting(qint64 id);

    qint64 partId() const { return part_.id; }
    // Whether the part shown has never been saved.
    bool isNew() const { return isNew_; }
    SparePart &part() { return part_; }
    const SparePart &part() const { return part_; }

    // Parts saved since the caller last set it (the caller sets 0 first).
    int saveCount() const { return saveCount_; }
    void setSaveCount(int n) { saveCount_ = n; }
    // The id of the part saved last; 0 before any save.
    qint64 lastSavedId() const { return lastSavedId_; }

    enum class SaveResult {
        Saved,         // written; the dialog closes with OK
        SavedContinue, // written; a new part was opened ("连续添加")
        NoName,        // kNoNameMessage; nothing written
    };
    // Writes the part (pjpy from the name). Throws DbError; then nothing was
    // written and the part stays as it was.
    SaveResult save(bool continueAdding);
    // Cancel: removes the links of a new part that was never saved.
    void cancel();

    // The "相关设备" tab.
    QList<LinkedEquipment> links() const { return linkedEquipment(db_, part_.id); }
    void link(qint64 equipmentId) { linkEquipment(db_, part_.id, equipmentId); }
    void unlink(qint64 equipmentId) { unlinkEquipment(db_, part_.id, equipmentId); }

private:
    const Database &db_;
    SparePart part_;
    bool isNew_ = true;
    int saveCount_ = 0;
    qint64 lastSavedId_ = 0;
};

} // namespace qorvel::spareparts
