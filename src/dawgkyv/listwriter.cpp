#include "listwriter.h"

#include "dawgkyv.h"
#include "platform/fileerror.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dawgkyv {

namespace {

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    if (!y.exists())
        return false;
    if (x.canonicalFilePath() == y.canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat sx = {}, sy = {};
    return ::stat(QFile::encodeName(a).constData(), &sx) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sy) == 0 && sx.st_dev == sy.st_dev &&
           sx.st_ino == sy.st_ino;
#else
    return false;
#endif
}

// Why `output` may not be written to: the list replaces a regular file or makes a new
// one, and a device, a pipe or a folder under that name is left as it is. Empty when
// it may.
QString notAFileToReplace(const QString &output)
{
#ifdef Q_OS_UNIX
    struct stat st = {};
    if (::stat(QFile::encodeName(output).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("c'est un dossier");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("c'est un périphérique");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("c'est un tube nommé");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
#else
    const QFileInfo info(output);
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("c'est un dossier");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
#endif
}

// Past this many kept lists in one folder, the user is asked to sort them out.
constexpr int kMostKept = 99;

QString keptName(const QString &target, int n)
{
    return target + (n == 1 ? QStringLiteral(".ancien") : QStringLiteral(".ancien%1").arg(n));
}

// What the file already there is, said in the refusal and in what is kept.
QString describeExisting(const QString &path)
{
    try {
        const Dico list(path);
        return list.size() == 1
                   ? QStringLiteral("une liste de 1 mot (empreinte %1)").arg(list.fingerprint())
                   : QStringLiteral("une liste de %1 mots (empreinte %2)")
                         .arg(QString::number(list.size()), list.fingerprint());
    } catch (const DicoError &e) {
        if (e.kind() == DicoError::Kind::Damaged)
            return QStringLiteral("un fichier qui n'est pas une liste valide");
        return QStringLiteral("un fichier qui ne peut pas être lu (%1)").arg(e.cause());
    }
}

// A second name for the file `from`, never over anything: a hard link where the file
// system has them, else a copy.
bool keepUnder(const QString &from, const QString &to, bool *taken)
{
    *taken = false;
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno == EEXIST) {
        *taken = true;
        return false;
    }
#endif
    // Refuses a name that is taken (on Windows, CopyFile told not to replace).
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        *taken = true;
        return false;
    }
    return QFile::copy(from, to);
}

} // namespace

QByteArray listFileText(const QStringList &words)
{
    // qCompress writes a zlib stream behind a four-byte length of its own.
    const QByteArray packed = qCompress(words.join(QLatin1Char(',')).toLatin1(), 9).mid(4);
    const QByteArray base64 = packed.toBase64();
    QByteArray text;
    text.reserve(base64.size() + base64.size() / 76 + 1);
    for (qsizetype i = 0; i < base64.size(); i += 76)
        text += base64.mid(i, 76) + '\n';
    return text;
}

QString fingerprint(QList<QByteArray> words)
{
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &word : words) {
        hash.addData(word);
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex().left(8));
}

OutputPlan planOutput(const QString &input, const QString &output, bool replace)
{
    OutputPlan plan;
    plan.target = output;
    if (sameFile(input, output)) {
        plan.refusal = QStringLiteral("« %1 » est aussi la liste de départ : elle serait "
                                      "remplacée. Donnez un autre nom au fichier à écrire.")
                           .arg(output);
        return plan;
    }
    if (const QString why = notAFileToReplace(output); !why.isEmpty()) {
        plan.refusal = QStringLiteral("« %1 » n'est pas un fichier : %2. kyvtool n'écrit une "
                                      "liste que dans un fichier ordinaire ; « %1 » est laissé "
                                      "tel quel. Donnez le nom d'un fichier, par exemple "
                                      "kyv8.gli.")
                           .arg(output, why);
        return plan;
    }
    const QFileInfo info(output);
    if (!info.exists())
        return plan;
    // A link is followed: the file it leads to is replaced, and kept beside itself.
    if (info.isSymLink())
        plan.target = info.canonicalFilePath();
    plan.existing = describeExisting(output);
    for (int n = 1; n <= kMostKept && plan.keptAs.isEmpty(); ++n) {
        const QString name = keptName(plan.target, n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            plan.keptAs = name;
    }
    if (plan.keptAs.isEmpty()) {
        plan.refusal = QStringLiteral("« %1 » existe déjà, et %2 anciennes listes sont déjà "
                                      "gardées à côté (de « %3 » à « %4 ») : rien n'a été écrit. "
                                      "Rangez ou effacez celles qui ne servent plus, puis "
                                      "recommencez.")
                           .arg(output, QString::number(kMostKept), keptName(plan.target, 1),
                                keptName(plan.target, kMostKept));
    } else if (!replace) {
        plan.refusal = QStringLiteral("« %1 » existe déjà : c'est %2. Rien n'a été écrit. "
                                      "Pour le remplacer, ajoutez --remplacer à la commande : "
                                      "l'ancien fichier sera gardé sous « %3 ». Ou donnez un "
                                      "autre nom au fichier à écrire.")
                           .arg(output, plan.existing, plan.keptAs);
        plan.keptAs.clear();
    }
    return plan;
}

WriteResult writeList(const OutputPlan &plan, const QByteArray &content)
{
    WriteResult result;
    QSaveFile out(plan.target);
    fileerror::clearLastError();
    if (!out.open(QIODevice::WriteOnly)) {
        const int openErrno = fileerror::lastError();
        result.error = QStringLiteral("Écriture impossible de « %1 » : %2.")
                           .arg(plan.target, fileerror::fromFile(out, openErrno));
        return result;
    }
    if (out.write(content) != content.size()) {
        result.error = QStringLiteral("Écriture impossible de « %1 » : %2.")
                           .arg(plan.target, fileerror::fromFile(out, 0));
        out.cancelWriting();
        return result;
    }
    // The list already there gets its second name once the new one is whole in its
    // temporary file, and keeps its own until the new one takes it.
    QString kept;
    if (!plan.keptAs.isEmpty()) {
        // Another program may take the planned name meanwhile: then the next free one.
        bool taken = true;
        for (int n = 1; n <= kMostKept && taken; ++n) {
            const QString name = keptName(plan.target, n);
            if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
                continue;
            if (keepUnder(plan.target, name, &taken))
                kept = name;
        }
        if (kept.isEmpty()) {
            result.error = QStringLiteral("« %1 » n'a pas pu être gardé sous « %2 » : il n'a "
                                          "pas été remplacé, et rien n'a été écrit.")
                               .arg(plan.target, plan.keptAs);
            out.cancelWriting();
            return result;
        }
    }
    // QSaveFile syncs the file to the disk before it renames it over the target.
    fileerror::clearLastError();
    if (!out.commit()) {
        const int commitErrno = fileerror::lastError();
        result.error = QStringLiteral("Écriture impossible de « %1 » : %2.")
                           .arg(plan.target, fileerror::fromFile(out, commitErrno));
        // The old list is still in its place: its second name would only mislead.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return result;
    }
    result.written = true;
    result.keptAs = kept;
    return result;
}

QString refuseNewFile(const QString &path, const QString &output)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink() &&
                           info.absoluteFilePath() != QFileInfo(output).absoluteFilePath()))
        return {};
    return QStringLiteral("« %1 » existe déjà, ou c'est la liste à écrire : kyvtool n'écrit les "
                          "lignes laissées de côté que dans un nouveau fichier. Rien n'a été "
                          "écrit ; donnez un autre nom après --rejets.")
        .arg(path);
}

WriteResult writeNewFile(const QString &path, const QByteArray &content)
{
    WriteResult result;
    QFile out(path);
    fileerror::clearLastError();
    // NewOnly: refused, never truncated, when the name was taken meanwhile.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const int openErrno = fileerror::lastError();
        result.error = QStringLiteral("Écriture impossible de « %1 » : %2.")
                           .arg(path, fileerror::fromFile(out, openErrno));
        return result;
    }
    if (out.write(content) != content.size() || !out.flush()) {
        result.error = QStringLiteral("Écriture impossible de « %1 » : %2.")
                           .arg(path, fileerror::fromFile(out, 0));
        return result;
    }
    result.written = true;
    return result;
}

} // namespace dawgkyv
