// The main window's own menu commands: settings, accounts, manual, about,
// colour schemes and the maintenance of the database file.
#include "shell/TMainForm.h"

#include "admin/ui/TConfForm.h"
#include "admin/ui/TGLYForm.h"
#include "admin/ui/TReInitForm.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DbMaintenance.h"
#include "widgets/ShellHooks.h"
#include "shell/TAboutForm.h"
#include "widgets/WaitBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>

using qorvel::widgets::NavGroup;
using qorvel::widgets::ShellStep;
using qorvel::widgets::WaitBoxScope;
using qorvel::widgets::runShellStep;

namespace qorvel {

namespace {
const QString kBackupFilter = QStringLiteral("备份文件|*.nydb");
const QString kBackupSuffix = QStringLiteral("nydb");

// A shipped file: first beside the program of this run (the application
// folder), then beside the executable.
QString shippedFile(const DataModule &dm, const QString &relative)
{
    const QString own = dm.appFolder() + relative;
    if (QFileInfo::exists(own))
        return own;
    const QString exe = DataModule::defaultAppFolder() + relative;
    return QFileInfo::exists(exe) ? exe : own;
}
} // namespace

void TMainForm::openSettings()
{
    TConfForm dlg(dm_, this);
    if (dlg.exec() != QDialog::Accepted) {
        // "单位组成" saves at once, so even a cancelled dialog may have
        // changed the departments a fresh page shows.
        remakeFreshPage();
        return;
    }
    try {
        dm_.reloadEnergyTypes();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    // The confirmed dialog may have changed dictionaries and energy types:
    // the shared pick lists are filled again from them.
    runShellStep(ShellStep::LoadPickLists, ctx_, waitBox_);
    runShellStep(ShellStep::ApplyCustomFieldLabels, ctx_, waitBox_);
    // The pages made afresh per activation (ledger, plans, meters) show the
    // department tree and energy types of the moment they were made: made
    // again, they show what was just changed.
    if (remakeFreshPage())
        return;
    rebuildEquipmentTree();
    // The rebuilt tree starts again from its first node ("所有设备").
    QTreeWidget *tree = groupTree(NavGroup::Equipment);
    if (activeGroup_ == static_cast<int>(NavGroup::Equipment) && tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
        onTreeClicked(tree->topLevelItem(0));
    }
}

void TMainForm::openAccounts()
{
    TGLYForm dlg(dm_, this);
    dlg.exec();
}

void TMainForm::openAbout()
{
    TAboutForm dlg(this);
    dlg.exec();
}

void TMainForm::openManual()
{
    // The HTML manual stands for the help file "Qorvel.chm".
    const QString manual = shippedFile(dm_, QStringLiteral("manual/Qorvel.html"));
    if (!QFileInfo::exists(manual)) {
        Prompter::current().inform(QStringLiteral("手册文件丢失，请重新安装!"));
        return;
    }
    FileDialogs::current().openWithAssociatedProgram(manual);
}

void TMainForm::ApplyColourScheme()
{
    const QString file = shippedFile(
        dm_, scheme() == CoolBlack ? QStringLiteral("styles/cool-black.qss") : QStringLiteral("styles/light-blue.qss"));
    QFile f(file);
    QString sheet;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        sheet = QString::fromUtf8(f.readAll());
    // Images named "./x.png" in a sheet lie beside it; Qt would look for
    // them in the working folder.
    const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    sheet.replace(QRegularExpression(QStringLiteral(R"re(url\(\./([^)"]*)\))re")),
                  QStringLiteral("url(\"") + folder + QStringLiteral("\\1\")"));
    qApp->setStyleSheet(sheet);
}

void TMainForm::restartProgram(bool saveSettings)
{
    saveOnClose_ = saveSettings;
    // The database stays closed from here on: the new instance opens it.
    if (restarter_ && !restarter_())
        Prompter::current().inform(QStringLiteral("软件未能自动重新启动，请手动启动 Qorvel。"));
    close();
}

namespace {
// The sentence that tells where the replaced database was kept.
QString keptCopyText(const dbmaint::Outcome &o)
{
    if (o.keptCopy.isEmpty())
        return QString();
    return QStringLiteral("\n原数据库已保存为：%1").arg(QDir::toNativeSeparators(o.keptCopy));
}
} // namespace

bool TMainForm::reopenAfterRefusal(const QString &message)
{
    QString why;
    if (dm_.reopenDatabase(&why)) {
        Prompter::current().inform(message);
        return true;
    }
    Prompter::current().inform(message + QStringLiteral("\n数据库无法重新打开：%1\n软件将重新启动。").arg(why));
    restartProgram(false);
    return false;
}

void TMainForm::compactDatabase()
{
    if (!Prompter::current().confirm(
            QStringLiteral("数据库优化将整理数据库中的剩余空间，提高系统效率，当前时候执行优化操作？")))
        return;
    // The closing sequence saves the settings while the database is open.
    if (settingsLoaded_)
        SaveDisplaySettings();
    const QString file = dm_.databaseFile();
    dm_.closeDatabase();
    dbmaint::Outcome o;
    {
        WaitBoxScope box(waitBox_, QStringLiteral("正在优化数据库..."));
        o = dbmaint::CompactDatabase(file);
    }
    if (!o.ok()) {
        reopenAfterRefusal(QStringLiteral("数据库优化未能完成，数据库保持原样：%1").arg(o.message));
        return;
    }
    Prompter::current().inform(QStringLiteral("完成优化,软件将重新启动."));
    restartProgram(false);
}

void TMainForm::backupDatabase()
{
    const QString target = FileDialogs::current().saveFileName(QStringLiteral("数据备份"), kBackupFilter, kBackupSuffix);
    if (target.isEmpty())
        return;
    QString error;
    bool ok;
    {
        WaitBoxScope box(waitBox_, QStringLiteral("正在备份数据..."));
        ok = dbmaint::BackupDatabase(dm_.db(), target, &error, waitBox_);
    }
    if (ok)
        Prompter::current().inform(QStringLiteral("备份完成!"));
    else
        Prompter::current().inform(QStringLiteral("备份失败！%1").arg(error));
}

void TMainForm::restoreDatabase()
{
    const QString source = FileDialogs::current().openFileName(QStringLiteral("数据恢复"), kBackupFilter);
    if (source.isEmpty())
        return;
    // A file that cannot be restored is refused before the database closes.
    const QString problem = dbmaint::BackupFileProblem(source);
    if (!problem.isEmpty()) {
        Prompter::current().inform(QStringLiteral("未恢复数据：%1").arg(problem));
        return;
    }
    const QString file = dm_.databaseFile();
    dm_.closeDatabase();
    dbmaint::Outcome o;
    {
        WaitBoxScope box(waitBox_, QStringLiteral("正在恢复数据..."));
        o = dbmaint::RestoreDatabase(source, file, Clock::current().today());
    }
    if (!o.ok()) {
        reopenAfterRefusal(QStringLiteral("未恢复数据：%1").arg(o.message));
        return;
    }
    Prompter::current().inform(QStringLiteral("恢复完成！软件将重启。") + keptCopyText(o));
    restartProgram(false);
}

void TMainForm::reinitialiseDatabase()
{
    TReInitForm dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString file = dm_.databaseFile();
    dm_.closeDatabase();
    const dbmaint::Outcome o =
        dbmaint::ReinitialiseDatabase(file, dm_.databaseFolder() + QStringLiteral("Empty.db"), Clock::current().today());
    if (!o.ok()) {
        reopenAfterRefusal(o.message);
        return;
    }
    Prompter::current().inform(QStringLiteral("数据已清除，软件将重启并初始化。") + keptCopyText(o));
    restartProgram(false);
}

} // namespace qorvel
