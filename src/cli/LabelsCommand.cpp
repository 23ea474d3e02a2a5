// qorvel-cli labels / equipment print: the equipment page's "设备标签" and
// "设备清单" on the same cores as the page's commands.
#include "cli/Command.h"
#include "cli/EquipmentSelection.h"

#include "data/DataModule.h"
#include "equipment/EquipmentListPrint.h"
#include "equipment/Labels.h"
#include "widgets/PrintedSheetActions.h"

#include <QFileInfo>
#include <optional>

using qorvel::widgets::writeHtmlPdf;

namespace qorvel::cli {

namespace {

// The template a command uses without --template: the one of the
// database's application folder, else the program's own, else its default
// copy. Nothing is copied: the command line changes no template.
QString findTemplate(const DataModule &dm, const std::function<QString(const QString &)> &path,
                     const std::function<QString(const QString &)> &defaultPath)
{
    const QString program = DataModule::defaultAppFolder();
    for (const QString &candidate : {path(dm.appFolder()), path(program), defaultPath(program)})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return QString();
}

// What both commands take: DB --out FILE [--template FILE] [SELECTION].
struct SelectionRun {
    DataModule dm;
    QString outFile;
    QString templateFile;
    SqlCondition filter;
};

// Reads the arguments, opens the database and resolves the selection and
// the template; the exit code when it cannot (with the message written).
std::optional<int> prepareRun(const QStringList &argList, const QString &usage, SelectionRun *run,
                              const std::function<QString(const QString &)> &path,
                              const std::function<QString(const QString &)> &defaultPath, QTextStream &err)
{
    Args args(argList);
    const bool hasOut = args.take(QStringLiteral("--out"), &run->outFile);
    args.take(QStringLiteral("--template"), &run->templateFile);
    EquipmentSelection selection;
    if (!takeEquipmentSelection(args, &selection, err)) {
        err << usage;
        return BadInput;
    }
    const QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1 || !hasOut || run->outFile.isEmpty()) {
        err << usage;
        return BadInput;
    }
    if (!openDatabase(pos.first(), run->dm, err))
        return BadInput;
    if (!selectionFilter(run->dm.db(), selection, &run->filter, err))
        return BadInput;
    if (run->templateFile.isEmpty())
        run->templateFile = findTemplate(run->dm, path, defaultPath);
    if (run->templateFile.isEmpty() || !QFileInfo(run->templateFile).isFile()) {
        err << "找不到模板: " << (run->templateFile.isEmpty() ? path(QStringLiteral("")) : run->templateFile) << "\n";
        return BadInput;
    }
    return std::nullopt;
}

// prepareRun, then what on the prepared run; a DbError is a failure.
int withSelectionRun(const QStringList &argList, const QString &usage,
                     const std::function<QString(const QString &)> &path,
                     const std::function<QString(const QString &)> &defaultPath, QTextStream &err,
                     const std::function<int(SelectionRun &)> &what)
{
    try {
        SelectionRun run;
        if (const auto code = prepareRun(argList, usage, &run, path, defaultPath, err))
            return *code;
        return what(run);
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
}

int runLabels(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli labels DB --out FILE.docx [--template FILE.docx] [SELECTION]\n"
                                         "  每台所选设备一张标签（按 id 顺序），每页两张；不提问。\n") +
                          QString::fromUtf8(kSelectionUsage);
    return withSelectionRun(argList, usage, equipment::labelTemplatePath, equipment::defaultLabelTemplatePath, err,
                            [&](SelectionRun &run) -> int {
        const equipment::LabelOutcome done =
            equipment::makeLabels(run.dm.db(), equipment::equipmentIds(run.dm.db(), run.filter), run.templateFile,
                                  run.outFile, [](const QString &) { return true; });
        switch (done.status) {
        case equipment::LabelStatus::Done:
            out << run.outFile << "\t" << done.labels << "\t" << done.sheets << "\n";
            return Ok;
        case equipment::LabelStatus::NoEquipment:
            err << "所选设备为空，未生成标签。\n";
            return BadInput;
        case equipment::LabelStatus::Cancelled:
        case equipment::LabelStatus::Failed:
            break;
        }
        err << done.error << "\n";
        return Failed;
    });
}

int runPrint(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli equipment print DB --out FILE.pdf [--template FILE.html] [SELECTION]\n"
                                         "  按设备清单模板把所选设备（按 id 顺序）输出为 PDF。\n") +
                          QString::fromUtf8(kSelectionUsage);
    return withSelectionRun(argList, usage, equipment::listTemplatePath, equipment::defaultListTemplatePath, err,
                            [&](SelectionRun &run) -> int {
        QString error;
        const auto list = equipment::printedEquipmentList(run.dm.db(), run.filter, run.templateFile, &error);
        if (!list) {
            err << error << "\n";
            return BadInput;
        }
        if (!writeHtmlPdf(list->html, list->landscape, run.outFile, &error)) {
            err << error << "\n";
            return Failed;
        }
        out << run.outFile << "\t" << list->rows << "\n";
        return Ok;
    });
}

} // namespace

static Registrar labels({QStringLiteral("labels"), QStringLiteral("DB --out FILE.docx [--template FILE] [SELECTION]"),
                         QStringLiteral("所选设备的设备标签（同“报表”→“设备标签”），输出文件名、标签数和页数。"),
                         runLabels});
static Registrar print({QStringLiteral("equipment print"),
                        QStringLiteral("DB --out FILE.pdf [--template FILE] [SELECTION]"),
                        QStringLiteral("所选设备的设备清单 PDF（同“报表”→“设备清单”），输出文件名和行数。"), runPrint,
                        true});

} // namespace qorvel::cli
