/*
 * Keeps one spare-part record under edit: openNew or openExisting fills part_ and isNew_, save
 * writes it through savePart, and cancel removes the links written for a part that was never
 * saved.
 */
#include "spareparts/PartEditor.h"

#include "data/DataRoutines.h"
#include "data/Database.h"

namespace qorvel::spareparts {

void PartEditor::openNew()
{
    part_ = SparePart();
    part_.id = data::NextSparePartId(db_);
    isNew_ = true;
}

bool PartEditor::openExisting(qint64 id)
{
    const std::optional<SparePart> p = loadPart(db_, id);
    if (!p) {
        openNew();
        return false;
    }
    part_ = *p;
    isNew_ = false;
    return true;
}

PartEditor::SaveResult PartEditor::save(bool continueAdding)
{
    if (part_.pjName.isEmpty())
        return SaveResult::NoName;
    SparePart written = part_;
    savePart(db_, written);
    part_ = written;
    isNew_ = false;
    ++saveCount_;
    lastSavedId_ = part_.id;
    if (continueAdding) {
        openNew();
        return SaveResult::SavedContinue;
    }
    return SaveResult::Saved;
}

void PartEditor::cancel()
{
    // After a save isNew_ is false, so cancel keeps the links; a save with continueAdding opens a
    // fresh id whose links cancel would then remove.
    if (isNew_)
        removePartLinks(db_, part_.id);
}

} // namespace qorvel::spareparts
