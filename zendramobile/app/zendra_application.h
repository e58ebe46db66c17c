#pragma once

#include <QApplication>

// The application object. Its notify() is the platform error hook: an
// exception thrown out of an event handler is written to the log and the
// event counts as handled, so the program keeps running.
class ZendraApplication : public QApplication
{
    Q_OBJECT
public:
    ZendraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
