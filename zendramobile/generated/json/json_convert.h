#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <any>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

// Lenient conversion of back-office JSON values (as QVariant: integers as
// qint64, reals as double, objects as QVariantMap, arrays as QVariantList)
// into typed members and entity records. Every generated entity reader reads
// each member through convert(), so a missing or oddly typed member becomes
// none instead of an error. Entity types register their reader under their
// type name; the registry accepts only the back-office entity types below,
// kept in their fixed order.
class JsonConvert
{
public:
    using Converter = std::function<std::any(const QVariantMap &)>;
    struct Entry
    {
        QString typeName;
        std::type_index type;
        Converter fromJson;
    };

    static JsonConvert &instance();
    // Tests only: forgets every registered reader.
    static void resetForTest();
    // The entity type names the registry holds, in registry order.
    static const QStringList &registryOrder();

    // Registers E's reader under its type name; a name outside registryOrder()
    // is refused (logged, false). Registering a name again replaces its reader.
    template<class E, class F>
    bool registerConverter(const QString &typeName, F fromJson)
    {
        return insertEntry(
            Entry{typeName, std::type_index(typeid(E)), [fromJson](const QVariantMap &map) -> std::any {
                      return E(fromJson(map));
                  }});
    }

    // The value as a T, or none. Null gives none; a value already holding a T
    // is answered as it is. Otherwise, by T:
    //   QString   - the value's text (numbers as their shortest text);
    //   qint64/int - the text as an integer, else as a real truncated toward zero, else none;
    //   double    - the text as a real;
    //   QDateTime - the text as an ISO-8601 date and time;
    //   bool      - "0"/"1" give false/true, otherwise true exactly for "true";
    //   QVariantMap - the value when it is an object;
    //   a registered entity - its reader applied to the object.
    // A failed rule writes a debug line to the console (never to the log file).
    template<class T>
    std::optional<T> convert(const QVariant &value) const
    {
        if (!value.isValid() || value.isNull()) {
            return std::nullopt;
        }
        if (value.metaType() == QMetaType::fromType<T>()) {
            return value.value<T>();
        }
        QString error;
        std::optional<T> result = asT<T>(value, error);
        if (!error.isEmpty()) {
            debugLine(QStringLiteral("asT<") + typeName<T>() + QStringLiteral("> ") + error);
            return std::nullopt;
        }
        return result;
    }

    // A single entity or value (as convert()), or, for a JSON list, a QList of a
    // registered entity type built element by element. A list element that is
    // not an object, or a list type of an unregistered element, gives none.
    template<class M>
    std::optional<M> fromJsonAsT(const QVariant &value) const
    {
        if (value.metaType() == QMetaType::fromType<M>()) {
            return value.value<M>();
        }
        const int typeId = value.metaType().id();
        if (typeId == QMetaType::QVariantList) {
            QList<QVariantMap> maps;
            for (const QVariant &element : value.toList()) {
                if (!isObject(element)) {
                    debugLine(typeName<M>() + QStringLiteral(": a list element is not a JSON object"));
                    return std::nullopt;
                }
                maps << element.toMap();
            }
            return getListChildType<M>(maps);
        }
        return convert<M>(value);
    }

    // The registered readers in registry order.
    const std::vector<Entry> &convertFuncMap() const { return m_entries; }

private:
    template<class T>
    struct IsQList : std::false_type
    {
    };
    template<class E>
    struct IsQList<QList<E>> : std::true_type
    {
    };

    bool insertEntry(Entry entry);
    const Entry *findEntry(std::type_index type) const;
    static bool isObject(const QVariant &value);
    static void debugLine(const QString &text);
    static QString valueText(const QVariant &value);
    static std::optional<qint64> asInteger(const QVariant &value, QString &error);
    static std::optional<double> asDouble(const QVariant &value, QString &error);
    static std::optional<QDateTime> asDateTime(const QVariant &value, QString &error);
    static bool asBool(const QVariant &value);

    template<class T>
    QString typeName() const
    {
        if constexpr (std::is_same_v<T, QString>) {
            return QStringLiteral("String");
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
            return QStringLiteral("int");
        } else if constexpr (std::is_same_v<T, double>) {
            return QStringLiteral("double");
        } else if constexpr (std::is_same_v<T, bool>) {
            return QStringLiteral("bool");
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return QStringLiteral("DateTime");
        } else if constexpr (std::is_same_v<T, QVariantMap>) {
            return QStringLiteral("Map");
        } else {
            if (const Entry *entry = findEntry(std::type_index(typeid(T)))) {
                return entry->typeName;
            }
            return QString::fromLatin1(QMetaType::fromType<T>().name());
        }
    }

    template<class T>
    std::optional<T> asT(const QVariant &value, QString &error) const
    {
        if constexpr (std::is_same_v<T, QString>) {
            return valueText(value);
        } else if constexpr (std::is_same_v<T, qint64>) {
            return asInteger(value, error);
        } else if constexpr (std::is_same_v<T, int>) {
            const std::optional<qint64> wide = asInteger(value, error);
            if (wide &&
                (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())) {
                error = valueText(value) + QStringLiteral(" is out of range");
                return std::nullopt;
            }
            return wide ? std::optional<int>(int(*wide)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, double>) {
            return asDouble(value, error);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return asDateTime(value, error);
        } else if constexpr (std::is_same_v<T, bool>) {
            return asBool(value);
        } else if constexpr (std::is_same_v<T, QVariantMap>) {
            if (!isObject(value)) {
                error = QStringLiteral("not a JSON object");
                return std::nullopt;
            }
            return value.toMap();
        } else {
            const Entry *entry = findEntry(std::type_index(typeid(T)));
            if (!entry) {
                error = typeName<T>() + QStringLiteral(" unimplemented");
                return std::nullopt;
            }
            if (!isObject(value)) {
                error = QStringLiteral("not a JSON object");
                return std::nullopt;
            }
            try {
                return std::any_cast<T>(entry->fromJson(value.toMap()));
            } catch (const std::exception &e) {
                // A reader that fails leaves this member's record out, nothing more.
                error = QString::fromUtf8(e.what());
                return std::nullopt;
            }
        }
    }

    template<class M>
    std::optional<M> getListChildType(const QList<QVariantMap> &maps) const
    {
        if constexpr (IsQList<M>::value) {
            using Element = typename M::value_type;
            if (const Entry *entry = findEntry(std::type_index(typeid(Element)))) {
                M out;
                out.reserve(maps.size());
                for (const QVariantMap &map : maps) {
                    try {
                        out.append(std::any_cast<Element>(entry->fromJson(map)));
                    } catch (const std::exception &e) {
                        debugLine(typeName<M>() + QLatin1Char(' ') + QString::fromUtf8(e.what()));
                        return std::nullopt;
                    }
                }
                return out;
            }
        }
        debugLine(typeName<M>() + QStringLiteral(" not found"));
        return std::nullopt;
    }

    std::vector<Entry> m_entries;
};
