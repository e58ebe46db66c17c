#include "business/trade/symbol_model_changes.h"

SymbolModelChanges &SymbolModelChanges::instance()
{
    // Never destroyed: symbol models may still change while the program exits.
    static SymbolModelChanges *const changes = new SymbolModelChanges;
    return *changes;
}
