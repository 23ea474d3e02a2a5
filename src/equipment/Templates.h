#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qorvel {
class Database;
class Progress;
} // namespace qorvel

namespace qorvel::equipment {

// Output templates (tb_model, tb_mitem): a Word or Excel file of the user's
// with the places where equipment fields go. Word templates receive the
// fields in cells of their first table, Excel templates in cells of their
// first worksheet, one record or one record per row.

enum TemplateType { WordTemplate = 1, ExcelTemplate = 2 };

// The fixed list of fields a template can place, in order (ord 1..24).
struct TemplateField {
    int ord = 0;
    QString caption; // "设备名称" ...
    QString field;   // tb_sb column
};
const QList<TemplateField> &templateFields();
// ord of a caption, 0 when it is none of the list.
int templateFieldOrd(const QString &caption);

// What the template dialog holds.
struct TemplateForm {
    QString path;          // "模板文件"
    int type = WordTemplate; // "Word" / "Excel"
    bool oneRecord = true; // "单条记录" / "多条记录(每条记录1行) "
    int firstRow = 1;      // "范围" 行 .. ->
    int lastRow = 1;
    // "所在行" and "所在列" of the 24 fields (index ord - 1); empty = not placed.
    QStringList rows = QStringList(24, QString());
    QStringList columns = QStringList(24, QString());
};

enum class TemplateCheck { Ok, NoPath, NoFile, BadFormat, WordMany, NoRange };
// The dialog's checks, in their order.
TemplateCheck checkTemplateForm(const TemplateForm &form);
QString templateCheckMessage(TemplateCheck check);

struct TemplatePlacement {
    int ord = 0;
    int row = 0;    // h
    int column = 0; // v
    QString caption;
    QString field;
};

struct OutputTemplate {
    qint64 id = 0;
    QString name; // mName
    int type = WordTemplate;
    bool oneRecord = true;
    int firstRow = 0; // hmin
    int lastRow = 0;  // hmax
    QByteArray bytes; // Binfile (empty in lists)
    QList<TemplatePlacement> placements; // by ord (empty in lists)
};

// Saves the dialog's template (id 0: a new one) with the chosen file's
// bytes and the placements whose row and column are both above 0 (many
// records: the row is the first row). One transaction. Returns the id; 0
// with a message when the file cannot be read. Throws DbError.
qint64 saveTemplate(Database &db, qint64 id, const TemplateForm &form, QString *error = nullptr);
// Templates in id order (type 0: all), without their bytes and placements.
QList<OutputTemplate> listTemplates(const Database &db, int type = 0);
std::optional<OutputTemplate> loadTemplate(const Database &db, qint64 id);
// The dialog's form for a stored template; its file written to folder
// (the working copy "模板/修改/" + mName).
std::optional<TemplateForm> templateFormFor(const Database &db, qint64 id, const QString &folder, QString *error = nullptr);
void deleteTemplate(Database &db, qint64 id);

// The fields of the listed equipment, in the order of ids (missing ids
// skipped), keyed by the lower-case field name; fields empty: the 24 fields
// of the template dialog.
QList<QVariantMap> equipmentRecords(const Database &db, const QList<qint64> &ids, const QStringList &fields = {});
// A field's value as the text a document receives: numbers without trailing
// zeros, everything else as stored, null as empty.
QString templateFieldText(const QVariant &value);

// Writes the template filled with the equipment to outFile: one record (the
// first of records) or, for many records, rows firstRow.. lastRow with the
// records in order. Legacy .doc/.xls templates are converted with
// LibreOffice first; without it they are refused with a message asking for
// .docx/.xlsx. False with a message (and no file) on failure.
bool fillTemplate(const OutputTemplate &t, const QList<QVariantMap> &records, const QString &outFile,
                  QString *error = nullptr, Progress *progress = nullptr);

} // namespace qorvel::equipment
