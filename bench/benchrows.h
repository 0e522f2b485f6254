#pragma once

#include "core/rowdata.h"

#include <QStringList>

#include <functional>

class RowList;

/// The keywords of row `row` of a bench list: `count` of 400 "keyword N", a
/// run that starts one further on each row, so that rows share most of them
/// as a stock photographer's rows do.
QStringList bench_keywords(int row, int count);

/// Appends `count` rows made by `make` (given each row's number) to the list
/// in one append, as intake hands over a batch.
void append_bench_rows(RowList &list, int count, const std::function<RowData(int)> &make);
