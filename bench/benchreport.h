#pragma once

#include <QElapsedTimer>

/// Seconds on the timer, with its full resolution.
double seconds(const QElapsedTimer &timer);

/// One figure on its own line.
void print(const char *label, double value, const char *unit);

/// A figure with its target ("<", "<=" or ">=" the target), and whether it is met.
void print_against(const char *label, double value, const char *unit, const char *relation,
                   double target);

/// The process's resident memory.
long resident_kb();
