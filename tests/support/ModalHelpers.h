#pragma once

// Helpers of the dialog tests (header only: the support library itself does
// not link Qt Widgets).

#include <QApplication>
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

} // namespace qorvel::test
