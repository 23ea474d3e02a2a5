#pragma once

#include <QString>
#include <QtGlobal>

namespace qorvel {

class Database;
class Progress;

// Sizes of a generated demonstration data set.
struct DemoOptions {
    int departments = 200;
    int years = 10;
    int lastYear = 0;      // last year with registrations; 0: the year before today
    int equipment = 2000;
    quint64 seed = 1;
    bool replace = false;  // empty the business tables first, in the same transaction
};

struct DemoCounts {
    int departments = 0, registrations = 0, registrationLines = 0, plans = 0, planLines = 0;
    int equipment = 0, maintenance = 0, meters = 0;
};

// Whether the database already holds departments, registrations, plans or
// equipment.
bool hasBusinessData(const Database &db);
// Empties the business tables (as a blank new database), keeping the
// dictionaries, energy types, ranges, templates and settings.
void clearBusinessData(const Database &db);

// Fills the database with a realistic data set: a department tree (factories,
// workshops, teams), monthly registrations of every department for every energy
// type, annual and monthly plans, equipment with depreciation settings,
// maintenance records and meters. The same options give the same data. Runs in
// one transaction; throws DbError (and writes nothing) when the engine refuses.
DemoCounts generateDemoData(const Database &db, const DemoOptions &options, Progress *progress = nullptr);

} // namespace qorvel
