#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// Writes a list as indented text for the request and response log.
class ListString
{
public:
    // Writes a nested map at the given indentation; the HTTP log passes its map
    // writer (which masks secrets) so lists and maps nest both ways.
    using MapWriter = std::function<QString(const QVariantMap &, int indentation)>;

    // indentation blanks + "[", then each element on its own line after those
    // blanks (maps and lists nested two deeper, anything else in double quotes),
    // elements separated by ",", then a line with the blanks and "]".
    // Without a map writer a nested map is written as its compact JSON text in quotes.
    static QString listToString(const QVariantList &list, int indentation = 2,
                                const MapWriter &mapWriter = {});
};
