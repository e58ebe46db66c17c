#pragma once

#include <QtGlobal>

#include <optional>

// How long the start takes, from the process's start as the kernel records
// it: until main() (loading and relocating the binary), the application
// object, and the first paint of the sign-in page. One log line after that
// paint says it; with --startup-timing the same line goes to stdout and the
// program ends there, so the start can be measured from outside.
class StartupTiming
{
public:
    struct Figures
    {
        // Milliseconds after the process's start; none where the kernel's
        // record could not be read.
        std::optional<qint64> main;
        std::optional<qint64> applicationMade;
        std::optional<qint64> firstPaint;
    };

    // The first thing in main().
    static void markMain();
    // After the application object is made.
    static void markApplicationMade();
    // Watches for the first paint of the sign-in page; quitAfter ends the
    // event loop once it is logged.
    static void watchFirstPaint(bool quitAfter);

    static Figures figures();
    // "start: main 180 ms, application 410 ms, sign-in page painted 820 ms
    // after the process started" (a figure not known reads "?").
    static QString line(const Figures &figures);
    // Milliseconds since the process started on the boot-time clock; none
    // where /proc is not readable.
    static std::optional<qint64> sinceProcessStart();
    // The process's start time, in clock ticks since boot, read from the
    // text of /proc/<pid>/stat; none for a text that does not parse.
    static std::optional<qint64> startTicks(const QByteArray &stat);
};
