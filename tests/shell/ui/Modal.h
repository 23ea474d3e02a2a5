#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace qorvel::test {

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
