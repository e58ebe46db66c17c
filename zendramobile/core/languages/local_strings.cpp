/*
 * Gives each of the nine text tables a getter of its own. A getter builds the matching
 * MultiLanguage member and passes on the reference from message(). That member is a temporary, yet
 * the reference outlives it, because the tables live in a static array inside message() and not in
 * the member.
 */
#include "core/languages/local_strings.h"

#include "core/languages/multi_language.h"

const LanguageTable &LocalEnsString::enMap()
{
    return MultiLanguage(MultiLanguage::enUS).message();
}

const LanguageTable &LocalZHCNString::zhCNMap()
{
    return MultiLanguage(MultiLanguage::zhCN).message();
}

const LanguageTable &LocalZHHKString::zhHKMap()
{
    return MultiLanguage(MultiLanguage::zhHK).message();
}

const LanguageTable &LocalJaString::jaMap()
{
    return MultiLanguage(MultiLanguage::jaJP).message();
}

const LanguageTable &LocalEsString::esMap()
{
    return MultiLanguage(MultiLanguage::esES).message();
}

const LanguageTable &LocalPtString::ptMap()
{
    return MultiLanguage(MultiLanguage::ptPT).message();
}

const LanguageTable &LocalThString::thMap()
{
    return MultiLanguage(MultiLanguage::thTH).message();
}

const LanguageTable &LocalIDString::idMap()
{
    return MultiLanguage(MultiLanguage::idID).message();
}

const LanguageTable &LocalArString::arMap()
{
    return MultiLanguage(MultiLanguage::arAE).message();
}
