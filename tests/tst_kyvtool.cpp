#include "dawgkyv.h"
#include "fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_KyvTool : public QObject
{
    Q_OBJECT

private slots:
    void makesAFoldedList();
    void checkReportsLoadErrors();

private:
    static int run(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(KYVTOOL_EXE), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

void tst_KyvTool::makesAFoldedList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray plain = "maison\r\nété\nŒuvre\nnævus\ngarçon\naujourd'hui\narc-en-ciel\n"
                       "x1\nMAISON\n  zythums  \n\nÀ\n";
    // Enough words that the Base64 text runs over several lines.
    for (int i = 0; i < 200; ++i)
        plain +=
            "mot" + QByteArray(1, char('a' + i % 26)) + QByteArray(1, char('a' + i / 26)) + "\n";
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), plain));
    QCOMPARE(run({"make", dir.filePath("in.txt"), dir.filePath("kyv8.gli")}), 0);

    QFile file(dir.filePath("kyv8.gli"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.last(), QByteArray()); // ends with a line break
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        QCOMPARE(lines.at(i).size(), 76);

    const Dico dico(dir.filePath("kyv8.gli"));
    for (const char *w : {"MAISON", "ETE", "OEUVRE", "NAEVUS", "GARCON", "ZYTHUMS", "A", "MOTAA"})
        QVERIFY2(dico.find(QLatin1String(w)), w);
    for (const char *w : {"AUJOURDHUI", "AUJOURD'HUI", "ARCENCIEL", "X1", "X", ""})
        QVERIFY2(!dico.find(QLatin1String(w)), w);

    QByteArray out;
    QCOMPARE(run({"check", dir.filePath("kyv8.gli")}, &out), 0);
    QCOMPARE(out.trimmed(), QByteArray::number(dico.size()));
    QCOMPARE(dico.size(), std::size_t(7 + 200));
}

void tst_KyvTool::checkReportsLoadErrors()
{
    QTemporaryDir dir;
    QVERIFY(fixtures::writeFile(dir.filePath("bad.gli"), "AA,AB"));
    QByteArray err;
    QCOMPARE(run({"check", dir.filePath("bad.gli")}, nullptr, &err), 1);
    QVERIFY(QString::fromLocal8Bit(err).contains(dir.filePath("bad.gli")));
    QCOMPARE(run({"check", dir.filePath("none.gli")}, nullptr, &err), 1);
    QVERIFY(QString::fromLocal8Bit(err).contains(u"fichier introuvable"));
}

QTEST_GUILESS_MAIN(tst_KyvTool)
#include "tst_kyvtool.moc"
