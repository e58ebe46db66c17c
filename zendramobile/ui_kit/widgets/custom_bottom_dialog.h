#pragma once

#include "res/text_style.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class BottomListSheet;
class QWidget;

// The bottom list dialog shared by the application.
class CustomBottomDialog
{
public:
    // A modal sheet slid up from the bottom with the texts and a cancel row.
    // Completes with the chosen text, or with none when the sheet closes any
    // other way. textStyles, when given, holds one optional style per text.
    static QCoro::Task<std::optional<QString>>
    showCustomBottomListDialog(QWidget *context, QStringList texts,
                               QList<std::optional<TextStyle>> textStyles = {});

    // The hook for tests and tools: the sheet shown last, while it is open.
    static BottomListSheet *lastShownSheet();
};
