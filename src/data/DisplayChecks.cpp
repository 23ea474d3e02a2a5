#include "data/DisplayChecks.h"

#include "app/Seams.h"
#include "data/Database.h"

namespace qorvel {

QList<QPair<QString, bool>> readCheckStates(const Database &db)
{
    QList<QPair<QString, bool>> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, down FROM tb_custom_check ORDER BY id"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toInt() != 0});
    return rows;
}

void storeCheckStates(const Database &db, const QList<QPair<QString, bool>> &states, Progress *progress)
{
    ScopedTransaction tx(db);
    QSqlQuery find = db.prepare(
        QStringLiteral("SELECT id FROM tb_custom_check WHERE name = ? COLLATE NOCASE ORDER BY id LIMIT 1"));
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE tb_custom_check SET down = ? WHERE id = ?"));
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO tb_custom_check (name, down) VALUES (?, ?)"));
    int done = 0;
    for (const auto &[name, ticked] : states) {
        const int down = ticked ? 1 : 0;
        Database::run(find, {name});
        if (find.next()) {
            const QVariant id = find.value(0);
            find.finish();
            Database::run(update, {down, id});
        } else {
            find.finish();
            Database::run(insert, {name, down});
        }
        if (progress && name.startsWith(QStringLiteral("SbDZN"))) {
            done += 10;
            progress->setValue(done);
        }
    }
    tx.commit();
}

} // namespace qorvel
