#pragma once

#include <QTest>
#include <clocale>
#include <string>

namespace korvan::test {

// Where a run asks for a locale (KORVAN_TEST_LOCALE, set by the runs under de_DE.UTF-8), the C
// library must be in it by now, as QApplication puts it from the environment: otherwise the
// run would show nothing about number texts under that locale.
inline void expectAskedLocale() {
    const QByteArray asked = qgetenv("KORVAN_TEST_LOCALE");
    if (asked.isEmpty())
        return;
    const std::string point = std::localeconv()->decimal_point;
    QVERIFY2(point == ",",
             qPrintable(QStringLiteral("the C library is not in %1 (its decimal point is '%2'): "
                                       "scripts/install-deps.sh makes the locale")
                            .arg(QString::fromLatin1(asked), QString::fromStdString(point))));
}

} // namespace korvan::test
