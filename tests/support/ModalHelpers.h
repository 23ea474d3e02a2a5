#pragma once

// Helpers of the dialog tests (header only: the support library itself does
// not link Qt Widgets).

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qorvel::test {

// The child widget of a type and object name; fails the test when missing.
template <class W>
W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clicks the push button of that object name; fails the test when missing.
inline void clickButton(QWidget *parent, const char *name)
{
    if (auto *b = child<QPushButton>(parent, name))
        QTest::mouseClick(b, Qt::LeftButton);
}
inline void clickButton(QWidget &parent, const char *name) { clickButton(&parent, name); }

// Runs f on the next modal dialog once it is shown (call before the action
// that opens it). f must close the dialog.
inline void whenModal(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        f(w);
    });
}

// Answers the modal dialogs that the code under test opens: each new modal
// dialog is passed once to the handler, which works it and closes it;
// without a handler the dialog is rejected. Records the class names seen.
class ModalWatcher {
public:
    using Handler = std::function<void(QDialog *)>;
    explicit ModalWatcher(Handler handler = {}) : handler_(std::move(handler))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    QStringList seen;

private:
    void poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == last_)
            return;
        last_ = dlg;
        seen << QString::fromLatin1(dlg->metaObject()->className()).section(QStringLiteral("::"), -1);
        if (handler_)
            handler_(dlg);
        else
            dlg->reject();
    }
    Handler handler_;
    QTimer timer_;
    QPointer<QDialog> last_;
};

} // namespace qorvel::test
