#pragma once

#include <QObject>

class SymbolModel;

// The changes of the SymbolModels made with it on one channel, besides each
// model's own signals: a list of a thousand symbol rows listens here once
// instead of holding a connection to every symbol. Emitted right after the
// model's own signal of the same name.
//
// The session context holds it; the trade lists hand it to the models they
// make and the market watch rows listen to it. It outlives every model made
// with it.
class SymbolModelChanges : public QObject
{
    Q_OBJECT
public:
    SymbolModelChanges() = default;

Q_SIGNALS:
    void textsChanged(const SymbolModel *symbol);
    void isRemovingChanged(const SymbolModel *symbol, bool removing);
};
