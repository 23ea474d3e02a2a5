#include "admin/Operators.h"
#include "admin/ui/TGLYForm.h"
#include "admin/ui/TLoginForm.h"
#include "admin/ui/TManSetSForm.h"
#include "support/ModalHelpers.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using qorvel::admin::LoginCheck;
using qorvel::admin::Operator;
using qorvel::admin::addOperator;
using qorvel::admin::checkLogin;
using qorvel::admin::kMsgPasswordNotGbk;
using qorvel::admin::loadOperators;

using namespace qorvel;
using qorvel::test::child;

namespace {
QStringList listed(TGLYForm &dlg)
{
    QStringList out;
    auto *list = child<QListWidget>(&dlg, "lstUsers");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

TEST(LoginForm, FillsNamesAndChecksTheFirstAccountOfAName)
{
    test::TestDb t(false);
    addOperator(t.db(), QStringLiteral("王五"), QStringLiteral("first"));
    addOperator(t.db(), QStringLiteral("王五"), QStringLiteral("second"));
    TLoginForm dlg(loadOperators(t.db()));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto *name = child<QComboBox>(&dlg, "cbName");
    auto *pwd = child<QLineEdit>(&dlg, "edPassword");
    EXPECT_EQ(name->count(), 2);
    EXPECT_EQ(name->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(dlg.focusWidget(), pwd);

    // The second account's password does not open the first account.
    pwd->setText(QStringLiteral("second"));
    dlg.login();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("口令错误，请重新输入"));
    EXPECT_TRUE(pwd->text().isEmpty());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    name->setEditText(QStringLiteral("' or 1=1 --"));
    pwd->setText(QStringLiteral("first"));
    dlg.login();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("用户名不存在，请重新输入"));
    EXPECT_TRUE(pwd->text().isEmpty());
    EXPECT_TRUE(name->currentText().isEmpty());

    name->setEditText(QStringLiteral("王五"));
    pwd->setText(QStringLiteral("first\U0001F600"));
    dlg.login();
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("口令错误，请重新输入"));

    pwd->setText(QStringLiteral("first"));
    dlg.login();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(LoginForm, EnterLogsInOnlyWithBothFieldsFilled)
{
    test::TestDb t(false);
    addOperator(t.db(), QStringLiteral("a"), QStringLiteral("pw"));
    const struct {
        QString name, password;
        const char *focusIn;
        bool loggedIn;
        const char *focusAfter; // null: the dialog closed
    } cases[] = {
        {QString(), QStringLiteral("pw"), "edPassword", false, "btnLogin"},
        {QStringLiteral("a"), QString(), "cbName", false, "edPassword"},
        {QStringLiteral("a"), QStringLiteral("pw"), "edPassword", true, nullptr},
        {QStringLiteral("a"), QStringLiteral("pw"), "cbName", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focusIn);
        t.prompter.informed.clear();
        TLoginForm dlg(loadOperators(t.db()));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto *name = child<QComboBox>(&dlg, "cbName");
        name->setEditText(c.name);
        child<QLineEdit>(&dlg, "edPassword")->setText(c.password);
        QWidget *target = child<QWidget>(&dlg, c.focusIn);
        if (auto *combo = qobject_cast<QComboBox *>(target))
            target = combo->lineEdit();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.loggedIn);
        EXPECT_TRUE(t.prompter.informed.isEmpty());
        if (c.focusAfter)
            EXPECT_EQ(dlg.focusWidget(), child<QWidget>(&dlg, c.focusAfter));
    }
}

TEST(LoginForm, ExitCancels)
{
    test::TestDb t(false);
    addOperator(t.db(), QStringLiteral("a"), QStringLiteral("pw"));
    TLoginForm dlg(loadOperators(t.db()));
    dlg.show();
    QTest::mouseClick(child<QPushButton>(&dlg, "btnExit"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(AccountsForm, AddRefusalsAndDelete)
{
    test::TestDb t(false);
    addOperator(t.db(), QStringLiteral("一"), QStringLiteral("1"));
    addOperator(t.db(), QStringLiteral("二"), QStringLiteral("2"));
    addOperator(t.db(), QStringLiteral("三"), QStringLiteral("3"));
    TGLYForm dlg(t.dm());
    EXPECT_EQ(listed(dlg), (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));

    // Delete without a selection, then the second of three after OK.
    QTest::mouseClick(child<QPushButton>(&dlg, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(t.prompter.informed.last(), QStringLiteral("请选择要删除的帐号。"));
    auto *list = child<QListWidget>(&dlg, "lstUsers");
    list->setCurrentRow(1);
    t.prompter.answers = {false};
    QTest::mouseClick(child<QPushButton>(&dlg, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(listed(dlg).size(), 3);
    list->setCurrentRow(1);
    t.prompter.answers = {true};
    QTest::mouseClick(child<QPushButton>(&dlg, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(t.prompter.asked.last(), QStringLiteral("确认删除该管理员帐号？"));
    EXPECT_EQ(listed(dlg), (QStringList{QStringLiteral("一"), QStringLiteral("三")}));

    // "添加" opens the new-account dialog; each refusal keeps it open.
    {
        test::ModalWatcher watcher([&t](QDialog *add) {
            auto *name = add->findChild<QLineEdit *>(QStringLiteral("edName"));
            auto *pwd = add->findChild<QLineEdit *>(QStringLiteral("edPassword"));
            auto *again = add->findChild<QLineEdit *>(QStringLiteral("edConfirm"));
            auto *ok = add->findChild<QPushButton *>(QStringLiteral("btnOk"));
            const struct {
                QString name, password, confirmation, message;
                bool cleared;
            } refusals[] = {
                {QString(), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("用户名不能为空."), false},
                {QStringLiteral("四"), QString(), QString(), QStringLiteral("口令不能为空."), false},
                {QStringLiteral("四"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("两次输入的口令不一致，请重新输入"), true},
                {QStringLiteral("四"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600"), kMsgPasswordNotGbk, true},
            };
            for (const auto &r : refusals) {
                name->setText(r.name);
                pwd->setText(r.password);
                again->setText(r.confirmation);
                QTest::mouseClick(ok, Qt::LeftButton);
                EXPECT_TRUE(add->isVisible()) << r.message.toStdString();
                EXPECT_EQ(t.prompter.informed.last(), r.message);
                if (r.cleared)
                    EXPECT_TRUE(pwd->text().isEmpty() && again->text().isEmpty());
            }
            name->setText(QStringLiteral("O'Neil \"四\""));
            pwd->setText(QStringLiteral("口令'"));
            again->setText(QStringLiteral("口令'"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&dlg, "btnAdd"), Qt::LeftButton);
        EXPECT_EQ(watcher.seen, QStringList{QStringLiteral("TManSetSForm")});
        EXPECT_EQ(listed(dlg).last(), QStringLiteral("O'Neil \"四\""));
        const QList<Operator> accounts = loadOperators(t.db());
        EXPECT_EQ(checkLogin(accounts, QStringLiteral("O'Neil \"四\""), QStringLiteral("口令'")), LoginCheck::Ok);
    }

    // "取消" writes nothing.
    test::ModalWatcher cancel([](QDialog *add) {
        add->findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral("五"));
        QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&dlg, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(loadOperators(t.db()).size(), 3);
}
