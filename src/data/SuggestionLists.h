#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace qorvel {

class Database;

// The shared suggestion lists: the values already stored in a text field,
// most frequent first, offered by the record dialogs' drop-downs. They are
// filled once in the show sequence and live for the whole run; a dialog that
// saves a typed value adds it at once, so the next dialog offers it without a
// restart.
enum class Suggestion {
    EquipmentNames,     // tb_sb.sbName
    EquipmentModels,    // tb_sb.ggxh
    Manufacturers,      // tb_sb.sccs
    Applicants,         // tb_wx.sqr
    Approvers,          // tb_wx.pzr
    MeterNames,         // tb_jlsb.jlsbName
    MeterModels,        // tb_jlsb.jlxh
    CalibrationPersons, // tb_jlsb.jdry
};
inline constexpr int SuggestionCount = 8;

// The values of field in table, most frequent first (equal counts in the
// engine's order); a null value gives an empty entry. field and table are
// identifiers of the schema, never user text. Throws DbError.
QStringList LoadSuggestionList(const Database &db, const QString &field, const QString &table);

class SuggestionLists {
public:
    // Reloads every list from the database. Throws DbError.
    void reloadAll(const Database &db);
    // Reloads one list (the metering page after an add).
    void reload(const Database &db, Suggestion list);
    const QStringList &list(Suggestion list) const { return lists_[static_cast<int>(list)]; }
    // Appends value when it is not empty and the list does not hold it yet.
    void add(Suggestion list, const QString &value);

private:
    std::array<QStringList, SuggestionCount> lists_;
};

} // namespace qorvel
