#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One pushed news item.
struct NewsModel
{
    QString id;
    QString headline;
    QString dateText; // "yyyy/MM/dd", or "" when the time was unreadable
    QString timeText; // "HH:mm" on the 24-hour clock, or ""
    QDateTime time;   // the news time; the arrival time when unreadable
    bool isCollapsed = true;
    QString imageUrl; // the picture, http or https only, or ""
    QString htmlText; // the paragraphs without a picture, as HTML

    // Fills imageUrl and htmlText from the server's "Body".
    void setContent(const QString &body);
};

using NewsModelPtr = std::shared_ptr<NewsModel>;

// The parts of a news body: the last picture of its paragraphs and the
// paragraphs that hold none. Content outside "p" elements is dropped.
struct NewsBody
{
    QString imageUrl;
    QString htmlText;

    static NewsBody scan(const QString &body);
};

// A small tolerant reader of HTML fragments, enough for news bodies: the
// elements of one tag name in document order with their attributes and inner
// HTML. It runs nothing and fetches nothing.
namespace HtmlFragment {

struct Element
{
    QList<std::pair<QString, QString>> attributes; // names lower-cased, values unescaped
    QString innerHtml;

    std::optional<QString> attribute(const QString &name) const;
};

// Every element of the tag (case ignored); an element without its end tag
// ends where the next one of the same tag starts, or at the end of the text.
QList<Element> elements(const QString &html, const QString &tag);

} // namespace HtmlFragment

// The times of news and calendar events: the server's "yyyyMMdd-HH:mm:ss"
// (with or without a fraction, "T" or a blank for the "-", and a zone) and
// ISO 8601 dates with or without a time and a zone. A time without a zone is
// UTC, as the server's timestamps are; a date alone is that day in the zone
// `dateZoneMinutes` east of UTC (the server's). Nothing when unreadable.
// Whatever zone a time was written in, it is shown in the server's zone, so
// one instant always reads the same.
namespace NewsTime {
std::optional<QDateTime> parse(const QString &text, int dateZoneMinutes = 0);
// The date (by `datePattern`) and the "HH:mm" time of the instant as read in
// the zone `zoneMinutes` east of UTC.
std::pair<QString, QString> texts(const QDateTime &time, int zoneMinutes, const QString &datePattern);
} // namespace NewsTime
