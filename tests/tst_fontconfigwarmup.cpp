#include "fontconfigwarmup.h"
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

using namespace std::chrono_literals;

// What a started program ends up drawing with: each form family, and the default font,
// as Qt resolves them once the substitutes are registered.
QByteArray resolvedFonts()
{
    QStringList families;
    for (const FontStandIn &s : formFontStandIns())
        families << s.family;
    families << QApplication::font().family();
    QByteArray out;
    for (const QString &family : families) {
        for (const bool bold : {false, true}) {
            QFont font(family, 36);
            font.setBold(bold);
            const QFontInfo info(font);
            out += QStringLiteral("%1 %2 -> %3 %4 %5\n")
                       .arg(family)
                       .arg(bold)
                       .arg(info.family(), info.styleName())
                       .arg(info.pixelSize())
                       .toUtf8();
        }
    }
    return out;
}

// The child: as the program starts, with or without the warm-up before the application.
int childMain(int argc, char **argv, bool warm)
{
    if (warm) {
        FontConfigWarmUp warmUp;
        warmUp.wait();
    }
    QApplication app(argc, argv);
    registerFontSubstitutes();
    std::fputs(resolvedFonts().constData(), stdout);
    return 0;
}

} // namespace

class TestFontConfigWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void workRunsOnAnotherThread();
    void endOfScopeWaitsForTheWork();
    void waitingTwiceIsHarmless();
    void workKeepsOffTheStartingProcessorUntilWaitedFor();
    void fontsAreTheSameWithOrWithout();
};

void TestFontConfigWarmUp::workRunsOnAnotherThread()
{
    std::atomic<bool> done = false;
    std::thread::id workThread;
    FontConfigWarmUp warmUp([&] {
        // Long enough that a join forgotten in wait() shows.
        std::this_thread::sleep_for(50ms);
        workThread = std::this_thread::get_id();
        done = true;
    });
    warmUp.wait();
    QVERIFY(done);
    QVERIFY(workThread != std::this_thread::get_id());
}

void TestFontConfigWarmUp::endOfScopeWaitsForTheWork()
{
    // A thread left running when its object goes would end the program (or outlive what
    // it uses).
    std::atomic<bool> done = false;
    {
        FontConfigWarmUp warmUp([&] {
            std::this_thread::sleep_for(50ms);
            done = true;
        });
    }
    QVERIFY(done);
}

void TestFontConfigWarmUp::waitingTwiceIsHarmless()
{
    // The program waits once on its way to the window and once more on leaving.
    std::atomic<int> runs = 0;
    FontConfigWarmUp warmUp([&] { ++runs; });
    warmUp.wait();
    warmUp.wait();
    QCOMPARE(runs.load(), 1);
}

void TestFontConfigWarmUp::workKeepsOffTheStartingProcessorUntilWaitedFor()
{
#ifdef __linux__
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    const int processors = CPU_COUNT(&all);
    if (processors < 2)
        QSKIP("one processor for this process: the work shares it");
    auto allowed = [] {
        cpu_set_t mine;
        return sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : -1;
    };
    std::atomic<bool> constructed = false;
    std::atomic<int> whileLoading = -1;
    std::atomic<int> whenWaitedFor = -1;
    FontConfigWarmUp warmUp([&] {
        while (!constructed)
            std::this_thread::yield();
        whileLoading = allowed();
        // Without the processor given back, this would run out its time, as the
        // program would, waiting on a processor that another program holds.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (allowed() < processors && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        whenWaitedFor = allowed();
    });
    constructed = true;
    while (whileLoading < 0)
        std::this_thread::yield();
    warmUp.wait();
    QCOMPARE(whileLoading.load(), processors - 1);
    QCOMPARE(whenWaitedFor.load(), processors);
    // The caller's own processors are untouched.
    QCOMPARE(allowed(), processors);
#else
    QSKIP("Linux only: elsewhere the system places the thread");
#endif
}

void TestFontConfigWarmUp::fontsAreTheSameWithOrWithout()
{
    if (!FontConfigWarmUp::available())
        QSKIP("Qt finds its fonts without fontconfig here: there is nothing to warm up");
    // Fresh processes: in this one fontconfig is long since loaded.
    auto run = [](const char *mode) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return QByteArray("failed: ") + child.readAllStandardError();
        return child.readAllStandardOutput();
    };
    const QByteArray cold = run("--child-cold");
    const QByteArray warm = run("--child-warm");
    QVERIFY2(cold.contains(" -> "), cold.constData());
    QCOMPARE(warm, cold);
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--child-warm") == 0)
        return childMain(argc, argv, true);
    if (argc == 2 && qstrcmp(argv[1], "--child-cold") == 0)
        return childMain(argc, argv, false);
    QApplication app(argc, argv);
    TestFontConfigWarmUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfigwarmup.moc"
