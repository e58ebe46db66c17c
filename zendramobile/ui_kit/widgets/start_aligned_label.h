#pragma once

#include <QLabel>

// A one-line text that stands at the start edge of its box: the left, or the
// right in right-to-left layout. A plain QLabel places its text by the
// text's own direction, so a symbol name or a headline in Latin letters
// would stand at the left of its column in an Arabic layout.
class StartAlignedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StartAlignedLabel(const QString &text = {}, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void alignToStart();
};
