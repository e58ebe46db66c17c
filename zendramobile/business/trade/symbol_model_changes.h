#pragma once

#include <QObject>

class SymbolModel;

// The changes of every SymbolModel on one channel, besides each model's own
// signals: a list of a thousand symbol rows listens here once instead of
// holding a connection to every symbol. Emitted right after the model's own
// signal of the same name.
class SymbolModelChanges : public QObject
{
    Q_OBJECT
public:
    static SymbolModelChanges &instance();

Q_SIGNALS:
    void textsChanged(const SymbolModel *symbol);
    void isRemovingChanged(const SymbolModel *symbol, bool removing);

private:
    SymbolModelChanges() = default;
};
