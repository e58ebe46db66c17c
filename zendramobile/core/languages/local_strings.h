#pragma once

#include "core/languages/language_table.h"

// Named getters of the nine tables. Each returns the same table object on every
// call; the tables are read from their data files on first use.
struct LocalEnsString
{
    static const LanguageTable &enMap();
};
struct LocalZHCNString
{
    static const LanguageTable &zhCNMap();
};
struct LocalZHHKString
{
    static const LanguageTable &zhHKMap();
};
struct LocalJaString
{
    static const LanguageTable &jaMap();
};
struct LocalEsString
{
    static const LanguageTable &esMap();
};
struct LocalPtString
{
    static const LanguageTable &ptMap();
};
struct LocalThString
{
    static const LanguageTable &thMap();
};
struct LocalIDString
{
    static const LanguageTable &idMap();
};
struct LocalArString
{
    static const LanguageTable &arMap();
};
