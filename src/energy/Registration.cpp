#include "energy/Registration.h"

#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace qorvel::energy {

using data::NullToZero;
using data::RoundDecimals;

void computeLine(RegistrationLine &line)
{
    line.cost = RoundDecimals(4, line.quantity * line.price / 10000.0);
    line.coal = RoundDecimals(4, line.quantity * line.factor);
}

bool acceptableNumber(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxRegistrationNumber;
}

QString registrationNumberProblem(const RegistrationHeader &h, const QList<RegistrationLine> &lines)
{
    struct Named {
        double value;
        QString name;
    };
    QList<Named> typed{{h.output, QStringLiteral("主要产品产量")},
                       {h.grossValue, QStringLiteral("总产值")},
                       {h.addedValue, QStringLiteral("增加值")}};
    for (const RegistrationLine &l : lines)
        typed << Named{l.quantity, l.energy + QStringLiteral("能耗量")} << Named{l.price, l.energy + QStringLiteral("单价")}
              << Named{l.factor, l.energy + QStringLiteral("折标系数")};
    for (const Named &n : typed)
        if (!acceptableNumber(n.value))
            return QStringLiteral("%1超出范围：%2（绝对值不能超过 1000000000000）。")
                .arg(n.name, QString::number(n.value, 'g', 6));
    const double coal = totalCoal(lines);
    const QVariant dwnh = unitConsumption(coal, h.output);
    if (!std::isfinite(coal) || !std::isfinite(totalCost(lines)) || (!dwnh.isNull() && !std::isfinite(dwnh.toDouble())))
        return QStringLiteral("能耗合计或单位产品能耗无法计算（数值过大或产量过小），请检查填写的数字。");
    return QString();
}

double totalCoal(const QList<RegistrationLine> &lines)
{
    double s = 0;
    for (const RegistrationLine &l : lines)
        s += l.coal;
    return s;
}

double totalCost(const QList<RegistrationLine> &lines)
{
    double s = 0;
    for (const RegistrationLine &l : lines)
        s += l.cost;
    return s;
}

QVariant unitConsumption(double coal, double output)
{
    if (output == 0)
        return QVariant(QMetaType(QMetaType::Double));
    return RoundDecimals(4, coal / output);
}

QList<RegistrationLine> defaultLines(const Database &db)
{
    QList<RegistrationLine> lines;
    for (const EnergyType &t : loadEnergyTypes(db)) {
        RegistrationLine l;
        l.energy = t.name;
        l.unit = t.unit;
        l.price = t.price;
        l.factor = t.factor;
        lines << l;
    }
    return lines;
}

QList<RegistrationLine> loadLines(const Database &db, qint64 headerId)
{
    QList<RegistrationLine> lines;
    QSqlQuery q = db.exec(QStringLiteral("SELECT nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl FROM tb_nhtz "
                                         "WHERE djbid = ? ORDER BY id"),
                          {headerId});
    while (q.next()) {
        RegistrationLine l;
        l.energy = q.value(0).toString();
        l.unit = q.value(1).toString();
        l.quantity = NullToZero(q.value(2));
        l.price = NullToZero(q.value(3));
        l.cost = NullToZero(q.value(4));
        l.factor = NullToZero(q.value(5));
        l.coal = NullToZero(q.value(6));
        lines << l;
    }
    return lines;
}

std::optional<RegistrationHeader> loadHeader(const Database &db, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, timey, timem, dwid, dwName, zycp1, zycpcl1, zycpdw1, zcz, zjz, "
                                         "note FROM tb_nhdjb WHERE id = ?"),
                          {id});
    if (!q.next())
        return std::nullopt;
    RegistrationHeader h;
    h.id = q.value(0).toLongLong();
    h.year = q.value(1).toInt();
    h.month = q.value(2).toInt();
    h.departmentId = q.value(3).toLongLong();
    h.departmentName = q.value(4).toString();
    h.product = q.value(5).toString();
    h.output = NullToZero(q.value(6));
    h.productUnit = q.value(7).toString();
    h.grossValue = NullToZero(q.value(8));
    h.addedValue = NullToZero(q.value(9));
    h.note = q.value(10).toString();
    return h;
}

ProductDefaults departmentProduct(const Database &db, qint64 departmentId)
{
    ProductDefaults p;
    if (departmentId == 0)
        return p;
    p.product = data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("id"), QStringLiteral("zycp"),
                                 departmentId);
    p.unit = data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("id"), QStringLiteral("zycpdw"),
                              departmentId);
    return p;
}

std::optional<ProductDefaults> latestRegistrationProduct(const Database &db, qint64 departmentId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT zycp1, zycpdw1 FROM tb_nhdjb WHERE dwid = ? ORDER BY id DESC LIMIT 1"), {departmentId});
    if (!q.next())
        return std::nullopt;
    return ProductDefaults{q.value(0).toString(), q.value(1).toString()};
}

int countRegistrations(const Database &db, qint64 departmentId, int year, int month)
{
    return data::CountOf(db, QStringLiteral("tb_nhdjb"), QStringLiteral("id"),
                         QStringLiteral("(dwid=?) and (timey=?) and (timem=?)"), {departmentId, year, month});
}

void saveRegistration(Database &db, RegistrationHeader &h, const QList<RegistrationLine> &lines)
{
    const double coal = totalCoal(lines);
    const double cost = totalCost(lines);
    const QVariant dwnh = unitConsumption(coal, h.output);
    const QString period = data::MonthPeriodText(h.year, h.month);

    ScopedTransaction tx(db);
    qint64 id = h.id;
    const QVariantList values{h.year,       h.month,    period,       h.departmentId, h.departmentName,
                              h.note,       coal,       cost,         h.product,      h.output,
                              h.productUnit, h.grossValue, h.addedValue, dwnh};
    if (id == 0) {
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_nhdjb (timeType, timey, timem, timeDesc, dwid, dwName, "
                                             "note, znh, zfy, zycp1, zycpcl1, zycpdw1, zcz, zjz, dwnh) "
                                             "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
        id = q.lastInsertId().toLongLong();
    } else {
        QVariantList binds = values;
        binds << id;
        db.exec(QStringLiteral("UPDATE tb_nhdjb SET timey=?, timem=?, timeDesc=?, dwid=?, dwName=?, note=?, znh=?, "
                               "zfy=?, zycp1=?, zycpcl1=?, zycpdw1=?, zcz=?, zjz=?, dwnh=? WHERE id=?"),
                binds);
    }

    // The department's usual product follows what was registered last.
    const ProductDefaults stored = departmentProduct(db, h.departmentId);
    if (h.product != stored.product)
        db.exec(QStringLiteral("UPDATE tb_dwTree SET zycp=? WHERE id=?"), {h.product, h.departmentId});
    if (h.productUnit != stored.unit)
        db.exec(QStringLiteral("UPDATE tb_dwTree SET zycpdw=? WHERE id=?"), {h.productUnit, h.departmentId});

    db.exec(QStringLiteral("DELETE FROM tb_nhtz WHERE djbid=?"), {id});
    QSqlQuery ins = db.prepare(QStringLiteral(
        "INSERT INTO tb_nhtz (djbid, dwid, nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const RegistrationLine &l : lines) {
        if (l.energy.isEmpty())
            continue;
        Database::run(ins, {id, h.departmentId, l.energy, l.unit, l.quantity, l.price, l.cost, l.factor, l.coal});
    }
    tx.commit();
    h.id = id;
}

void deleteRegistration(Database &db, qint64 id)
{
    ScopedTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tb_nhtz WHERE djbid=?"), {id});
    db.exec(QStringLiteral("DELETE FROM tb_nhdjb WHERE id=?"), {id});
    tx.commit();
}

// ---------------------------------------------------------------------------

void EnergyLinesModel::setLines(const QList<RegistrationLine> &lines)
{
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

int EnergyLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int EnergyLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant EnergyLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const RegistrationLine &l = lines_.at(index.row());
    switch (index.column()) {
    case Energy:
        return l.energy;
    case Unit:
        return l.unit;
    case Quantity:
        return l.quantity;
    case Price:
        return l.price;
    case Cost:
        return l.cost;
    case Factor:
        return l.factor;
    case Coal:
        return l.coal;
    default:
        return QVariant();
    }
}

bool EnergyLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int c = index.column();
    if (c != Quantity && c != Price && c != Factor)
        return false;
    double v = 0;
    if (value.isValid() && !value.isNull()) {
        bool ok = false;
        v = value.typeId() == QMetaType::QString ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                                 : value.toDouble(&ok);
        if (!ok && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return false;
        if (!ok)
            v = 0;
    }
    if (!acceptableNumber(v))
        return false;
    RegistrationLine &l = lines_[index.row()];
    if (c == Quantity)
        l.quantity = v;
    else if (c == Price)
        l.price = v;
    else
        l.factor = v;
    computeLine(l);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

Qt::ItemFlags EnergyLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Quantity || index.column() == Price || index.column() == Factor)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant EnergyLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *names[] = {"nylx", "nhdw", "nhl", "nhdj", "nhfy", "zbxs", "zbl"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(names[section]);
    return QVariant();
}

// ---------------------------------------------------------------------------

RegistrationEditor::RegistrationEditor(Database &db, RegistrationMode mode, qint64 departmentId, int year, int month,
                                       qint64 editId)
    : db_(db), mode_(mode), year_(year), month_(month), editId_(editId)
{
    header_.departmentId = departmentId;
}

QString RegistrationEditor::noDepartmentMessage() { return QStringLiteral("请选择填报单位！"); }
QString RegistrationEditor::duplicateQuestion()
{
    return QStringLiteral("该记录已经存在，<确认>该记录，或<取消>另行选择时间？。");
}
QString RegistrationEditor::noMonthMessage() { return QStringLiteral("请选择填报时间！"); }

QString RegistrationEditor::departmentText() const
{
    return header_.departmentId == 0 ? QStringLiteral("<点击选择>") : header_.departmentName;
}

void RegistrationEditor::load()
{
    if (mode_ == RegistrationMode::Edit) {
        if (const auto h = loadHeader(db_, editId_)) {
            header_ = *h;
            // The dialog period is the caller's (the row's timey, timem).
            lines_.setLines(loadLines(db_, editId_));
            return;
        }
        // The registration is gone (deleted meanwhile): nothing to edit; an
        // empty form that a save would add anew.
        mode_ = RegistrationMode::Add;
    }
    // A department that no longer exists counts as none: the user picks one.
    const QString name = header_.departmentId == 0
                             ? QString()
                             : data::LookupText(db_, QStringLiteral("tb_dwTree"), QStringLiteral("id"),
                                                QStringLiteral("Name"), header_.departmentId);
    if (header_.departmentId != 0 &&
        data::CountOf(db_, QStringLiteral("tb_dwTree"), QStringLiteral("id"), QStringLiteral("id=?"),
                      {header_.departmentId}) == 0)
        header_.departmentId = 0;
    header_.id = 0;
    header_.departmentName = name;
    header_.year = year_;
    header_.month = month_;
    header_.grossValue = 0;
    header_.addedValue = 0;
    const ProductDefaults p = departmentProduct(db_, header_.departmentId);
    header_.product = p.product;
    header_.productUnit = p.unit;
    lines_.setLines(defaultLines(db_));
}

void RegistrationEditor::chooseDepartment(qint64 id, const QString &name)
{
    header_.departmentId = id;
    header_.departmentName = name;
    if (const auto p = latestRegistrationProduct(db_, id)) {
        header_.product = p->product;
        header_.productUnit = p->unit;
    }
}

RegistrationEditor::SaveResult RegistrationEditor::save(int year, int month, bool continueAdding,
                                                        const std::function<bool()> &confirmDuplicate)
{
    if (header_.departmentId == 0)
        return SaveResult::NoDepartment;
    if (year != year_ || month != month_) {
        if (countRegistrations(db_, header_.departmentId, year, month) > 0 &&
            !(confirmDuplicate && confirmDuplicate()))
            return SaveResult::DuplicateKept;
        year_ = year;
        month_ = month;
    }
    if (month_ == 0)
        return SaveResult::NoMonth;
    RegistrationHeader h = header_;
    h.year = year_;
    h.month = month_;
    numberProblem_ = registrationNumberProblem(h, lines_.lines());
    if (!numberProblem_.isEmpty())
        return SaveResult::BadNumber;
    saveRegistration(db_, h, lines_.lines());
    header_ = h;
    lastSavedId_ = h.id;
    if (continueAdding && mode_ == RegistrationMode::Add) {
        if (++month_ > 12) {
            month_ = 1;
            ++year_;
        }
        load();
        return SaveResult::SavedContinue;
    }
    return SaveResult::Saved;
}

} // namespace qorvel::energy
