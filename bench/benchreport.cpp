/*
 * Helpers that take and print the benchmarks' figures: the output is in aligned columns, and it is
 * flushed after each line so that a figure shows before the next measurement starts.
 */
#include "benchreport.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char *label, double value, const char *unit)
{
    std::printf("  %-46s %10.3f %s\n", label, value, unit);
    std::fflush(stdout);
}

void print_against(const char *label, double value, const char *unit, const char *relation,
                   double target)
{
    // "<" is the fallback: a relation other than "<=" or ">=" is judged as less-than.
    bool met = value < target;
    if (std::strcmp(relation, "<=") == 0)
        met = value <= target;
    else if (std::strcmp(relation, ">=") == 0)
        met = value >= target;
    std::printf("  %-46s %10.3f %-2s  target %s %g: %s\n", label, value, unit, relation, target,
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

long resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   2048 kB" gives 2048; without such a line the result is 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}
