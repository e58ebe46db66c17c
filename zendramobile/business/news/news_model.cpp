/*
 * Turns the raw text of pushed news and calendar events into what the pages show.
 * NewsModel::setContent() hands a body to NewsBody::scan(), which cuts it into paragraphs with the
 * small tag reader of HtmlFragment, picks one picture address and joins the paragraphs without a
 * usable picture back into HTML. NewsTime::parse() reads the server's time forms into an instant,
 * and texts() writes an instant as date and time in the server's zone. Unreadable times and
 * unusable pictures yield missing or empty values, not errors.
 */
#include "business/news/news_model.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace {

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative address such as "/a.jpg" has neither scheme nor host and fails here.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString unescapeEntities(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Last, so that "&amp;lt;" ends as "&lt;" and is not unescaped twice into "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// Reads the attributes of a start tag from just after its name up to its ">".
// Answers the position after the ">" (or the text's end).
qsizetype readAttributes(const QString &html, qsizetype at, QList<std::pair<QString, QString>> &out)
{
    const qsizetype n = html.size();
    // Every pass moves forward: a name takes at least one character, and a stray "=" gives an
    // empty name whose value is read and dropped. For src="a.png" alt> the result is src with
    // "a.png" and alt with an empty value.
    while (at < n) {
        while (at < n && (html.at(at).isSpace() || html.at(at) == QLatin1Char('/'))) {
            ++at;
        }
        if (at >= n) {
            break;
        }
        if (html.at(at) == QLatin1Char('>')) {
            return at + 1;
        }
        const qsizetype nameStart = at;
        while (at < n && !html.at(at).isSpace() && html.at(at) != QLatin1Char('=') &&
               html.at(at) != QLatin1Char('>') && html.at(at) != QLatin1Char('/')) {
            ++at;
        }
        const QString name = html.mid(nameStart, at - nameStart).toLower();
        while (at < n && html.at(at).isSpace()) {
            ++at;
        }
        QString value;
        if (at < n && html.at(at) == QLatin1Char('=')) {
            ++at;
            while (at < n && html.at(at).isSpace()) {
                ++at;
            }
            if (at < n && (html.at(at) == QLatin1Char('"') || html.at(at) == QLatin1Char('\''))) {
                const QChar quote = html.at(at);
                const qsizetype end = html.indexOf(quote, at + 1);
                // With no closing quote the value runs to the end of the text.
                const qsizetype stop = end < 0 ? n : end;
                value = html.mid(at + 1, stop - at - 1);
                at = end < 0 ? n : end + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < n && !html.at(at).isSpace() && html.at(at) != QLatin1Char('>')) {
                    ++at;
                }
                value = html.mid(valueStart, at - valueStart);
            }
        }
        if (!name.isEmpty()) {
            out.append({name, unescapeEntities(value)});
        }
    }
    return n;
}

// The start of the next start tag of `tag` at or after `from`, or -1.
qsizetype nextStartTag(const QString &html, const QString &tag, qsizetype from)
{
    const QString open = QLatin1Char('<') + tag;
    while (true) {
        const qsizetype at = html.indexOf(open, from, Qt::CaseInsensitive);
        if (at < 0) {
            return -1;
        }
        const qsizetype after = at + open.size();
        // The name must end here, or a search for "p" would also stop at "<pre" or "<picture".
        if (after >= html.size() || html.at(after).isSpace() || html.at(after) == QLatin1Char('>') ||
            html.at(after) == QLatin1Char('/')) {
            return at;
        }
        from = after;
    }
}

} // namespace

std::optional<QString> HtmlFragment::Element::attribute(const QString &name) const
{
    // Names are stored in lower case and compared exactly, so `name` has to be lower case. Of a
    // repeated attribute the first counts.
    for (const auto &[key, value] : attributes) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

QList<HtmlFragment::Element> HtmlFragment::elements(const QString &html, const QString &tag)
{
    QList<Element> found;
    const QString close = QStringLiteral("</") + tag;
    qsizetype at = nextStartTag(html, tag, 0);
    while (at >= 0) {
        Element element;
        const qsizetype contentStart = readAttributes(html, at + 1 + tag.size(), element.attributes);
        const qsizetype nextStart = nextStartTag(html, tag, contentStart);
        qsizetype end = html.indexOf(close, contentStart, Qt::CaseInsensitive);
        qsizetype resume = -1;
        // The element ends at its end tag or at the next start tag, whichever comes first. In
        // "<p>a<p>b</p>" the second start is at 4 and the end tag at 8, so the first element is
        // "a" and reading resumes at 4, which yields "b". An img has no end tag, so it is cut at
        // the next img or at the end of the text.
        if (end < 0 || (nextStart >= 0 && nextStart < end)) {
            end = nextStart < 0 ? html.size() : nextStart;
            resume = end;
        } else {
            const qsizetype gt = html.indexOf(QLatin1Char('>'), end);
            resume = gt < 0 ? html.size() : gt + 1;
        }
        element.innerHtml = html.mid(contentStart, end - contentStart);
        found.append(std::move(element));
        at = nextStartTag(html, tag, resume);
    }
    return found;
}

NewsBody NewsBody::scan(const QString &body)
{
    NewsBody out;
    if (body.isEmpty() || !body.contains(QLatin1String("<p>"))) {
        return out;
    }
    for (const HtmlFragment::Element &paragraph : HtmlFragment::elements(body, QStringLiteral("p"))) {
        QString address;
        const QList<HtmlFragment::Element> images =
            HtmlFragment::elements(paragraph.innerHtml, QStringLiteral("img"));
        if (!images.isEmpty()) {
            const HtmlFragment::Element &image = images.constFirst();
            if (const std::optional<QString> srcset = image.attribute(QStringLiteral("srcset"))) {
                // The first candidate: its address up to the first blank.
                address = srcset->section(QLatin1Char(','), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0);
            } else {
                address = image.attribute(QStringLiteral("src")).value_or(QString()).trimmed();
            }
            // A gif gives way to the address in data-orig-file; without that attribute the address
            // is empty and the paragraph is kept as text.
            if (address.endsWith(QLatin1String("gif"))) {
                address = image.attribute(QStringLiteral("data-orig-file")).value_or(QString()).trimmed();
            }
            address = address.section(QLatin1Char('?'), 0, 0);
            // Pictures come only over the web.
            if (!isWebAddress(address)) {
                address.clear();
            }
        }
        // A paragraph with a usable picture gives up its text, and a later picture replaces an
        // earlier one. A paragraph whose address was refused keeps its img tag in the HTML, where
        // NewsTextBrowser loads nothing for it.
        if (!address.isEmpty()) {
            out.imageUrl = address;
        } else {
            out.htmlText += QStringLiteral("<p>") + paragraph.innerHtml + QStringLiteral("</p>");
        }
    }
    return out;
}

void NewsModel::setContent(const QString &body)
{
    const NewsBody parts = NewsBody::scan(body);
    imageUrl = parts.imageUrl;
    htmlText = parts.htmlText;
}

std::pair<QString, QString> NewsTime::texts(const QDateTime &time, int zoneMinutes,
                                            const QString &datePattern)
{
    // Both texts come from the shifted time, so the date can move as well: 22:30 UTC with
    // zoneMinutes = 120 reads 00:30 on the next day.
    const QDateTime there = time.toOffsetFromUtc(zoneMinutes * 60);
    return {there.toString(datePattern), there.toString(QStringLiteral("HH:mm"))};
}

std::optional<QDateTime> NewsTime::parse(const QString &raw, int dateZoneMinutes)
{
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The server's own form: eight date digits, "-", "T" or a blank, the
    // time, and a zone ("Z", "+02:00", "-0500") when the server gives one.
    static const QRegularExpression fix(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})[- T](\\d{2}):?(\\d{2}):?(\\d{2})(?:\\.(\\d{1,9}))?"
                       "(Z|[+-](\\d{2}):?(\\d{2}))?$"));
    const QRegularExpressionMatch m = fix.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The fraction is brought to milliseconds by cutting or padding to three digits: "5"
        // becomes 500 and "123456" becomes 123.
        const QString fraction = m.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         m.captured(7).isEmpty() ? 0 : fraction.toInt());
        // The pattern checks digits, not ranges, so month 13 or hour 25 is caught here.
        if (!date.isValid() || !time.isValid()) {
            return std::nullopt;
        }
        const QString zone = m.captured(8);
        if (zone.isEmpty() || zone == QLatin1String("Z")) {
            return QDateTime(date, time, Qt::UTC);
        }
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        if (hours > 14 || minutes > 59) {
            return std::nullopt;
        }
        // "-0530" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
        const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    if (QRegularExpression(QStringLiteral("^\\d{8}$")).match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        // Midnight is taken in the server's zone, the one texts() is later given, so the day does
        // not shift: with 120 minutes it is 22:00 UTC of the day before, which reads as 00:00 of
        // the right date again.
        return date.isValid()
                   ? std::optional(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, dateZoneMinutes * 60))
                   : std::nullopt;
    }
    if (QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid()
                   ? std::optional(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, dateZoneMinutes * 60))
                   : std::nullopt;
    }
    QString iso = text;
    // Index 10 is just past "yyyy-MM-dd", where the ISO form has its "T".
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) {
        iso[10] = QLatin1Char('T');
    }
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    // setTimeSpec() keeps the clock reading and changes the zone it belongs to; a conversion would
    // shift the hours by this machine's offset.
    if (parsed.timeSpec() == Qt::LocalTime) {
        // Written without a zone: the server's UTC, not this machine's zone.
        parsed.setTimeSpec(Qt::UTC);
    }
    return parsed;
}
