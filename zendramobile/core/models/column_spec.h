#pragma once

#include <QLatin1String>

#include <array>
#include <span>

// What a cell holds; it decides the cell's alignment and how the sort proxy
// compares two cells of the column.
enum class CellKind {
    Text,   // names, symbols, ids: compared as text, numbers inside by value
    Number, // prices, quantities, amounts: compared by value, trailing edge
    Time,   // a moment (milliseconds since the epoch): compared by value
    Action, // a button or icon cell: not sortable
};

// One column of a table, declared once per table:
//
//     enum class Col { Symbol, Side, Quantity };
//     constexpr std::array kPositionColumns{
//         ColumnSpec{"symbol", Col::Symbol, CellKind::Text},
//         ColumnSpec{"side", Col::Side, CellKind::Text},
//         ColumnSpec{"quantity", Col::Quantity, CellKind::Number},
//     };
//
// The key is the language-table key of the header text and the column's name
// in stored layouts; the id is the model's own column enum, so a model reads
// cells by meaning and the order of the table alone decides the layout.
struct ColumnSpec
{
    template<typename Id>
    constexpr ColumnSpec(const char *headerKey, Id columnId, CellKind cellKind)
        : key(headerKey)
        , id(static_cast<int>(columnId))
        , kind(cellKind)
    {}

    const char *key;
    int id;
    CellKind kind;

    QLatin1String keyView() const { return QLatin1String(key); }
    bool sortable() const { return kind != CellKind::Action; }
};

using ColumnTable = std::span<const ColumnSpec>;
