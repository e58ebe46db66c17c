#pragma once

#include <QByteArray>
#include <QString>

// Gives a single OpenType/TrueType font (not a collection) a family name of
// our own, in memory, so that the design's family names ("Roboto_Bold") are
// real families of the font database: a plain QFont of that name then draws
// exactly that face, at any requested weight up to bold. Only the naming
// records change (family, full and PostScript name, unique id); outlines,
// metrics, weight class, style name and the other names (copyright, licence)
// are kept as shipped.
class FontFamilyRenamer
{
public:
    // The font data with the new family name, or an empty array when the data
    // is not a single sfnt font with a naming table.
    static QByteArray rename(const QByteArray &font, const QString &family);
    // The family names (name id 1) of a single sfnt font, for checks.
    static QStringList familyNames(const QByteArray &font);
};
