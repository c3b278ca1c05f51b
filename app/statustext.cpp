/*
 * Turns raw millisecond and byte counts into the status bar's report: RunReportText joins
 * TimeText's result with two ByteSizeText results, source first. Nothing is kept between calls,
 * and both helpers change number options on a copy of the locale, so the caller's stays as it was.
 */
#include "statustext.h"

#include <QCoreApplication>

QString ByteSizeText(qint64 bytes, const QLocale& locale)
{
    constexpr qint64 KB = qint64(1) << 10;
    constexpr qint64 MB = qint64(1) << 20;
    constexpr qint64 GB = qint64(1) << 30;

    // Single precision, as the sizes have always been shown: it decides the last
    // digit at the rounding edges (2,147,483,647 bytes read "2.00 GB").
    float value = 0;
    const char* unit = " Bytes";
    // Tested from the largest unit down with strict comparisons: exactly 1,024 falls through to
    // the last branch and stays in bytes, while 1,536 gives "1.50 KB".
    if (bytes > GB) {
        value = float(double(bytes) / double(GB));
        unit = " GB";
    } else if (bytes > MB) {
        value = float(double(bytes) / double(MB));
        unit = " MB";
    } else if (bytes > KB) {
        value = float(double(bytes) / double(KB));
        unit = " KB";
    } else {
        value = float(bytes);
    }
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(double(value), 'f', 2) + QLatin1String(unit);
}

QString TimeText(qint64 elapsedMs, const QLocale& locale)
{
    if (elapsedMs < 1000)
        return QCoreApplication::translate("StatusText", "Time: %1 ms").arg(elapsedMs);
    QLocale plain = locale;
    // Seconds are never grouped, unlike the sizes: 1,234,560 ms gives 1234.56 in an English
    // locale.
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return QCoreApplication::translate("StatusText", "Total Time: %1 s")
        .arg(plain.toString(double(elapsedMs) * 0.001, 'f', 2));
}

QString RunReportText(qint64 elapsedMs, qint64 sourceBytes, qint64 htmlBytes, const QLocale& locale)
{
    return TimeText(elapsedMs, locale) + QCoreApplication::translate("StatusText", ", Size: %1 > %2")
                                             .arg(ByteSizeText(sourceBytes, locale), ByteSizeText(htmlBytes, locale));
}
