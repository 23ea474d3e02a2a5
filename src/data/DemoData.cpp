/*
 * Fills a database with generated demo records: a department tree, a monthly energy registration
 * per department and month, plans set against the previous year's actual figures, and equipment
 * with repairs and meters. The numbers come from a seeded local generator, so the same seed,
 * options and energy types give the same rows. generateDemoData works in one transaction and in a
 * fixed order: the departments' Dept entries feed the registrations, the registrations fill the
 * Actual sums, and the plans read those sums. hasBusinessData tells whether any business rows
 * exist, and clearBusinessData deletes them all in its own transaction.
 */
#include "data/DemoData.h"

#include "data/Settings.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <cmath>

namespace qorvel {

using data::RoundDecimals;

namespace {

// A small generator of our own (splitmix64), so that a seed gives the same
// numbers with every compiler and standard library.
class Random {
public:
    // The whole sequence depends only on the seed, so a given seed always gives the same numbers
    // in the same order.
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits of next() and scales them into [0, 1), so the result is never 1 and
    // between(a, b) returns values from a up to, but not including, b.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double a, double b) { return a + (b - a) * uniform(); }
    // Both ends are included: integer(0, 3) takes next() % 4 and returns 0, 1, 2 or 3. Every
    // caller passes b >= a.
    int integer(int a, int b) { return a + static_cast<int>(next() % static_cast<quint64>(b - a + 1)); }
    bool chance(double p) { return uniform() < p; }
    // Every list passed here is a non-empty static list, so integer(0, size - 1) always has a
    // valid index to return.
    template <typename T> const T &pick(const QList<T> &list) { return list[integer(0, static_cast<int>(list.size()) - 1)]; }

private:
    quint64 state_;
};

// Writes 0 to 99 in Chinese numerals and anything larger in decimal digits. The units digit is
// dropped when it is zero: 15 gives 十五, 20 gives 二十 and 37 gives 三十七. Callers pass f + 1 or a
// child order, and both are at least 1.
QString chineseNumber(int n)
{
    static const QStringList digits = {QStringLiteral("零"), QStringLiteral("一"), QStringLiteral("二"),
                                       QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                       QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                       QStringLiteral("九")};
    if (n < 10)
        return digits[n];
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? digits[n % 10] : QString());
    if (n < 100)
        return digits[n / 10] + QStringLiteral("十") + (n % 10 ? digits[n % 10] : QString());
    return QString::number(n);
}

struct Workshop {
    QString name, product, unit;
    double heavy; // share of coal, gas and heat users
};

// Workshop kinds, cycled in this order as workshops are created. heavy is the probability that a
// department of this kind uses the profile's heavyShare rather than its share.
const QList<Workshop> &workshops()
{
    static const QList<Workshop> w = {
        {QStringLiteral("机加工车间"), QStringLiteral("齿轮"), QStringLiteral("件"), 0.1},
        {QStringLiteral("铸造车间"), QStringLiteral("铸件"), QStringLiteral("吨"), 0.9},
        {QStringLiteral("锻压车间"), QStringLiteral("锻件"), QStringLiteral("吨"), 0.8},
        {QStringLiteral("热处理车间"), QStringLiteral("热处理件"), QStringLiteral("吨"), 0.9},
        {QStringLiteral("装配车间"), QStringLiteral("减速机"), QStringLiteral("台"), 0.1},
        {QStringLiteral("涂装车间"), QStringLiteral("涂装件"), QStringLiteral("件"), 0.5},
        {QStringLiteral("动力车间"), QStringLiteral("蒸汽"), QStringLiteral("吨"), 1.0},
        {QStringLiteral("冲压车间"), QStringLiteral("冲压件"), QStringLiteral("件"), 0.2},
        {QStringLiteral("焊接车间"), QStringLiteral("焊接结构件"), QStringLiteral("吨"), 0.3},
        {QStringLiteral("电机车间"), QStringLiteral("电动机"), QStringLiteral("台"), 0.2},
        {QStringLiteral("包装车间"), QStringLiteral("包装箱"), QStringLiteral("个"), 0.1},
        {QStringLiteral("质检中心"), QStringLiteral("检测批次"), QStringLiteral("批"), 0.0},
    };
    return w;
}

// Monthly quantity ranges and usage by energy name; unknown names get a
// generic profile.
struct EnergyProfile {
    double low, high;   // monthly quantity of a user, in the type's unit
    double share;       // probability that a light department uses it
    double heavyShare;  // probability that a heavy department uses it
    int decimals;       // quantities are recorded with these decimals
    int season;         // 0 flat, 1 summer peak, 2 heating months only
};

// Fields come in the order low, high, share, heavyShare, decimals, season. For example, the
// generic profile gives 10 to 1000 per month at scale 1. A light department uses it with
// probability 0.3 and a heavy one with 0.5. Quantities are kept to 2 decimals, and the season is
// flat.
EnergyProfile profileFor(const QString &name)
{
    if (name == QStringLiteral("电")) return {20000, 400000, 1.0, 1.0, 0, 1};
    if (name == QStringLiteral("水")) return {300, 15000, 1.0, 1.0, 0, 1};
    if (name == QStringLiteral("煤")) return {20, 400, 0.05, 0.8, 2, 0};
    if (name == QStringLiteral("柴油")) return {0.5, 12, 0.3, 0.6, 3, 0};
    if (name == QStringLiteral("汽油")) return {0.3, 6, 0.5, 0.4, 3, 0};
    if (name == QStringLiteral("天然气")) return {2000, 80000, 0.1, 0.7, 0, 0};
    if (name == QStringLiteral("热力")) return {80, 3000, 0.5, 0.3, 1, 2};
    if (name == QStringLiteral("液化石油气")) return {0.2, 4, 0.1, 0.3, 3, 0};
    return {10, 1000, 0.3, 0.5, 2, 0};
}

// Season 1 scales by 1 + 0.18·cos: 1.18 in July and 0.82 in January. Season 2 returns 0 from April
// to October, so those months record no quantity. Otherwise it gives 1.3 in January, 1.15 in March
// and November, and about 1.26 in December.
double seasonal(int season, int month)
{
    const double pi = 3.14159265358979323846;
    switch (season) {
    case 1: return 1.0 + 0.18 * std::cos((month - 7) * pi / 6.0);  // highest in July
    case 2: return (month <= 3 || month >= 11) ? 1.0 + 0.3 * std::cos((month - 1) * pi / 6.0) : 0.0;
    default: return 1.0;
    }
}

// Rounds to the given number of decimals, with halves going away from zero as std::round does. For
// example, roundTo(3.14159, 2) takes round(314.159) = 314 and divides it by 100 to give 3.14.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// One generated department. level is 0 for a factory, 1 for a workshop and 2 for a team, and code
// is its path code under its parent. base has one entry per energy type, in the order of the
// loaded types list.
struct Dept {
    qint64 id;
    QString name, code, product, unit;
    int level;
    double heavy;
    double size;      // scale of the department
    double output;    // monthly product output (0: none)
    double valuePerUnit;
    QVector<double> base;  // monthly quantity per energy type (0: not used)
};

// One above the largest existing id. When old rows are kept, the new rows continue after them.
int nextId(const Database &db, const QString &table)
{
    return data::MaxOf(db, table, QStringLiteral("id")) + 1;
}

// A null QVariant of type double, so the bound column is stored as NULL rather than 0.
QVariant nullDouble()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// The percent change from last to plan, kept to 2 decimals. For example, last 200 and plan 210
// give 5.00. When last is 0 the result is NULL, which avoids dividing by zero.
QVariant change(double last, double plan)
{
    if (last == 0)
        return nullDouble();
    return RoundDecimals(2, (plan - last) / last * 100);
}

} // namespace

// True as soon as any one of these four tables yields a row, which shows up as a valid scalar.
bool hasBusinessData(const Database &db)
{
    for (const char *t : {"tb_dwTree", "tb_nhdjb", "tb_nhjh", "tb_sb"})
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(t))).isValid())
            return true;
    return false;
}

// Deletes every row of seventeen tables but opens no transaction itself. Both callers run it
// inside their own ScopedTransaction.
static void deleteBusinessRows(const Database &db)
{
    static const char *tables[] = {"tb_sb", "tb_sbdb", "tb_sbpj", "tb_File", "tb_dwTree", "tb_pj", "tb_PJLog",
                                   "tb_wx", "tb_wxjh", "tb_WxPj", "tb_jlsb", "tb_jncs", "tb_nhdjb", "tb_nhtz",
                                   "tb_nhjh", "tb_nhjhi", "tb_chart"};
    for (const char *t : tables)
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
}

void clearBusinessData(const Database &db)
{
    ScopedTransaction tx(db);
    deleteBusinessRows(db);
    tx.commit();
}

// Counts of the generated rows are added up as they are inserted and returned after the commit.
DemoCounts generateDemoData(const Database &db, const DemoOptions &o, Progress *progress)
{
    DemoCounts counts;
    Random rnd(o.seed);
    const QList<EnergyType> types = loadEnergyTypes(db);
    // lastYear defaults to the year before today's. years is raised to at least 1, so with years =
    // 3 and last year Y, the data covers Y−2 to Y.
    const int lastYear = o.lastYear > 0 ? o.lastYear : Clock::current().today().year() - 1;
    const int firstYear = lastYear - std::max(1, o.years) + 1;
    const int nTypes = static_cast<int>(types.size());

    // Every insert below belongs to this one transaction, which is committed only at the very end.
    ScopedTransaction tx(db);
    // Without replace, the existing rows stay and the new ids continue above them (see nextId).
    if (o.replace)
        deleteBusinessRows(db);
    if (progress) {
        progress->setText(QStringLiteral("正在生成演示数据..."));
        // The progress steps are: one for the departments, one per department as its registrations
        // finish, and a last one at the end. The departments always number max(1, o.departments),
        // so the total is that count plus 2.
        progress->setMaximum(std::max(1, o.departments) + 2);
    }
    // A company name is written only when none is set, so an existing one is never overwritten.
    if (readSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName")).isEmpty())
        writeSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName"), QStringLiteral("华北重型机械有限公司"));

    // --- Departments: factories, their workshops, and teams below those.
    QList<Dept> depts;
    {
        const int n = std::max(1, o.departments);
        // There is one factory per 40 departments, rounded up, and at most eight workshops per
        // factory; the rest are teams. For n = 100: factories = 139 / 40 = 3, workshops = min(97,
        // 24) = 24, teams = 73. For n = 5 there is 1 factory, 4 workshops and no teams.
        const int factories = std::max(1, (n + 39) / 40);
        const int workshopCount = std::min(n - factories, factories * 8);
        const int teams = n - factories - workshopCount;
        QSqlQuery ins = db.prepare(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex, "
                                                  "zycp, zycpdw) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        qint64 id = nextId(db, QStringLiteral("tb_dwTree"));
        // New factories take top-level orders after the existing top-level children, so their
        // orders and path codes do not clash with those already there.
        const int topOrder = data::MaxChildOrder(db, 0);
        // Inserts the department row, appends it to depts and returns its index there. Its code is
        // built from the parent's code and its own order. The id counter is shared, so ids are
        // consecutive.
        auto add = [&](const QString &name, qint64 pid, int level, int order, const QString &parentCode,
                       const QString &product, const QString &unit, double heavy) {
            Dept d;
            d.id = id++;
            d.name = name;
            d.code = data::PathCode(parentCode, order);
            d.product = product;
            d.unit = unit;
            d.level = level;
            d.heavy = heavy;
            Database::run(ins, {d.id, d.name, pid, level, order, d.code, product, unit});
            depts << d;
            return static_cast<int>(depts.size()) - 1;
        };
        QList<int> factoryAt, workshopAt;
        for (int f = 0; f < factories; ++f)
            factoryAt << add(QStringLiteral("第%1分厂").arg(chineseNumber(f + 1)), 0, 0, topOrder + f + 1, QString(),
                             QStringLiteral("减速机"), QStringLiteral("台"), 0.3);
        // Indexed by position in depts. It has room for every position, since depts never holds
        // more than n entries.
        QVector<int> childCount(n + 1, 0);
        for (int w = 0; w < workshopCount; ++w) {
            // Workshops go round-robin over the factories, and the kind advances once per full
            // round. With 3 factories, workshops 0 to 2 are kind 0 at each factory and workshops 3
            // to 5 are kind 1, so every factory gets the same sequence of kinds.
            const int fi = factoryAt[w % factories];
            const int order = ++childCount[fi];
            const Workshop &ws = workshops()[(w / factories) % workshops().size()];
            workshopAt << add(ws.name, depts[fi].id, 1, order, depts[fi].code, ws.product, ws.unit, ws.heavy);
        }
        static const QStringList teamNames = {QStringLiteral("甲班"), QStringLiteral("乙班"), QStringLiteral("丙班"),
                                              QStringLiteral("丁班"), QStringLiteral("戊班"), QStringLiteral("己班")};
        for (int t = 0; t < teams; ++t) {
            // Teams go round-robin over the workshops, or over the factories when no workshop was
            // made.
            const int wi = workshopAt.isEmpty() ? factoryAt[t % factories] : workshopAt[t % workshopAt.size()];
            const int order = ++childCount[wi];
            // The first six children of a parent get the fixed shift names. The seventh and later
            // are numbered, for example 第七班组.
            const QString name = order <= teamNames.size() ? teamNames[order - 1]
                                                          : QStringLiteral("第%1班组").arg(chineseNumber(order));
            // A team is one level below its parent and takes the parent's product, unit and heavy
            // share.
            add(name, depts[wi].id, depts[wi].level + 1, order, depts[wi].code, depts[wi].product, depts[wi].unit,
                depts[wi].heavy);
        }
        for (Dept &d : depts) {
            // The scale depends on the level. Factories never have output, and 8% of the other
            // departments have none either.
            d.size = d.level == 0 ? rnd.between(0.2, 0.5) : d.level == 1 ? rnd.between(0.6, 1.6) : rnd.between(0.2, 0.7);
            d.output = (d.level == 0 || rnd.chance(0.08)) ? 0 : rnd.between(300, 20000) * d.size;
            d.valuePerUnit = rnd.between(0.01, 0.2);
            // Whether a department counts as heavy is drawn once. That choice then sets, for each
            // energy type, the probability that it uses the type. An unused type keeps base 0, and
            // every month it gets a line with quantity 0.
            const bool heavy = rnd.chance(d.heavy);
            d.base.resize(nTypes);
            for (int i = 0; i < nTypes; ++i) {
                const EnergyProfile p = profileFor(types[i].name);
                const bool used = rnd.chance(heavy ? p.heavyShare : p.share);
                d.base[i] = used ? rnd.between(p.low, p.high) * d.size : 0;
            }
        }
        counts.departments = static_cast<int>(depts.size());
    }
    if (progress)
        progress->setValue(1);

    // --- Monthly registrations, and the actual sums plans are made against.
    // Prices move each year and once in July; the factor is the type's own.
    auto price = [&](int type, int year, int month) {
        const double yearly = 1.0 + 0.025 * (year - firstYear) + 0.01 * std::sin(year * 1.7 + type);
        const double step = month >= 7 ? 1.0 + 0.02 * ((type + year) % 3) : 1.0;
        return roundTo(types[type].price * yearly * step, 4);
    };
    // The sums of one department for one month or one whole year. nhl and nhfy hold the quantity
    // and cost per energy type.
    struct Actual {
        double znh = 0, zfy = 0, output = 0, zcz = 0, zjz = 0;
        QVector<double> nhl, nhfy;
    };
    // (department, year, month 0 = whole year) -> actual figures
    QHash<qint64, QHash<int, Actual>> actual;
    // Month 0 stands for the whole year, so key(Y, 7) is Y·100 + 7 and key(Y, 0) is Y·100.
    auto key = [](int year, int month) { return year * 100 + month; };
    {
        QSqlQuery head = db.prepare(QStringLiteral(
            "INSERT INTO tb_nhdjb (id, timeType, timey, timem, timeDesc, dwid, dwName, zycp1, zycpcl1, zycpdw1, zcz, "
            "zjz, znh, zfy, dwnh, note) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery line = db.prepare(QStringLiteral("INSERT INTO tb_nhtz (id, djbid, dwid, nylx, nhdw, nhl, nhdj, "
                                                   "nhfy, zbxs, zbl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        qint64 headId = nextId(db, QStringLiteral("tb_nhdjb"));
        qint64 lineId = nextId(db, QStringLiteral("tb_nhtz"));
        int done = 0;
        for (const Dept &d : depts) {
            for (int year = firstYear; year <= lastYear; ++year) {
                // Quantities and output grow by 2% a year, compounding from firstYear.
                const double growth = std::pow(1.0 + 0.02, year - firstYear);
                Actual yearSum; // stored when the year is complete (hash references move on insert)
                yearSum.nhl.resize(nTypes);
                yearSum.nhfy.resize(nTypes);
                for (int month = 1; month <= 12; ++month) {
                    double znh = 0, zfy = 0;
                    Actual monthSum;
                    monthSum.nhl.resize(nTypes);
                    monthSum.nhfy.resize(nTypes);
                    for (int i = 0; i < nTypes; ++i) {
                        const EnergyProfile p = profileFor(types[i].name);
                        // The quantity is the base × growth × the season factor × a random factor
                        // from 0.9 to 1.1, rounded to the type's decimals. A season-2 type gives 0
                        // from April to October.
                        double q = d.base[i] * growth * seasonal(p.season, month) * rnd.between(0.9, 1.1);
                        q = roundTo(q, p.decimals);
                        const double dj = price(i, year, month);
                        const double k = types[i].factor;
                        // The cost is quantity × price divided by 10000, and the converted amount
                        // is quantity × the type's factor, both kept to 4 decimals. The month's
                        // znh and zfy are sums of these rounded values.
                        const double nhfy = RoundDecimals(4, q * dj / 10000);
                        const double zbl = RoundDecimals(4, q * k);
                        Database::run(line, {lineId++, headId, d.id, types[i].name, types[i].unit, q, dj, nhfy, k, zbl});
                        znh += zbl;
                        zfy += nhfy;
                        monthSum.nhl[i] = q;
                        monthSum.nhfy[i] = nhfy;
                        yearSum.nhl[i] += q;
                        yearSum.nhfy[i] += nhfy;
                        ++counts.registrationLines;
                    }
                    // Output is a whole number. The gross and added values are kept to 2 decimals,
                    // and the added value is 22 to 35 percent of the gross value.
                    const double output = d.output > 0 ? std::round(d.output * growth * rnd.between(0.85, 1.15)) : 0;
                    const double zcz = roundTo(output * d.valuePerUnit + rnd.between(5, 50) * d.size, 2);
                    const double zjz = roundTo(zcz * rnd.between(0.22, 0.35), 2);
                    // Consumption per unit of output is stored as NULL for a month with no output.
                    const QVariant dwnh = output != 0 ? QVariant(RoundDecimals(4, znh / output)) : nullDouble();
                    Database::run(head, {headId, year, month, data::MonthPeriodText(year, month), d.id, d.name,
                                         d.product, output, d.unit, zcz, zjz, znh, zfy, dwnh, QString()});
                    ++headId;
                    ++counts.registrations;
                    monthSum.znh = znh;
                    monthSum.zfy = zfy;
                    monthSum.output = output;
                    monthSum.zcz = zcz;
                    monthSum.zjz = zjz;
                    yearSum.znh += znh;
                    yearSum.zfy += zfy;
                    yearSum.output += output;
                    yearSum.zcz += zcz;
                    yearSum.zjz += zjz;
                    // The month's sums are stored right away. The year's sums are stored only
                    // after the month loop, as the comment on yearSum explains.
                    actual[d.id].insert(key(year, month), monthSum);
                }
                actual[d.id].insert(key(year, 0), yearSum);
            }
            if (progress)
                progress->setValue(1 + ++done);
        }
    }

    // --- Plans: an annual plan for every year after the first, monthly plans
    // for the last two years, each against the same period a year earlier.
    {
        QSqlQuery head = db.prepare(QStringLiteral(
            "INSERT INTO tb_nhjh (id, jhlx, timey, timem, timedesc, dwid, dwName, zycp, zycpdw, lgzl, tgzl, lzcz, "
            "tzcz, lzjz, tzjz, lnhl, tnhl, lnhfy, tnhfy, ldh, tdh, offgzl, offzcz, offzjz, offnhl, offnhfy, offdh, "
            "note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"));
        QSqlQuery line = db.prepare(QStringLiteral("INSERT INTO tb_nhjhi (id, jhid, dwid, nylx, nydw, lnhl, lnhfy, "
                                                   "tnhl, tnhfy, offnhl, offnhfy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                   "?, ?)"));
        qint64 planId = nextId(db, QStringLiteral("tb_nhjh"));
        qint64 lineId = nextId(db, QStringLiteral("tb_nhjhi"));
        auto addPlan = [&](const Dept &d, int type, int year, int month) {
            // An annual plan (type 1) reads the whole previous year (month 0), and a monthly plan
            // reads the same month a year earlier. value() gives an empty Actual when the key is
            // missing, and the size checks below cover its empty vectors.
            const Actual last = actual[d.id].value(key(year - 1, type == 1 ? 0 : month));
            // The single factor f scales both energy quantities and costs. Output and the two
            // values each get their own random factor.
            const double f = rnd.between(0.92, 1.05);
            const double tgzl = std::round(last.output * rnd.between(0.98, 1.1));
            const double tzcz = roundTo(last.zcz * rnd.between(1.0, 1.1), 2);
            const double tzjz = roundTo(last.zjz * rnd.between(1.0, 1.1), 2);
            const double tnhl = RoundDecimals(4, last.znh * f);
            const double tnhfy = RoundDecimals(4, last.zfy * f);
            const QVariant ldh = last.output != 0 ? QVariant(RoundDecimals(4, last.znh / last.output)) : nullDouble();
            const QVariant tdh = tgzl != 0 ? QVariant(RoundDecimals(4, tnhl / tgzl)) : nullDouble();
            QVariant offdh = nullDouble();
            // Per-unit change in percent, set only when last year's per-unit figure exists and is
            // not zero.
            if (!ldh.isNull() && ldh.toDouble() != 0)
                offdh = RoundDecimals(2, (tdh.toDouble() - ldh.toDouble()) / ldh.toDouble() * 100);
            // An annual plan stores a NULL month and the year's period text. A monthly plan stores
            // its month and the month's text.
            Database::run(head, {planId, type, year, type == 2 ? QVariant(month) : QVariant(QMetaType(QMetaType::Int)),
                                 type == 1 ? data::YearPeriodText(year) : data::MonthPeriodText(year, month), d.id,
                                 d.name, d.product, d.unit, last.output, tgzl, last.zcz, tzcz, last.zjz, tzjz, last.znh,
                                 tnhl, last.zfy, tnhfy, ldh, tdh, change(last.output, tgzl), change(last.zcz, tzcz),
                                 change(last.zjz, tzjz), change(last.znh, tnhl), change(last.zfy, tnhfy), offdh});
            for (int i = 0; i < nTypes; ++i) {
                const double lq = i < last.nhl.size() ? last.nhl[i] : 0;
                const double lc = i < last.nhfy.size() ? last.nhfy[i] : 0;
                // Unlike the plan head, which stores NULL, a line whose last-year figure is 0
                // stores a change of 0.0.
                const double tq = roundTo(lq * f, 2), tc = RoundDecimals(4, lc * f);
                Database::run(line, {lineId++, planId, d.id, types[i].name, types[i].unit, lq, lc, tq, tc,
                                     lq != 0 ? RoundDecimals(2, (tq - lq) * 100 / lq) : 0.0,
                                     lc != 0 ? RoundDecimals(2, (tc - lc) * 100 / lc) : 0.0});
                ++counts.planLines;
            }
            ++planId;
            ++counts.plans;
        };
        // Each department gets an annual plan for every year after the first, plus monthly plans
        // for the last two years. With years = 3 that is 2 annual and 24 monthly plans. With years
        // = 2 it is 1 annual and 12 monthly plans, because the year lastYear − 1 is then the first
        // year and has no plan. With years = 1 there are none.
        for (const Dept &d : depts) {
            for (int year = firstYear + 1; year <= lastYear; ++year) {
                addPlan(d, 1, year, 0);
                if (year >= lastYear - 1)
                    for (int month = 1; month <= 12; ++month)
                        addPlan(d, 2, year, month);
            }
        }
    }

    // --- Equipment with depreciation settings, maintenance records, meters.
    {
        // A kind with powerHigh 0 records power 0. model holds %1, which is filled with a multiple
        // of 20 from 20 to 180.
        struct Kind {
            QString name, initials, type, energy, model;
            double powerLow, powerHigh, costLow, costHigh;
        };
        static const QList<Kind> kinds = {
            {QStringLiteral("三相异步电动机"), QStringLiteral("SXYBDDJ"), QStringLiteral("电动机"), QStringLiteral("电"), QStringLiteral("Y2-%1M-4"), 1.1, 160, 3000, 90000},
            {QStringLiteral("电力变压器"), QStringLiteral("DLBYQ"), QStringLiteral("变压器"), QStringLiteral("电"), QStringLiteral("S11-%1/10"), 0, 0, 80000, 600000},
            {QStringLiteral("燃煤蒸汽锅炉"), QStringLiteral("RMZQGL"), QStringLiteral("锅炉"), QStringLiteral("煤"), QStringLiteral("DZL%1-1.25"), 15, 90, 300000, 1800000},
            {QStringLiteral("螺杆空压机"), QStringLiteral("LGKYJ"), QStringLiteral("空压机"), QStringLiteral("电"), QStringLiteral("LG-%1/8"), 7.5, 250, 30000, 400000},
            {QStringLiteral("离心水泵"), QStringLiteral("LXSB"), QStringLiteral("水泵"), QStringLiteral("电"), QStringLiteral("IS%1-65-200"), 2.2, 75, 2000, 60000},
            {QStringLiteral("轴流风机"), QStringLiteral("ZLFJ"), QStringLiteral("风机"), QStringLiteral("电"), QStringLiteral("T35-%1"), 0.55, 45, 1500, 40000},
            {QStringLiteral("LED厂房照明"), QStringLiteral("LEDCFZM"), QStringLiteral("照明设备"), QStringLiteral("电"), QStringLiteral("GC%1-150W"), 0.15, 6, 800, 20000},
            {QStringLiteral("中央空调机组"), QStringLiteral("ZYKTJZ"), QStringLiteral("空调制冷设备"), QStringLiteral("电"), QStringLiteral("LSBLG-%1"), 30, 400, 150000, 1200000},
            {QStringLiteral("天然气加热炉"), QStringLiteral("TRQJRL"), QStringLiteral("工业炉窑"), QStringLiteral("天然气"), QStringLiteral("RQ-%1-9"), 5, 120, 100000, 900000},
            {QStringLiteral("数控车床"), QStringLiteral("SKCC"), QStringLiteral("其他"), QStringLiteral("电"), QStringLiteral("CK61%1"), 5.5, 22, 60000, 500000},
        };
        static const QList<QString> makers = {QStringLiteral("上海电机厂"), QStringLiteral("湘潭电机股份有限公司"),
                                              QStringLiteral("沈阳鼓风机集团"), QStringLiteral("特变电工"),
                                              QStringLiteral("太原锅炉集团"), QStringLiteral("阿特拉斯·科普柯"),
                                              QStringLiteral("格力电器"), QStringLiteral("大连机床集团")};
        static const QList<QString> people = {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李强"),
                                              QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊"),
                                              QStringLiteral("赵敏"), QStringLiteral("黄勇")};
        // The in-use state appears five times, so it is drawn 5 times out of 9.
        static const QList<QString> states = {QStringLiteral("在用"), QStringLiteral("在用"), QStringLiteral("在用"),
                                              QStringLiteral("在用"), QStringLiteral("在用"), QStringLiteral("备用"),
                                              QStringLiteral("维修"), QStringLiteral("闲置"), QStringLiteral("报废")};
        static const QList<QString> levels = {QStringLiteral("大修"), QStringLiteral("中修"), QStringLiteral("小修"),
                                              QStringLiteral("日常保养")};
        static const QList<QString> faults = {QStringLiteral("轴承磨损，运行噪声大"), QStringLiteral("绝缘老化"),
                                              QStringLiteral("密封件渗漏"), QStringLiteral("控制线路故障"),
                                              QStringLiteral("定期检修")};
        QSqlQuery sb = db.prepare(QStringLiteral(
            "INSERT INTO tb_sb (id, sbbh, sbName, sbpy, ggxh, sccs, sydwId, sydwName, sydwIndex, azdd, sbzt, gly, "
            "sblb, sblbM, nhType, scgl, fzxsJF, fzxsDf, gmsj, sbsl, sbdj, zcyz, zj_ff, zj_nx, zj_jcl, zj_jsm, zj_by, "
            "zj_lj, zj_jz, bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, "
            "0, 0, ?, '')"));
        QSqlQuery wx = db.prepare(QStringLiteral("INSERT INTO tb_wx (id, sbid, sqr, pzr, sxsj, xfsj, wxjb, wxry, wtyy, "
                                                 "wxend, wxfy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery jl = db.prepare(QStringLiteral(
            "INSERT INTO tb_jlsb (id, jlsbName, sbbm, jlxh, sccs, nylx, jljb, jldx, dwid, jldxid, azdd, scjd, jdzq, "
            "jdry, lxfs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        qint64 sbId = nextId(db, QStringLiteral("tb_sb"));
        qint64 wxId = nextId(db, QStringLiteral("tb_wx"));
        qint64 jlId = nextId(db, QStringLiteral("tb_jlsb"));
        // All generated dates count back from the last day of lastYear.
        const QDate end(lastYear, 12, 31);
        int meterNo = 0;
        // Meter codes are JL followed by a running number padded to 5 digits. The last calibration
        // falls 0 to 700 days before end, and the calibration cycle is drawn from 6, 12, 12 or 24.
        auto addMeter = [&](const QString &name, const QString &energy, int level, const QString &object, qint64 dwid,
                            qint64 equipmentId, const QString &place) {
            const QDate last = end.addDays(-rnd.integer(0, 700));
            Database::run(jl, {jlId++, name, QStringLiteral("JL-%1").arg(++meterNo, 5, 10, QLatin1Char('0')),
                               QStringLiteral("DTSD%1").arg(rnd.integer(100, 999)), rnd.pick(makers), energy, level,
                               object, dwid, equipmentId, place, last.toString(Qt::ISODate),
                               QList<int>{6, 12, 12, 24}[rnd.integer(0, 3)], rnd.pick(people),
                               QStringLiteral("0351-%1").arg(rnd.integer(1000000, 9999999))});
            ++counts.meters;
        };
        // The isEmpty check stops the loop if depts is empty. depts always holds at least one
        // entry, since n is at least 1.
        for (int i = 0; i < o.equipment && !depts.isEmpty(); ++i) {
            const Kind &k = kinds[rnd.integer(0, static_cast<int>(kinds.size()) - 1)];
            const Dept &d = depts[rnd.integer(0, static_cast<int>(depts.size()) - 1)];
            const double power = k.powerHigh > 0 ? roundTo(rnd.between(k.powerLow, k.powerHigh), 1) : 0;
            const double cost = roundTo(rnd.between(k.costLow, k.costHigh), 0);
            // Purchases fall 30 days to about 15 years before end. The depreciation method is
            // drawn from a list where 1 makes up three of the six entries.
            const QDate bought = end.addDays(-rnd.integer(30, 15 * 365));
            const int method = QList<int>{0, 1, 1, 1, 2, 3}[rnd.integer(0, 5)];
            // The code is SB followed by the id padded to 6 digits. The quantity is fixed at 1,
            // the unit price, original value and net value all equal the cost, and the three
            // accumulated columns start at 0.
            Database::run(sb, {sbId, QStringLiteral("SB%1").arg(sbId, 6, 10, QLatin1Char('0')), k.name, k.initials,
                               k.model.arg(rnd.integer(1, 9) * 20), rnd.pick(makers), d.id, d.name, d.code,
                               d.name + QStringLiteral("厂房"), rnd.pick(states), rnd.pick(people), k.type,
                               rnd.integer(0, 15), k.energy, power, roundTo(rnd.between(0.5, 8), 1),
                               roundTo(rnd.between(0.5, 8), 1), bought.toString(Qt::ISODate), cost, cost, method,
                               rnd.integer(5, 20), QList<int>{3, 4, 5}[rnd.integer(0, 2)], cost});
            const int repairs = rnd.integer(0, 3);
            for (int r = 0; r < repairs; ++r) {
                // A repair is sent between the purchase and end. max(1, …) keeps the range
                // non-empty when bought is end itself.
                const QDate sent = bought.addDays(rnd.integer(0, std::max(1, static_cast<int>(bought.daysTo(end)))));
                // A repair sent more than 20 days before end is always finished; a later one is
                // finished half the time. An unfinished repair gets a NULL finish date and flag 0.
                const bool finished = sent.daysTo(end) > 20 || rnd.chance(0.5);
                Database::run(wx, {wxId++, sbId, rnd.pick(people), rnd.pick(people), sent.toString(Qt::ISODate),
                                   finished ? QVariant(sent.addDays(rnd.integer(1, 20)).toString(Qt::ISODate))
                                            : QVariant(QMetaType(QMetaType::QString)),
                                   rnd.pick(levels), rnd.pick(makers), rnd.pick(faults), finished ? 1 : 0,
                                   roundTo(rnd.between(200, 30000), 2)});
                ++counts.maintenance;
            }
            // About one piece of equipment in ten gets its own level-3 meter, tied to that
            // equipment's id.
            if (rnd.chance(0.1))
                addMeter(k.name + QStringLiteral("计量表"), k.energy, 3, k.name, d.id, sbId,
                         d.name + QStringLiteral("厂房"));
            ++sbId;
            ++counts.equipment;
        }
        // Each energy type gets one level-1 main meter that belongs to no department. Each
        // department gets level-2 meters for the first two types, or for fewer when fewer types
        // exist.
        for (const EnergyType &t : types)
            addMeter(t.name + QStringLiteral("总表"), t.name, 1, QString(), 0, 0, QStringLiteral("厂区进线"));
        for (const Dept &d : depts)
            for (int i = 0; i < std::min(2, nTypes); ++i)
                addMeter(types[i].name + QStringLiteral("表"), types[i].name, 2, d.name, d.id, 0, d.name);
    }
    if (progress)
        progress->setValue(std::max(1, o.departments) + 2);
    // Nothing is written until this commit. The returned counts match the rows inserted.
    tx.commit();
    return counts;
}

} // namespace qorvel
