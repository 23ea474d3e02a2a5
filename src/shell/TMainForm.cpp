/*
 * Main window: a menu bar, a tool box of five navigation groups each with its own tree, and a
 * stacked widget with one host per group. Each group's page comes from navPageFactory, or is a
 * placeholder when no factory is registered. activateGroup creates, rebuilds or releases pages
 * according to each page's policy, and tree clicks go to the active page. After the first show,
 * runShowSequence applies the colour scheme, asks for a login, runs the wizard for a new database,
 * activates the first group and restores the persisted check items. closeEvent writes those check
 * items back.
 */
#include "shell/TMainForm.h"

#include "admin/Operators.h"
#include "admin/ui/TInitForm.h"
#include "admin/ui/TLoginForm.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "equipment/ui/NetValueCommand.h"
#include "shell/DisplaySettings.h"
#include "widgets/ShellHooks.h"
#include "widgets/DepartmentTree.h"
#include "widgets/TreeImages.h"
#include "widgets/WaitBox.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using qorvel::widgets::MenuCommand;
using qorvel::widgets::NavGroup;
using qorvel::widgets::NavPage;
using qorvel::widgets::NavPageFactory;
using qorvel::widgets::NavPagePolicy;
using qorvel::widgets::ShellStep;
using qorvel::widgets::TMesBarForm;
using qorvel::widgets::WaitBoxScope;
using qorvel::widgets::installTreeImages;
using qorvel::widgets::menuCommand;
using qorvel::widgets::navPageFactory;
using qorvel::widgets::runShellStep;

using qorvel::admin::Operator;
using qorvel::admin::loadOperators;

namespace qorvel {

// Shown in the status bar only at the end of runShowSequence.
const QString TMainForm::kVersionPanel = QStringLiteral("V") + QStringLiteral(QORVEL_VERSION_TEXT);

TMainForm::TMainForm(DataModule &dm, QWidget *parent) : QMainWindow(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Qorvel"));
    // No minimise or maximise buttons: the window stays maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The context carries the data module, the window and the wait box to pages and menu commands,
    // so it is filled before either can be created.
    ctx_.data = &dm_;
    ctx_.mainWindow = this;
    waitBox_ = new TMesBarForm(this);
    ctx_.waitBox = waitBox_;
    // Starts a detached copy of this executable with no arguments. restartProgram tells the user
    // to start the program by hand when this returns false.
    restarter_ = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    // The reminder ignores the progress it is given and always reports through waitBox_.
    netValueReminder_ = [this](DataModule &d, Progress *) { RunNetValueReminder(d, waitBox_); };

    buildMenus();
    buildNavigation();
    versionPanel_ = new QLabel(this);
    versionPanel_->setObjectName(QStringLiteral("lblVersion"));
    versionPanel_->setMinimumWidth(80);
    statusBar()->addWidget(versionPanel_);
    // Starting size only; runShowSequence maximises the window.
    resize(1024, 700);
}

TMainForm::~TMainForm()
{
    // Pages refer to the context; let them go before it does.
    for (Group &g : groups_)
        releasePage(g);
}

QAction *TMainForm::addCommand(QMenu *menu, const QString &name, const QString &caption)
{
    // The object name set here is the key that runMenuCommand and checkItem look up.
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

void TMainForm::buildMenus()
{
    QMenu *system = menuBar()->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("menuSystem"));
    connect(addCommand(system, QStringLiteral("actCompact"), QStringLiteral("数据库优化")), &QAction::triggered,
            this, &TMainForm::compactDatabase);
    connect(addCommand(system, QStringLiteral("actBackup"), QStringLiteral("数据备份")), &QAction::triggered, this,
            &TMainForm::backupDatabase);
    connect(addCommand(system, QStringLiteral("actRestore"), QStringLiteral("数据恢复")), &QAction::triggered, this,
            &TMainForm::restoreDatabase);
    connect(addCommand(system, QStringLiteral("actReinit"), QStringLiteral("重新初始化")), &QAction::triggered,
            this, &TMainForm::reinitialiseDatabase);
    system->addSeparator();
    // Exit goes through close(), so closeEvent still saves the display settings.
    connect(addCommand(system, QStringLiteral("actExit"), QStringLiteral("退出")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置"));
    settings->setObjectName(QStringLiteral("menuSettings"));
    connect(addCommand(settings, QStringLiteral("actAdmins"), QStringLiteral("管理员设置")), &QAction::triggered,
            this, &TMainForm::openAccounts);
    connect(addCommand(settings, QStringLiteral("actConf"), QStringLiteral("参数设置")), &QAction::triggered, this,
            &TMainForm::openSettings);

    // Commands of other subsystems: they register themselves by action name.
    auto later = [this](QMenu *menu, const QString &name, const QString &caption) {
        // The command is looked up only when the action fires, so a subsystem may register it
        // after the menus are built.
        QAction *a = addCommand(menu, name, caption);
        connect(a, &QAction::triggered, this, [this, name, caption] { runMenuCommand(name, caption); });
    };
    QMenu *import = menuBar()->addMenu(QStringLiteral("导入"));
    import->setObjectName(QStringLiteral("menuImport"));
    later(import, QStringLiteral("actImportExcel"), QStringLiteral("从Excel导入设备信息"));

    QMenu *go = menuBar()->addMenu(QStringLiteral("前往"));
    go->setObjectName(QStringLiteral("menuGo"));
    const QStringList captions = {QStringLiteral("能耗台帐"), QStringLiteral("能耗计划"), QStringLiteral("报表图表"),
                                  QStringLiteral("耗能设备"), QStringLiteral("计量设备")};
    for (int i = 0; i < captions.size(); ++i) {
        QAction *a = addCommand(go, QStringLiteral("actGo%1").arg(i), captions.at(i));
        // Position i must match the order of the groups in buildNavigation. Changing the tool box
        // index reaches activateGroup through onNavChanged.
        connect(a, &QAction::triggered, this, [this, i] { navBar_->setCurrentIndex(i); });
    }

    QMenu *templates = menuBar()->addMenu(QStringLiteral("模板"));
    templates->setObjectName(QStringLiteral("menuTemplates"));
    later(templates, QStringLiteral("actTemplateManage"), QStringLiteral("自定义模板管理"));
    later(templates, QStringLiteral("actEditLabelTemplate"), QStringLiteral("修改设备标签模板"));
    later(templates, QStringLiteral("actViewTemplates"), QStringLiteral("查看软件自带模板"));
    later(templates, QStringLiteral("actEditListTemplate"), QStringLiteral("修改设备清单模板"));

    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具"));
    tools->setObjectName(QStringLiteral("menuTools"));
    later(tools, QStringLiteral("actDocuments"), QStringLiteral("文档管理器"));
    later(tools, QStringLiteral("actSpareParts"), QStringLiteral("配件管理"));
    later(tools, QStringLiteral("actRepairs"), QStringLiteral("维修记录"));

    QMenu *theme = menuBar()->addMenu(QStringLiteral("主题"));
    theme->setObjectName(QStringLiteral("menuTheme"));
    // Index i is later used as a Scheme value (in schemeItems_[i] and chooseScheme(i)), so these
    // arrays must follow the Scheme order. "N30" and "N31" are also the names under which the
    // schemes are stored.
    const QString schemeNames[2] = {QStringLiteral("N30"), QStringLiteral("N31")};
    const QString schemeCaptions[2] = {QStringLiteral("淡蓝"), QStringLiteral("酷黑")};
    for (int i = 0; i < 2; ++i) {
        QAction *a = addCommand(theme, schemeNames[i], schemeCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == LightBlue);
        connect(a, &QAction::triggered, this, [this, i] { chooseScheme(i); });
        // There is no QActionGroup. Triggering first flips the clicked mark, then chooseScheme
        // sets both marks, so clicking the scheme already ticked leaves it ticked.
        schemeItems_[i] = a;
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("menuHelp"));
    connect(addCommand(help, QStringLiteral("actManual"), QStringLiteral("手册")), &QAction::triggered, this,
            &TMainForm::openManual);
    connect(addCommand(help, QStringLiteral("actAbout"), QStringLiteral("关于")), &QAction::triggered, this,
            &TMainForm::openAbout);

    // The persisted check items of the equipment page: its statistics menu and
    // its "定制显示" column menu. The equipment page shows these menus.
    statisticsMenu_ = new QMenu(QStringLiteral("统计"), this);
    statisticsMenu_->setObjectName(QStringLiteral("menuSbStatistics"));
    columnMenu_ = new QMenu(QStringLiteral("定制显示"), this);
    columnMenu_->setObjectName(QStringLiteral("menuSbColumns"));
    // This list is what gets saved and what checkItem searches. writeCheckStates reorders it, so
    // its order here matters only to lookups.
    checkItems_ << createStatisticsItem(statisticsMenu_) << schemeItems_[0] << schemeItems_[1];
    createColumnItems(columnMenu_);
    // At this point the column menu holds only the column items, so all of them join the list.
    checkItems_ << columnMenu_->actions();
}

void TMainForm::buildNavigation()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    navBar_ = new QToolBox(splitter);
    navBar_->setObjectName(QStringLiteral("navBar"));
    navBar_->setMinimumWidth(200);
    pages_ = new QStackedWidget(splitter);
    pages_->setObjectName(QStringLiteral("pages"));
    // Group order must equal the NavGroup values, because groupTree, groupPage and
    // rebuildEquipmentTree index groups_ with static_cast<int>(group).
    const struct {
        NavGroup id;
        const char *name;
        QString caption;
    } defs[] = {
        {NavGroup::Ledger, "Ledger", QStringLiteral("能耗台帐")},
        {NavGroup::Plan, "Plan", QStringLiteral("能耗计划")},
        {NavGroup::Reports, "Reports", QStringLiteral("报表图表")},
        {NavGroup::Equipment, "Equipment", QStringLiteral("耗能设备")},
        {NavGroup::Metering, "Metering", QStringLiteral("计量设备")},
    };
    for (const auto &d : defs) {
        Group g;
        g.id = d.id;
        g.caption = d.caption;
        auto *panel = new QWidget(navBar_);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        g.tree = new QTreeWidget(panel);
        installTreeImages(g.tree);
        g.tree->setObjectName(QStringLiteral("tree%1").arg(QLatin1String(d.name)));
        g.tree->setHeaderHidden(true);
        g.tree->setColumnCount(1);
        layout->addWidget(g.tree);
        if (d.id == NavGroup::Equipment) {
            auto *link = new QPushButton(QStringLiteral("参数设置"), panel);
            link->setObjectName(QStringLiteral("lnkSettings"));
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            link->setStyleSheet(QStringLiteral("QPushButton { color: #1c5fb0; text-decoration: underline; }"));
            connect(link, &QPushButton::clicked, this, &TMainForm::openSettings);
            layout->addWidget(link);
        }
        navBar_->addItem(panel, g.caption);
        // The host stays for the window's lifetime. The page inside it is made lazily by
        // ensurePage and may be deleted and remade.
        g.host = new QWidget(pages_);
        g.host->setObjectName(QStringLiteral("page%1").arg(QLatin1String(d.name)));
        auto *hostLayout = new QVBoxLayout(g.host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(g.host);
        QTreeWidget *tree = g.tree;
        // Every tree reports here. onTreeClicked drops clicks that do not come from the active
        // group's tree.
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onTreeClicked(item); });
        groups_.append(g);
    }
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 800});
    setCentralWidget(splitter);
    // Connected only after every group is added, so building the tool box activates no group.
    connect(navBar_, &QToolBox::currentChanged, this, &TMainForm::onNavChanged);
}

QTreeWidget *TMainForm::groupTree(NavGroup group) const
{
    return groups_.at(static_cast<int>(group)).tree;
}

QWidget *TMainForm::groupPage(NavGroup group) const
{
    // nullptr until the group's page has been made, and again after it is released.
    return groups_.at(static_cast<int>(group)).page;
}

QAction *TMainForm::checkItem(const QString &name) const
{
    for (QAction *a : checkItems_) {
        // Case-insensitive; the first match wins. Stored names that differ only in case still find
        // their item.
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

TMainForm::Scheme TMainForm::scheme() const
{
    // Only the CoolBlack mark is read: if neither mark is set, the scheme counts as LightBlue.
    return schemeItems_[CoolBlack]->isChecked() ? CoolBlack : LightBlue;
}

NavPage *TMainForm::navPage(const Group &g) const
{
    // A placeholder is a plain QWidget, so this gives nullptr for it. Callers then skip tree
    // building and click forwarding.
    return qobject_cast<NavPage *>(g.page);
}

bool TMainForm::isFresh(const Group &g) const
{
    const NavPage *page = navPage(g);
    // A group with no page, or with a placeholder, is never fresh.
    return page && page->policy().freshPerActivation;
}

bool TMainForm::remakeFreshPage()
{
    // False when no group is active or the active page is kept. True means activateGroup has made
    // the page again and handled its tree.
    if (activeGroup_ < 0 || !isFresh(groups_[activeGroup_]))
        return false;
    activateGroup(activeGroup_);
    return true;
}

QWidget *TMainForm::makePlaceholder(const Group &g)
{
    auto *w = new QWidget(g.host);
    w->setObjectName(QStringLiteral("placeholder"));
    auto *layout = new QVBoxLayout(w);
    auto *text = new QLabel(QStringLiteral("“%1”功能尚未提供。").arg(g.caption), w);
    text->setObjectName(QStringLiteral("lblNotAvailable"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 14pt; color: #5a6b80;"));
    layout->addStretch();
    layout->addWidget(text);
    // The buttons reuse the window's own menus, so ticks set here are the same check items that
    // are saved.
    if (g.id == NavGroup::Equipment) {
        // The column and statistics choices are kept already, so that they
        // can be set before the equipment list is there.
        auto *row = new QHBoxLayout();
        row->addStretch();
        for (QMenu *menu : {statisticsMenu_, columnMenu_}) {
            auto *b = new QPushButton(menu->title(), w);
            // QPushButton::setMenu does not take ownership. The menus stay with the window when
            // the placeholder is deleted.
            b->setMenu(menu);
            row->addWidget(b);
        }
        row->addStretch();
        layout->addLayout(row);
    }
    layout->addStretch();
    return w;
}

void TMainForm::ensurePage(Group &g)
{
    if (g.page)
        return;
    // The factory is asked each time a page is needed, so a registration made later is still
    // picked up.
    if (NavPageFactory factory = navPageFactory(g.id)) {
        g.page = factory(ctx_, g.host);
    } else {
        g.page = makePlaceholder(g);
    }
    // The host layout was created in buildNavigation.
    g.host->layout()->addWidget(g.page);
    g.page->show();
}

void TMainForm::releasePage(Group &g)
{
    if (!g.page)
        return;
    // Deleting the widget also removes it from the host layout. The reset pointer lets ensurePage
    // make a new one.
    delete g.page;
    g.page = nullptr;
}

void TMainForm::rebuildEquipmentTree()
{
    Group &g = groups_[static_cast<int>(NavGroup::Equipment)];
    try {
        // Without a factory, the equipment tree is left as it is and no placeholder is made.
        if (navPageFactory(g.id)) {
            ensurePage(g);
            // The page is made even when another group is active, so that its tree can be filled.
            navPage(g)->buildTree(g.tree);
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void TMainForm::onNavChanged(int index)
{
    // switching_ is set while activateGroup moves the tool box itself, so the currentChanged that
    // follows does not activate the group a second time.
    if (!switching_)
        activateGroup(index);
}

void TMainForm::activateGroup(int index)
{
    if (index < 0 || index >= groups_.size())
        return;
    if (navBar_->currentIndex() != index) {
        switching_ = true;
        navBar_->setCurrentIndex(index);
        switching_ = false;
    }
    // A page made afresh per activation goes when another group comes.
    if (activeGroup_ >= 0 && activeGroup_ != index && isFresh(groups_[activeGroup_]))
        releasePage(groups_[activeGroup_]);
    activeGroup_ = index;
    Group &g = groups_[index];
    // The fresh page of the group being activated is dropped too. So activating the same group
    // again, as remakeFreshPage does, rebuilds it from current data.
    if (isFresh(g))
        releasePage(g);
    pages_->setCurrentWidget(g.host);
    // Read before ensurePage: a new page always builds its tree, while a kept page rebuilds it
    // only when its policy says so.
    const bool created = g.page == nullptr;
    try {
        ensurePage(g);
        NavPage *page = navPage(g);
        // A placeholder gets the default policy.
        const NavPagePolicy policy = page ? page->policy() : NavPagePolicy{};
        if (page && (created || policy.rebuildTreeOnActivation))
            page->buildTree(g.tree);
        // The node selected in an earlier activation is preferred. The first top-level node is
        // taken only when nothing is current and the policy asks for it.
        QTreeWidgetItem *first = g.tree->currentItem();
        if (!first && policy.showFirstNode && g.tree->topLevelItemCount() > 0)
            first = g.tree->topLevelItem(0);
        if (first) {
            g.tree->setCurrentItem(first);
            // setCurrentItem raises no itemClicked, so the page is told about the node directly.
            onTreeClicked(first);
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void TMainForm::onTreeClicked(QTreeWidgetItem *item)
{
    if (!item || activeGroup_ < 0)
        return;
    Group &g = groups_[activeGroup_];
    // A tree from any other group is ignored.
    if (item->treeWidget() != g.tree)
        return;
    if (NavPage *page = navPage(g))
        page->treeNodeClicked(item);
}

void TMainForm::runMenuCommand(const QString &actionName, const QString &caption)
{
    // Actions with no registered command tell the user the feature is not available, naming it by
    // its caption.
    if (MenuCommand command = menuCommand(actionName)) {
        command(ctx_);
        return;
    }
    Prompter::current().inform(QStringLiteral("“%1”功能尚未提供。").arg(caption));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt calls showEvent on every show, and the flag starts the sequence only once. The zero-delay
    // timer runs it after this event has been handled, with the window already on screen.
    if (!showSequenceStarted_) {
        showSequenceStarted_ = true;
        QTimer::singleShot(0, this, [this] { runShowSequence(); });
    }
}

bool TMainForm::runShowSequence()
{
    // Set here as well, so that a direct call also keeps a later show from starting the sequence
    // again.
    showSequenceStarted_ = true;
    // The default scheme dresses the login and the wizard; the stored one
    // follows with the display settings.
    ApplyColourScheme();
    QList<Operator> accounts;
    try {
        accounts = loadOperators(dm_.db());
    } catch (const DbError &e) {
        // Without the accounts nobody can tell whether a login is needed:
        // the program ends rather than open without one.
        Prompter::current().inform(e.message());
        // Nothing has been loaded yet, so closing must not write the display settings.
        saveOnClose_ = false;
        close();
        return false;
    }
    rebuildEquipmentTree();
    // With no accounts stored, no login is asked for.
    if (!accounts.isEmpty()) {
        TLoginForm login(accounts, this);
        if (login.exec() != QDialog::Accepted) {
            saveOnClose_ = false;
            close();
            return false;
        }
    }
    {
        WaitBoxScope box(waitBox_, QStringLiteral("正在初始化数据..."));
        // The wizard's result is not checked; the sequence goes on either way.
        if (dm_.newDatabase()) {
            // The wait box stays above every window: it steps aside while the
            // wizard asks its questions.
            waitBox_->hide();
            TInitForm wizard(dm_, this);
            wizard.exec();
            waitBox_->show();
        }
        runShellStep(ShellStep::LoadPickLists, ctx_, waitBox_);
        // Set before maximising, so that changeEvent restores the maximised state from now on.
        keepMaximised_ = true;
        if (!isMaximized())
            showMaximized();
        activateGroup(0);
    }
    runShellStep(ShellStep::ApplyCustomFieldLabels, ctx_, waitBox_);
    versionPanel_->setText(kVersionPanel);
    // Restores the stored scheme and ticks, and sets settingsLoaded_. Only after that can closing
    // or compacting save them.
    LoadDisplaySettings();
    runShellStep(ShellStep::BuildTemplateMenus, ctx_, waitBox_);
    if (netValueReminder_)
        netValueReminder_(dm_, waitBox_);
    return true;
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window stays maximised: when the window system takes the state
    // away, it is put back as soon as the event has been handled.
    if (event->type() == QEvent::WindowStateChange && keepMaximised_ && isVisible()
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, because closeEvent may have cleared
            // keepMaximised_ in between.
            if (keepMaximised_ && isVisible() && !isMaximized())
                showMaximized();
        });
}

void TMainForm::chooseScheme(int scheme)
{
    // Both marks are set explicitly because the scheme items form no exclusive group.
    schemeItems_[LightBlue]->setChecked(scheme == LightBlue);
    schemeItems_[CoolBlack]->setChecked(scheme == CoolBlack);
    ApplyColourScheme();
}

void TMainForm::LoadDisplaySettings()
{
    WaitBoxScope box(waitBox_, QStringLiteral("正在读取用户设置..."), 100);
    QList<QPair<QString, bool>> rows;
    try {
        // On failure rows stays empty: the items keep their defaults and the scheme falls back to
        // LightBlue.
        rows = readCheckStates(dm_.db());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    int stored = -1;
    for (const auto &row : std::as_const(rows)) {
        QAction *item = checkItem(row.first);
        // Rows whose names match no item are skipped.
        if (!item)
            continue;
        if (item == schemeItems_[LightBlue] || item == schemeItems_[CoolBlack]) {
            // The scheme stored as ticked wins, whatever the order of rows.
            if (row.second && stored < 0)
                stored = item == schemeItems_[CoolBlack] ? CoolBlack : LightBlue;
            continue;
        }
        // Set the opposite state and click it: the click handler toggles the
        // mark to the stored state and applies its effect.
        item->setChecked(!row.second);
        // Example: a column stored as false is set to true here, then the trigger flips it to
        // false and emits triggered.
        item->trigger();
        waitBox_->advance(1);
    }
    // chooseScheme applies the style sheet again, now for the stored scheme.
    chooseScheme(stored < 0 ? LightBlue : stored);
    // Until this flag is set, closing never saves, so a failed start cannot overwrite the stored
    // ticks with defaults.
    settingsLoaded_ = true;
}

void TMainForm::SaveDisplaySettings()
{
    WaitBoxScope box(waitBox_, QStringLiteral("正在保存用户设置..."), 100);
    try {
        // A database error is reported, and the caller carries on: closing still proceeds.
        writeCheckStates(dm_.db(), checkItems_, waitBox_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Saving also needs an open database. After compacting or restoring, the database stays
    // closed, and restartProgram(false) has already cleared saveOnClose_.
    if (saveOnClose_ && settingsLoaded_ && dm_.db().isOpen())
        SaveDisplaySettings();
    // Cleared so that a second close event does not save again.
    saveOnClose_ = false;
    // Stops changeEvent from putting the maximised state back while the window closes.
    keepMaximised_ = false;
    event->accept();
    emit closed();
}

} // namespace qorvel
