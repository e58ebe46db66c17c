#pragma once

#include <QWidget>

// The one page shown while a trader is signed in.
class MainIndexPage : public QWidget
{
    Q_OBJECT
public:
    explicit MainIndexPage(QWidget *parent = nullptr);
    ~MainIndexPage() override;
};
