// The texts of the status bar's report after a run. No window needed: each
// takes the locale whose separators it uses.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// A byte count as "1,024.00 Bytes", "1.50 KB", "4.77 MB", "2.00 GB": the unit
// changes only above 1,024, 1,048,576 and 1,073,741,824 bytes; two decimals,
// thousands grouped, with the locale's separators.
QString ByteSizeText(qint64 bytes, const QLocale& locale = QLocale());

// "Time: 999 ms" below one second, "Total Time: 1.00 s" from there on.
QString TimeText(qint64 elapsedMs, const QLocale& locale = QLocale());

// The whole report: "Time: 120 ms, Size: 12.50 KB > 48.20 KB".
QString RunReportText(qint64 elapsedMs, qint64 sourceBytes, qint64 htmlBytes, const QLocale& locale = QLocale());
